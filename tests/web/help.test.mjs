// The help beside every result, in both views: on two phones each result's verdict (its first
// line) and the call button in sight when it appears, the call and text links full width and at
// least 44 x 44 px, the serious verdict and its help one alert; in the console view the same
// panel under the screen, and the blinking verdict steady after five seconds. The screenshots of
// the README (build-web/screenshots/ by default; TARVELO_SCREENSHOTS=docs refreshes the kept ones).
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { describe, test } from 'node:test';

import {
  assertHelpInSight, cga, decodePng, finishButton, PageSession, pageSuite, phone, resultPlaceInPage, results,
  screenshotsDir,
} from './harness.mjs';

async function screenshot(session, name, options = {}) {
  fs.mkdirSync(screenshotsDir, { recursive: true });
  await session.page.screenshot({ path: path.join(screenshotsDir, name), ...options });
}

const suite = pageSuite();

const phones = [
  { name: '360 x 740', device: { ...phone, viewport: { ...phone.viewport, width: 360, height: 740 } } },
  { name: '390 x 844', device: phone },
];

// The taps of a whole run in the plain view (`beforeLast` done before the last). Gives how far
// the page moved with the last one (the top of the line answered before it, in the viewport,
// before and after) and where the result and its call link would stand had it not moved.
async function tapThrough(session, answers, beforeLast = async () => {}) {
  await session.tap('Continue');
  const tapAnswer = (answer) => session.tap(answer === '1' ? 'YES (1)' : 'NO (0)');
  for (const answer of answers.slice(0, -1)) await tapAnswer(answer);
  await beforeLast();
  const line = await session.page.$('#log > p:last-of-type');
  const lineTop = () => line.evaluate((element) => element.getBoundingClientRect().top);
  const before = await lineTop();
  await tapAnswer(answers.at(-1));
  const moved = before - await lineTop();
  const result = await session.page.$eval('.result', (block) => ({
    top: block.getBoundingClientRect().top,
    callBottom: block.querySelector('.help-call').getBoundingClientRect().bottom,
    viewport: innerHeight,
  }));
  return { moved, top: result.top, unmovedTop: result.top + moved,
    unmovedCallBottom: result.callBottom + moved, viewport: result.viewport };
}

describe('help beside the result, plain view', () => {
  for (const { name, device } of phones) {
    for (const result of results) {
      test(`${result.name} at ${name}: the verdict and the call link in sight`, async () => {
        const session = await PageSession.open(suite.browser, suite.server.url, device);
        const scroll = await tapThrough(session, result.answers);
        const place = await session.evaluate(resultPlaceInPage);
        assertHelpInSight(place, `${result.name} at ${name}`);
        // The page moves only where the verdict's top or the call link would be out of sight,
        // and then brings the result's top up to the window's top (less its margin).
        if (scroll.unmovedTop >= 0 && scroll.unmovedCallBottom <= scroll.viewport) {
          assert.equal(scroll.moved, 0, `the page stays: ${JSON.stringify(scroll)}`);
        } else {
          assert.ok(scroll.top >= 0 && scroll.top < 16, `the result at the top: ${JSON.stringify(scroll)}`);
        }
        assert.equal(place.alert, result === results[2], 'only the serious verdict is an alert');
        assert.deepEqual(place.links, ['tel:988', 'sms:988']);
        const block = await session.page.$eval('.result', (element) => ({
          verdict: element.querySelector('.verdict').textContent,
          elsewhere: Boolean(element.querySelector('.help-elsewhere')),
        }));
        assert.deepEqual(block, { verdict: result.verdict, elsewhere: true });
        if (name === '360 x 740' && result === results[2]) await screenshot(session, 'help-phone-serious.png');
        if (name === '390 x 844' && result === results[1]) await screenshot(session, 'help-phone-milder.png');
        // The result stays where it was at the end of the run; a fresh run starts without it.
        await session.tap(finishButton);
        assert.equal(await session.page.$$eval('.result', (blocks) => blocks.length), 1);
        await session.tap('Take the test again');
        assert.equal(await session.evaluate(resultPlaceInPage), null);
        await session.close();
      });
    }
  }

  // With a 32 px font on a phone held sideways the question and its buttons are taller than
  // the window: a person who scrolled down to the last button would find the result written
  // above the window's top, with the call link in sight under it.
  test('a large font, the phone held sideways: a result above the window is brought down', async () => {
    const session = await PageSession.open(suite.browser, suite.server.url,
      { ...phone, viewport: { ...phone.viewport, width: 740, height: 360 } });
    const cdp = await session.page.createCDPSession();
    await cdp.send('Page.setFontSizes', { fontSizes: { standard: 32, fixed: 26 } });
    const scroll = await tapThrough(session, results[2].answers, () => session.page.evaluate(
      () => window.scrollTo(0, document.documentElement.scrollHeight)));
    assert.ok(scroll.unmovedTop < 0 && scroll.unmovedCallBottom <= scroll.viewport,
      `the result would start above the window: ${JSON.stringify(scroll)}`);
    assert.ok(scroll.top >= 0 && scroll.top < 32, `the result at the top: ${JSON.stringify(scroll)}`);
    const { firstLine } = await session.evaluate(resultPlaceInPage);
    assert.ok(firstLine.top >= 0 && firstLine.bottom <= scroll.viewport, 'the verdict in sight');
    await session.close();
  });
});

describe('help beside the result, console view', () => {
  for (const result of results) {
    test(`${result.name}: the panel under the screen, in sight`, async () => {
      const session = await PageSession.open(suite.browser, suite.server.url);
      await session.answer('');
      for (const answer of result.answers) await session.answer(answer);
      const place = await session.evaluate(resultPlaceInPage);
      assertHelpInSight(place, result.name);
      assert.equal(place.alert, result === results[2], 'only the serious verdict is an alert');
      const under = await session.page.evaluate(() =>
        document.querySelector('.result').getBoundingClientRect().top -
        document.getElementById('screen').getBoundingClientRect().bottom);
      assert.ok(under >= 0 && under < 40, `directly under the screen: ${under} px`);
      await session.answer('');
      await session.click('#again');
      assert.equal(await session.evaluate(resultPlaceInPage), null, 'a fresh run clears it');
      await session.close();
    });
  }

  test('the blinking verdict blinks for five seconds, then stays shown', async () => {
    const session = await PageSession.open(suite.browser, suite.server.url);
    // When the layer gets its first cover and when it loses its last, on the page's clock.
    await session.page.evaluate(() => {
      const layer = document.getElementById('blink-layer');
      window.blinkTimes = {};
      new MutationObserver(() => {
        const now = performance.now();
        if (layer.childElementCount) window.blinkTimes.first ??= now;
        else if (window.blinkTimes.first !== undefined) window.blinkTimes.last = now;
      }).observe(layer, { childList: true });
    });
    await session.answer('');
    for (const answer of results[2].answers) await session.answer(answer);
    assert.ok(await session.page.$eval('#blink-layer', (layer) => layer.childElementCount) > 0,
      'the verdict blinks');
    await session.page.waitForFunction(() => window.blinkTimes.last !== undefined,
      { timeout: 10000, polling: 100 });
    const times = await session.page.evaluate(() => window.blinkTimes);
    assert.ok(times.last - times.first >= 4990, `blinked for ${times.last - times.first} ms`);
    await new Promise((resolve) => setTimeout(resolve, 1000));
    assert.equal(await session.page.$$eval('#blink-layer div', (covers) => covers.length), 0);
    assert.ok((await session.screen()).rows.flat().some((cell) => cell.blink), 'its cells still blink');
    const element = await session.page.$('#screen');
    const pixels = decodePng(Buffer.from(await element.screenshot()));
    assert.ok(pixels.colours().get(cga.green) > 20, 'the verdict in green, shown');
    await screenshot(session, 'help-console-serious.png', { fullPage: true });
    await session.close();
  });
});
