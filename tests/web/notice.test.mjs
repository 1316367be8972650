// The text for a person in crisis, from the help lines (web/help-lines.json): at the top of the
// page, painted before any script, its numbers links; where JavaScript is off, the same one
// message, the other lines in the page's <noscript> text, and no control that does nothing.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { defaultHelpLines, helpLines, numberLinks, PageSession, pageSuite } from './harness.mjs';

const suite = pageSuite();
const [primarySentence, ...rest] = helpLines.textBlocks(defaultHelpLines);
const lastResort = rest.at(-1);
const squeezed = (text) => text.replace(/\s+/g, ' ');

// In the page: the crisis text, where it stands, and what a person can reach with Tab.
function crisisInPage() {
  const crisis = document.getElementById('crisis');
  const box = crisis.getBoundingClientRect();
  const visible = (element) => element.getClientRects().length > 0 &&
    getComputedStyle(element).visibility === 'visible';
  return {
    text: crisis.innerText,
    links: [...crisis.querySelectorAll('a')].map((link) => link.getAttribute('href')),
    inView: box.top >= 0 && box.bottom <= window.innerHeight,
    inMain: crisis.parentElement.tagName === 'MAIN',
    scriptsAbove: [...document.querySelectorAll('script:not([type="application/json"])')].filter((script) =>
      script.compareDocumentPosition(crisis) & Node.DOCUMENT_POSITION_FOLLOWING).length,
    body: document.body.innerText,
    noscript: [...document.querySelectorAll('noscript')].map((element) => element.innerText).join(''),
    controls: [...document.querySelectorAll('a, button, input')].filter(visible)
      .map((control) => control.getAttribute('href') ?? control.tagName),
  };
}

describe('crisis notice', () => {
  test('stands at the top of the page, above every script, its numbers links', async () => {
    const session = await PageSession.open(suite.browser, suite.server.url);
    const crisis = await session.page.evaluate(crisisInPage);
    assert.ok(squeezed(crisis.text).includes(`${primarySentence} ${lastResort}`), crisis.text);
    assert.deepEqual(crisis.links, numberLinks(defaultHelpLines[0]));
    assert.ok(crisis.inMain && crisis.inView, 'at the top, in sight as the page opens');
    assert.equal(crisis.scriptsAbove, 0);
    await session.close();
  });

  test('without JavaScript: one crisis message, the other lines, and no dead control', async () => {
    const page = await suite.browser.newPage();
    await page.setJavaScriptEnabled(false);
    await page.goto(suite.server.url);
    const shown = await page.evaluate(crisisInPage);
    assert.equal(squeezed(shown.body).split(primarySentence).length - 1, 1, 'the crisis text once');
    assert.match(shown.noscript, /needs JavaScript/);
    for (const line of defaultHelpLines.slice(1)) assert.ok(shown.noscript.includes(line.name), line.name);
    // Every control shown is a link somewhere: a number to call or text, or another line's site.
    const others = defaultHelpLines.slice(1);
    const expected = [...new Set(defaultHelpLines.flatMap(numberLinks)
      .concat(others.map((line) => line.web)).filter(Boolean))].sort();
    assert.deepEqual([...new Set(shown.controls)].sort(), expected);
    await page.close();
  });
});
