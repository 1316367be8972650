// The text for a person in crisis: under the screen while the test runs, and in the page's
// <noscript> text where JavaScript is off and no screen appears (then the only crisis text, with
// no control that would need a script).
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { PageSession, pageSuite } from './harness.mjs';

const crisisNumbers = [/\b988\b/, /1-800-273-8255/, /local emergency number/];

const suite = pageSuite();

describe('crisis notice', () => {
  test('stands under the screen, visible', async () => {
    const session = await PageSession.open(suite.browser, suite.server.url);
    const notice = await session.page.evaluate(() => {
      const screen = document.getElementById('screen').getBoundingClientRect();
      const text = document.getElementById('crisis');
      return { text: text.innerText, top: text.getBoundingClientRect().top, screenBottom: screen.bottom };
    });
    for (const number of crisisNumbers) assert.match(notice.text, number);
    assert.ok(notice.top >= notice.screenBottom, 'under the screen');
    await session.close();
  });

  test('without JavaScript the page says it once, that the test needs JavaScript, and offers nothing to press', async () => {
    const page = await suite.browser.newPage();
    await page.setJavaScriptEnabled(false);
    await page.goto(suite.server.url);
    const shown = await page.evaluate(() => {
      const visible = (element) => element.getClientRects().length > 0 &&
        getComputedStyle(element).visibility !== 'hidden';
      return {
        noscript: document.querySelector('noscript p')?.innerText ?? '',
        crisisMessages: [...document.querySelectorAll('p')].filter(visible)
          .filter((p) => /\b988\b/.test(p.textContent)).length,
        controls: [...document.querySelectorAll('button, input, label, a[href^="#"]')]
          .filter(visible).map((element) => element.outerHTML),
      };
    });
    for (const number of crisisNumbers) assert.match(shown.noscript, number);
    assert.match(shown.noscript, /needs JavaScript/);
    assert.deepEqual({ crisisMessages: shown.crisisMessages, controls: shown.controls },
      { crisisMessages: 1, controls: [] }, 'one crisis message, no control that needs a script');
    await page.close();
  });
});
