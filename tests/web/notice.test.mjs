// The text for a person in crisis: under the screen while the test runs, and in the page's
// <noscript> text where JavaScript is off and no screen appears.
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

  test('without JavaScript the page says the same, and that the test needs JavaScript', async () => {
    const page = await suite.browser.newPage();
    await page.setJavaScriptEnabled(false);
    await page.goto(suite.server.url);
    const texts = await page.evaluate(() => ({
      noscript: document.querySelector('noscript p')?.innerText ?? '',
      crisis: document.getElementById('crisis').innerText,
    }));
    for (const number of crisisNumbers) {
      assert.match(texts.noscript, number);
      assert.match(texts.crisis, number);
    }
    assert.match(texts.noscript, /needs JavaScript/);
    await page.close();
  });
});
