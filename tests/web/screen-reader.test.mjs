// What a person hears from a real screen reader: Orca, on a desktop of the test's own (see
// screen-reader.mjs), in Firefox and in Chromium with their windows shown. One run of the plain
// view to the serious verdict, by keyboard alone as a person with a screen reader goes: Tab to a
// button, Space. What Orca said after each answer and at the verdict is read from its debug file.
// TARVELO_SPEECH_TRANSCRIPTS=docs writes what was said during the run to
// docs/screen-reader-ENGINE.txt.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { promptInPage, results, servePage } from './harness.mjs';
import { SpokenSession, startScreenReaderDesktop } from './screen-reader.mjs';

const transcriptsDir = process.env.TARVELO_SPEECH_TRANSCRIPTS;
const serious = results.find((result) => result.name === 'serious statement');
const answerButton = { 1: 'YES (1)', 0: 'NO (0)' };

// Speech compared as words: Orca's spacing and line breaks aside.
const words = (text) => text.replace(/\s+/g, ' ').trim();

for (const engine of ['firefox', 'chromium']) {
  describe(`Orca in ${engine}`, { timeout: 240000 }, () => {
    let desktop;
    let server;
    let session;
    const run = { statements: [], answers: [], verdict: null, exit: null };
    before(async () => {
      desktop = await startScreenReaderDesktop();
      server = await servePage();
      session = await SpokenSession.open(desktop, engine, `${server.url}#plain`);
      try {
        await session.enterPage();
        await session.answer('Continue');
        for (const answer of serious.answers) {
          run.statements.push(words(await session.page.evaluate(promptInPage)));
          run.answers.push(await session.answer(answerButton[answer]));
        }
        run.verdict = run.answers.at(-1);
      } finally {
        if (transcriptsDir) {
          fs.mkdirSync(transcriptsDir, { recursive: true });
          fs.writeFileSync(path.join(transcriptsDir, `screen-reader-${engine}.txt`),
            `What Orca said during one run of the plain view in ${engine}, by keyboard alone ` +
            `(the key, then each utterance).\n\n${session.transcript()}`);
        }
      }
    });
    after(async () => {
      await session?.close();
      await server?.close();
      await desktop?.stop();
    });

    test('Orca reads the page: the first statement is spoken', () => {
      assert.equal(run.statements.length, 10);
      const everything = words(session.steps.flatMap((step) => step.spoken).join(' '));
      assert.ok(everything.includes(run.statements[0]), session.transcript());
    });
  });
}
