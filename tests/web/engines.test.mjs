// The page in each engine a person may have: Chromium, Firefox ESR (puppeteer-core over WebDriver
// BiDi) and WebKit (WebKitGTK through its WebDriver). In each, the console view and the plain
// view at a phone's size, tapped, reach every result with its call link in sight (and the plain
// view's verdict), and every run ends with nothing on the console: no uncaught exception, no
// rejected promise, no refused request. Opened as a file, where the program's WebAssembly comes
// another way, both views start.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import {
  answered, assertHelpInSight, fileUrl, finishButton, focusInPage, launchBrowser, PageSession, phone,
  resultPlaceInPage, results, servePage, statements,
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
        if (index > 0) assert.equal(await session.evaluate(focusInPage), 'question: To begin, push <ENTER>');
        await session.tap('Continue');
        // After each answer the focus is on the question asked, then on the result: a screen
        // reader reads on from there, never from nothing.
        const focus = [await session.evaluate(focusInPage)];
        for (const answer of result.answers) {
          await session.tap(answer === '1' ? 'YES (1)' : 'NO (0)');
          focus.push(await session.evaluate(focusInPage));
        }
        assert.deepEqual(focus, [
          ...statements.map((statement, index) => `question: Statement ${index + 1} of 10 ${statement}`),
          `result: ${result.verdict}`]);
        const log = await session.logLines();
        assert.ok(log.includes(result.verdict), `${result.verdict}: ${log.join(' | ')}`);
        assertHelpInSight(await session.evaluate(resultPlaceInPage), `${engine}, ${result.name}`);
        assert.equal(await session.prompt(), 'Press <ENTER> to EXIT.');
        await session.tap(finishButton);
        assert.equal(await session.prompt(), '', 'the run has ended');
        assert.equal(await session.evaluate(focusInPage), 'BUTTON: Take the test again');
      }
      assert.deepEqual(await session.troubles(), []);
      await session.close();
    });

    test('the plain view: answers typed in the field, each sent by Enter once', async () => {
      // A query of its own: WebKit's one window would take a fragment alone as a move within
      // the page left by the test before.
      const session = await browser.open(server.url + '?typed#plain');
      await session.tap('Continue');
      await session.evaluate(() => document.getElementById('type-instead').click());
      const answers = [...results[2].answers];
      for (const [index, answer] of answers.entries()) {
        await session.answer(answer);
        if (index === answers.length - 1) break;
        // The field keeps the focus; the question asked is told politely.
        const shown = await session.evaluate(() => ({
          prompt: document.getElementById('prompt').textContent,
          field: document.activeElement.id,
          news: document.getElementById('asked-news').textContent,
        }));
        assert.deepEqual(shown, { prompt: statements[index + 1], field: 'answer-text',
          news: `Statement ${index + 2} of 10. ${statements[index + 1]}` }, `after ${index + 1}`);
      }
      const lines = (await session.logLines()).filter((line) => /^\d+\. /.test(line));
      assert.deepEqual(lines, answers.map((answer, index) => answered(index, answer)));
      assert.equal(await session.prompt(), 'Press <ENTER> to EXIT.');
      assert.equal(await session.evaluate(focusInPage), `result: ${results[2].verdict}`);
      await session.close();
    });

    // WebKit's driver adds no script to a page opened as a file, so there nothing records its
    // troubles or reads the console's screen: the plain view alone shows the program ran.
    test('opened as a file: the plain view on a phone asks the first statement, the console shows the title', async () => {
      const plain = await browser.open(`${fileUrl()}#plain`, phone);
      assert.equal((await plain.logLines())[0], 'DEPRESSION TEST');
      await plain.tap('Continue');
      assert.equal(await plain.prompt(), statements[0]);
      if (engine !== 'webkit') assert.deepEqual(await plain.troubles(), []);
      await plain.close();
      if (engine === 'webkit') return;
      const console = await browser.open(fileUrl());
      assert.ok((await console.screen()).rowOf('DEPRESSION TEST'), 'the title screen');
      await console.answer('');
      assert.ok((await console.screen()).rowOf(statements[0]));
      assert.deepEqual(await console.troubles(), []);
      await console.close();
    });
  });
}
