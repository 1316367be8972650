// The page in each engine a person may have: Chromium, Firefox ESR (puppeteer-core over WebDriver
// BiDi) and WebKit (WebKitGTK through its WebDriver). In each, the console view and the plain
// view at a phone's size, tapped, reach every result with its call link in sight (and the plain
// view's verdict), and every run ends with nothing on the console: no uncaught exception, no
// rejected promise, no refused request.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import {
  assertHelpInSight, finishButton, launchBrowser, PageSession, phone, resultPlaceInPage, results, servePage,
} from './harness.mjs';
import { launchWebKit } from './webkit.mjs';

async function launchPuppeteer(engine) {
  const browser = await launchBrowser(engine);
  return {
    open: (url, device) => PageSession.open(browser, url, device),
    close: () => browser.close(),
  };
}

const engines = {
  chromium: () => launchPuppeteer('chromium'),
  firefox: () => launchPuppeteer('firefox'),
  webkit: launchWebKit,
};

for (const [engine, launch] of Object.entries(engines)) {
  describe(engine, () => {
    let browser;
    let server;
    before(async () => {
      browser = await launch();
      server = await servePage(undefined, { probe: engine === 'webkit' });
    });
    after(async () => {
      await browser?.close();
      await server?.close();
    });

    test('the console view: every result, one run after another, no console error', async () => {
      const session = await browser.open(server.url);
      for (const [index, result] of results.entries()) {
        if (index > 0) await session.click('#again');
        assert.ok((await session.screen()).rowOf('DEPRESSION TEST'), 'the title screen');
        await session.answer('');
        for (const answer of result.answers) await session.answer(answer);
        const screen = await session.screen();
        assert.ok(screen.rowOf(result.verdict), `${result.verdict}\n${screen.all()}`);
        assertHelpInSight(await session.evaluate(resultPlaceInPage), `${engine}, ${result.name}`);
        await session.answer('');
      }
      assert.deepEqual(await session.troubles(), []);
      await session.close();
    });

    test('the plain view on a phone: every result by taps alone, no console error', async () => {
      const session = await browser.open(server.url, phone);
      for (const [index, result] of results.entries()) {
        if (index > 0) await session.tap('Take the test again');
        assert.equal((await session.logLines())[0], 'DEPRESSION TEST');
        await session.tap('Continue');
        for (const answer of result.answers) {
          await session.tap(answer === '1' ? 'YES (1)' : 'NO (0)');
        }
        const log = await session.logLines();
        assert.ok(log.includes(result.verdict), `${result.verdict}: ${log.join(' | ')}`);
        assertHelpInSight(await session.evaluate(resultPlaceInPage), `${engine}, ${result.name}`);
        assert.equal(await session.prompt(), 'Press <ENTER> to EXIT.');
        await session.tap(finishButton);
        assert.equal(await session.prompt(), '', 'the run has ended');
      }
      assert.deepEqual(await session.troubles(), []);
      await session.close();
    });
  });
}
