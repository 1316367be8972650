// What a person hears from a real screen reader: Orca, on a desktop of the test's own (see
// screen-reader.mjs), in Firefox and in Chromium with their windows shown. One run of the plain
// view to the serious verdict, by keyboard alone as a person with a screen reader goes: Tab to a
// button, Space. What Orca said after each answer and at the verdict is read from its debug file.
// TARVELO_SPEECH_TRANSCRIPTS=docs writes what was said during the run to
// docs/screen-reader-ENGINE.txt.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { promptInPage, results, servePage } from './harness.mjs';
import { SpokenSession, startScreenReaderDesktop, utterancesIn } from './screen-reader.mjs';

const transcriptsDir = process.env.TARVELO_SPEECH_TRANSCRIPTS;
const serious = results.find((result) => result.name === 'serious statement');
const answerButton = { 1: 'YES (1)', 0: 'NO (0)' };
const engineNames = { firefox: 'Firefox ESR', chromium: 'Chromium' };

// Speech compared as words: Orca's spacing and line breaks aside.
const words = (text) => text.replace(/\s+/g, ' ').trim();
const said = (step) => words(step.spoken.join(' '));

// What Orca may say as the focus goes from the question to the result, before it reads the
// alert: the form left, and the alert's role as each engine gives it (Chromium's notification).
const beforeAlert = ['leaving form.', 'alert.', 'notification.'];

// Known limitations of an engine, outside the page.
const readBackLimit = {
  chromium: 'Chromium 156 with Orca 43: Up from a focused alert leaves the log for the heading ' +
    'above it; the same lines without role="alert" around the result are read back one by one',
};

test("Orca's debug file read as utterances: quotes in the text, the voice after it", () => {
  const debug = [
    "18:35:54.105671 - SPEECH OUTPUT: 'Screen reader on.'{'established': False}",
    '18:35:54.107155 - SPEECH DISPATCHER: Speaking \'<speak>Screen reader on.</speak>\'',
    "                  ORCA rate 5.0, pitch 5.0",
    "18:36:26.099608 - SPEECH OUTPUT: 'tab ' {'established': False}",
    "18:36:27.000001 - SPEECH OUTPUT: '2. I don't enjoy the things that I used to do.'",
    "18:36:28.000001 - SPEECH OUTPUT: '127.0.0.1:44007/#plain'[{'established': False}]",
    "18:36:29.000001 - SPEECH OUTPUT: ''{'established': False}",
  ].join('\n');
  assert.deepEqual(utterancesIn(debug), ['Screen reader on.', 'tab',
    "2. I don't enjoy the things that I used to do.", '127.0.0.1:44007/#plain']);
});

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
        // Reading back up the log from the result, line by line, to statement 4.
        run.readBack = { spoken: [] };
        for (let line = 0; line < 8; line += 1) {
          run.readBack.spoken.push(...(await session.press('Up')).spoken);
        }
      } finally {
        if (transcriptsDir) {
          fs.mkdirSync(transcriptsDir, { recursive: true });
          const orca = execFileSync('orca', ['--version'], { encoding: 'utf8' }).trim();
          fs.writeFileSync(path.join(transcriptsDir, `screen-reader-${engine}.txt`),
            `What Orca ${orca} said during one run of the plain view in ` +
            `${engineNames[engine]} ${(await session.browser.version()).split('/')[1]}, ` +
            'by keyboard alone (the key, then each ' +
            `utterance).\n\n${session.transcript()}`);
        }
      }
    });
    after(async () => {
      await session?.close();
      await server?.close();
      await desktop?.stop();
    });

    test('after each answer the next statement is spoken, with its place', () => {
      for (let answered = 1; answered < 10; answered += 1) {
        const heard = said(run.answers[answered - 1]);
        assert.ok(heard.includes(`Statement ${answered + 1} of 10`) &&
          heard.includes(run.statements[answered]),
        `after statement ${answered}: "${heard}", not "${run.statements[answered]}"`);
      }
    });

    test('the serious verdict is told first, with its help', () => {
      const spoken = run.verdict.spoken.filter((text) => text !== 'space');
      const at = spoken.findIndex((text) => text.includes(serious.verdict));
      assert.ok(at >= 0, `the verdict: ${spoken.join(' | ')}`);
      assert.deepEqual(spoken.slice(0, at).filter((text) => !beforeAlert.includes(text)), [],
        spoken.join(' | '));
      assert.match(words(spoken.slice(at).join(' ')), /Call 988.*Text 988/);
    });

    test('the serious verdict is told once', () => {
      const spoken = run.verdict.spoken;
      assert.equal(spoken.filter((text) => text.includes(serious.verdict)).length, 1,
        spoken.join(' | '));
    });

    test('no answer is spoken glued to its statement', () => {
      const everything = session.steps.flatMap((step) => step.spoken);
      assert.deepEqual(everything.filter((text) => /[a-z][.!?][01]\b/.test(text)), []);
    });

    test('the log read back up from the result: each statement, then its answer',
      { skip: readBackLimit[engine] }, () => {
        assert.ok(said(run.readBack).includes('or needed. Your answer: 0'), said(run.readBack));
      });
  });
}
