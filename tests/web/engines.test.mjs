// The page in each engine a person may have: Chromium, Firefox ESR (puppeteer-core over WebDriver
// BiDi) and WebKit (WebKitGTK through its WebDriver). Each reaches every result and ends each run
// with nothing on the console: no uncaught exception, no rejected promise, no refused request.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { launchBrowser, PageSession, servePage } from './harness.mjs';
import { launchWebKit } from './webkit.mjs';

// Answers for the ten statements, and the result each gives.
const runs = [
  { answers: '1000001000', result: 'You do not seem to be suffering from serious depression.' },
  { answers: '1101001000', result: 'You may be suffering from serious depression.' },
  { answers: '0010000000', result: 'You have made a very serious statement and should seek immediate help!' },
];

async function launchPuppeteer(engine) {
  const browser = await launchBrowser(engine);
  return { open: (url) => PageSession.open(browser, url), close: () => browser.close() };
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

    test('the console view: every result, one run after another, and no console error', async () => {
      const session = await browser.open(server.url);
      for (const [index, run] of runs.entries()) {
        if (index > 0) await session.click('#again');
        assert.ok((await session.screen()).rowOf('DEPRESSION TEST'), 'the title screen');
        await session.answer('');
        for (const answer of run.answers) await session.answer(answer);
        const screen = await session.screen();
        assert.ok(screen.rowOf(run.result), `${run.result}\n${screen.all()}`);
        await session.answer('');
      }
      assert.deepEqual(await session.troubles(), []);
      await session.close();
    });
  });
}
