// Every recorded answer-file session typed into the page, key by key: the page ends the same way
// as the terminal program did with the file (the verdict, the break, the fatal report) and with
// the same exit status. A file that runs out ends the terminal program with "Input past end of
// file"; a person at the page who stops typing leaves it asking. Sent line by line through the
// plain view's field, the same sessions end the same way, and the log holds the recorded output's
// lines, blanks trimmed and blank lines dropped.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { describe, test } from 'node:test';

import { PageSession, pageSuite, transcriptsDir } from './harness.mjs';

const outcomes = [
  ['SeriousStatement', ' You have made a very serious statement and should seek immediate help!'],
  ['MaySuffer', '               You may be suffering from serious depression.'],
  ['NotDepressed', '             You do not seem to be suffering from serious depression.'],
  ['fatal Overflow', 'Overflow in module TARVELO'],
  ['Break', '*Break*'],
  ['still asking', 'Input past end of file'],
];

function outcomeOf(text) {
  return outcomes.find(([, mark]) => text.includes(mark.trim()))?.[0] ?? 'still asking';
}

const sessions = fs.readdirSync(transcriptsDir)
  .filter((name) => name.endsWith('.in') && fs.existsSync(path.join(transcriptsDir, name.replace(/\.in$/, '.out'))))
  .map((name) => name.replace(/\.in$/, ''))
  .sort();

const suite = pageSuite();

describe('recorded sessions typed into the page', () => {
  test('there are sessions to type', () => {
    assert.ok(sessions.length >= 5, `found ${sessions.length}`);
  });

  for (const name of sessions) {
    test(name, async () => {
      const read = (suffix) => fs.readFileSync(path.join(transcriptsDir, name + suffix), 'latin1');
      const expected = outcomeOf(read('.out'));
      const statusFile = path.join(transcriptsDir, `${name}.status`);
      const expectedStatus = fs.existsSync(statusFile) ? Number(read('.status').trim()) : null;

      const session = await PageSession.open(suite.browser, suite.server.url);
      // Line by line, noting the first outcome shown: later lines may scroll it away.
      let outcome = null;
      let screen = null;
      for (const line of read('.in').match(/[^\r\n]*(\r\n|\r|\n)|[^\r\n]+$/g) ?? []) {
        await session.type(line);
        screen = await session.screen();
        const shown = outcomeOf(screen.all());
        if (outcome === null && shown !== 'still asking') outcome = shown;
      }
      assert.equal(outcome ?? 'still asking', expected, screen.all());
      let state = await session.state();
      if (state.running && screen.all().includes('Hit any key to return to system')) {
        await session.press('Enter');
        state = await session.state();
      }
      if (expected === 'still asking') {
        assert.equal(state.running, true, 'still waiting for the answer');
      } else {
        assert.equal(state.running, false, 'the run ended');
        if (expectedStatus !== null) assert.equal(state.exitStatus, expectedStatus, 'exit status');
      }
      assert.deepEqual(session.errors, []);
      await session.close();
    });
  }
});

// The recorded output as the plain view shows it.
function plainLines(output) {
  return output.split('\r\n').map((line) => line.trim()).filter((line) => line !== '');
}

describe('recorded sessions sent through the plain view', () => {
  for (const name of sessions) {
    test(name, async () => {
      const read = (suffix) => fs.readFileSync(path.join(transcriptsDir, name + suffix), 'latin1');
      const output = read('.out');
      const expected = outcomeOf(output);
      const session = await PageSession.open(suite.browser, `${suite.server.url}#plain`);
      await session.page.click('#type-instead');
      // Only ended lines are sent: a last line without its end stays in the field.
      for (const line of read('.in').match(/[^\r\n]*(\r\n|\r|\n)|[^\r\n]+$/g) ?? []) {
        if (await session.page.$eval('#answer-form', (form) => form.hidden)) break;
        await session.page.$eval('#answer-text', (field, text) => { field.value = text; },
          line.replace(/[\r\n]+$/, ''));
        if (!/[\r\n]$/.test(line)) break;
        await session.page.click('::-p-aria(Send)');
        await session.settle();
      }
      const log = await session.logLines();
      const state = await session.state();
      if (expected === 'still asking') {
        // The terminal program's last two lines: the prompt it waited on, and its report.
        const lines = plainLines(output);
        assert.deepEqual(log, lines.slice(0, -2));
        assert.equal(await session.prompt(), lines.at(-2));
        assert.equal(state.running, true, 'still waiting for the answer');
      } else {
        assert.equal(outcomeOf(log.join('\n')), expected);
        assert.deepEqual(log, plainLines(output));
        assert.equal(state.running, false, 'the run ended');
        const statusFile = path.join(transcriptsDir, `${name}.status`);
        if (fs.existsSync(statusFile)) {
          assert.equal(state.exitStatus, Number(read('.status').trim()));
        }
      }
      assert.deepEqual(session.errors, []);
      await session.close();
    });
  }
});
