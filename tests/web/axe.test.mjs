// axe-core's checks of the page in each of its states: in the plain view no finding at all (the
// title, a statement, a refused line, each of the three results); in the console view none but
// the contrast of the PC's own colours inside the screen, for which the page names the plain
// view as the alternative.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import { describe, test } from 'node:test';

import { PageSession, pageSuite, phone } from './harness.mjs';

const axeFile = createRequire(import.meta.url).resolve('axe-core/axe.min.js');
const axeSource = fs.readFileSync(axeFile, 'utf8');
const suite = pageSuite();

// Every rule axe-core has, best practices included. Evaluated through the browser's debugging
// protocol, so the page's content security policy stays as it ships.
async function findings(session) {
  await session.page.evaluate(axeSource);
  return session.page.evaluate(async () => {
    const result = await window.axe.run(document,
      { resultTypes: ['violations'], elementRef: true });
    return result.violations.flatMap((violation) => violation.nodes.map((node) => ({
      rule: violation.id, impact: violation.impact, target: node.target.join(' '),
      inScreen: Boolean(node.element?.closest('#screen')), summary: node.failureSummary,
    })));
  });
}

// The taps of a whole run: Continue, then a button for each answer.
const tapsFor = (answers) =>
  ['Continue', ...[...answers].map((answer) => (answer === '1' ? 'YES (1)' : 'NO (0)'))];

describe('axe-core', () => {
  const plainStates = [
    { name: 'the title', steps: [] },
    { name: 'a statement', steps: ['Continue'] },
    { name: '"Redo from start"', steps: ['Continue'], typed: 'abc' },
    { name: 'not depressed', steps: tapsFor('0000000000') },
    { name: 'may suffer', steps: tapsFor('1101100000') },
    { name: 'serious statement', steps: tapsFor('0010000000') },
  ];
  for (const state of plainStates) {
    test(`the plain view on ${state.name}: no finding`, async () => {
      const session = await PageSession.open(suite.browser, suite.server.url, phone);
      for (const step of state.steps) await session.tap(step);
      if (state.typed) {
        await session.openField();
        await session.page.type('#answer-text', state.typed);
        await session.tap('Send');
        assert.ok((await session.logLines()).includes('Redo from start'));
      }
      assert.deepEqual(await findings(session), []);
      await session.close();
    });
  }

  test('the console view: only the contrast of the CGA colours inside the screen', async () => {
    const session = await PageSession.open(suite.browser, suite.server.url);
    const seen = [];
    const check = async (what) => {
      for (const finding of await findings(session)) {
        seen.push(`${what}: ${finding.rule} ${finding.target}`);
        assert.equal(finding.rule, 'color-contrast', `${what}: ${JSON.stringify(finding)}`);
        assert.ok(finding.inScreen, `${what}: ${JSON.stringify(finding)}`);
      }
    };
    await check('title');
    await session.answer('');
    await check('statement');
    for (const answer of '0010000000') await session.answer(answer);
    await check('serious statement');
    await session.page.click('#screen-reader');
    await check('screen reader mode');
    const hint = await session.page.$eval('#screen-hint', (line) => line.textContent);
    assert.match(hint, /Plain view/);
    assert.ok(seen.length > 0, 'the CGA colours are found');
    await session.close();
  });
});
