// The page in each engine a person may have: Chromium, Firefox ESR (puppeteer-core over WebDriver
// BiDi) and WebKit (WebKitGTK through its WebDriver). In each, the console view and the plain
// view at a phone's size, tapped, reach every result, and every run ends with nothing on the
// console: no uncaught exception, no rejected promise, no refused request. Opened as a file, where
// the program's WebAssembly comes another way, both views start.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { fileUrl, launchBrowser, PageSession, phone, results, servePage } from './harness.mjs';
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
        assert.equal(await session.prompt(), 'Press <ENTER> to EXIT.');
        await session.tap('Continue');
        assert.equal(await session.prompt(), '', 'the run has ended');
      }
      assert.deepEqual(await session.troubles(), []);
      await session.close();
    });

    // WebKit's driver adds no script to a page opened as a file, so there nothing records its
    // troubles or reads the console's screen: the plain view alone shows the program ran.
    test('opened as a file: the plain view on a phone asks the first statement, the console shows the title', async () => {
      const plain = await browser.open(`${fileUrl()}#plain`, phone);
      assert.equal((await plain.logLines())[0], 'DEPRESSION TEST');
      await plain.tap('Continue');
      assert.equal(await plain.prompt(), '1. I feel downhearted, blue and sad.');
      if (engine !== 'webkit') assert.deepEqual(await plain.troubles(), []);
      await plain.close();
      if (engine === 'webkit') return;
      const console = await browser.open(fileUrl());
      assert.ok((await console.screen()).rowOf('DEPRESSION TEST'), 'the title screen');
      await console.answer('');
      assert.ok((await console.screen()).rowOf('1. I feel downhearted, blue and sad.'));
      assert.deepEqual(await console.troubles(), []);
      await console.close();
    });
  });
}
