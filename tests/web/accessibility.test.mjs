// The screen-reader switch: visible beside the screen, off at load; on, xterm.js keeps the screen
// as text a screen reader reads (the statements, what is typed, the verdict); off again, it is
// gone. Typing goes on after the switch without a click.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { answered, PageSession, pageSuite, statements } from './harness.mjs';

const suite = pageSuite();

// What the browser's accessibility tree says, all its names in order.
async function spokenText(page) {
  const tree = await page.accessibility.snapshot({ interestingOnly: false });
  const parts = [];
  const walk = (node) => {
    if (node.name) parts.push(node.name);
    for (const child of node.children ?? []) walk(child);
  };
  walk(tree);
  return parts.join('\n');
}

// xterm.js brings its text for screen readers up to date at most once a second. `told`: a
// pattern, or text that stands in it as it is.
async function assertSpoken(page, told) {
  const holds = (spoken) => (typeof told === 'string' ? spoken.includes(told) : told.test(spoken));
  let spoken = '';
  for (let attempt = 0; attempt < 40; attempt += 1) {
    spoken = await spokenText(page);
    if (holds(spoken)) return;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  if (typeof told === 'string') assert.ok(spoken.includes(told), `"${told}" in: ${spoken}`);
  else assert.match(spoken, told);
}

describe('screen reader mode', () => {
  test('the switch is visible and off at load', async () => {
    const session = await PageSession.open(suite.browser, suite.server.url);
    const control = await session.page.$eval('#screen-reader', (input) => ({
      checked: input.checked,
      label: input.labels[0].textContent.trim(),
      shown: input.getBoundingClientRect().width > 0 && getComputedStyle(input).visibility === 'visible',
    }));
    assert.deepEqual(control, { checked: false, label: 'Screen reader mode', shown: true });
    assert.equal(await session.page.$('.xterm-accessibility-tree'), null);
    await session.close();
  });

  test('on, the statements, the typed answer and the verdict are in the accessibility tree', async () => {
    const session = await PageSession.open(suite.browser, suite.server.url);
    await session.page.click('#screen-reader');
    assert.ok(await session.page.evaluate(() =>
      document.activeElement === window.tarveloTest.terminal.textarea), 'the focus is back on the screen');
    await session.answer('');
    await assertSpoken(session.page, /For YES <ENTER> \(1\) \.\.\.\.\.\.For NO <ENTER> \(0\)/);
    await assertSpoken(session.page, statements[0]);
    await session.type('1');
    await session.settle();
    await assertSpoken(session.page, answered(0, '1'));
    await session.type('\r');
    for (const answer of '000000000') await session.answer(answer);
    await assertSpoken(session.page, /You do not seem to be suffering from serious depression\./);
    await assertSpoken(session.page, /Or call 1-800-273-8255\./);

    await session.page.click('#screen-reader');
    assert.equal(await session.page.$('.xterm-accessibility-tree'), null, 'off again');
    await session.close();
  });
});
