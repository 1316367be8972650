// Nothing leaves the page and nothing is kept, in either view: after the page's own files, the
// browser makes no request through a whole run and a fresh one; the plain view never asks for
// xterm.js; the content security policy refuses connections; no cookie and no storage. The same
// page works opened as a local file.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { fileUrl, finishButton, PageSession, pageSuite, phone } from './harness.mjs';

const plainFiles = ['/', '/page.css', '/tarvelo.js', '/tarvelo.wasm', '/bridge.js', '/run.js',
  '/plain.js', '/palette.js', '/screen.js', '/help.js', '/blink.js', '/keys.js', '/controls.js',
  '/page.js'];
const consoleFiles = [...plainFiles, '/xterm.css', '/xterm.js'];

const suite = pageSuite();

// What the server was asked for since `start`. The browser also asks for the page's icon (a
// file of the page folder) when it keeps none for the site yet, at a moment of its own choosing.
const askedSince = (start) => suite.server.requests.slice(start).filter((url) => url !== '/icon.png');

async function runToTheEndAndAgain(session) {
  await session.answer('');
  for (const answer of '0010000000') await session.answer(answer);
  await session.answer('');
  await session.page.click('#again');
  await session.settle();
  await session.answer('');
  await session.answer('1');
}

async function runPlainToTheEndAndAgain(session) {
  await session.tap('Continue');
  for (const answer of '0010000000') await session.tap(answer === '1' ? 'YES (1)' : 'NO (0)');
  // The answers kept for a change live in the page's memory only.
  await session.tap('Change my last answer');
  await session.tap('NO (0)');
  await session.tap(finishButton);
  await session.tap('Take the test again');
  await session.tap('Continue');
  await session.tap('YES (1)');
}

async function storageIn(page) {
  return page.evaluate(async () => ({
    cookie: document.cookie,
    local: localStorage.length,
    session: sessionStorage.length,
    databases: (await indexedDB.databases()).length,
    caches: window.caches ? (await caches.keys()).length : 0,
  }));
}

describe('privacy', () => {
  const views = [
    { name: 'the console view', fragment: '', files: consoleFiles, run: runToTheEndAndAgain },
    { name: 'the plain view', fragment: '#plain', files: plainFiles,
      run: runPlainToTheEndAndAgain },
  ];
  for (const view of views) {
    test(`served from 127.0.0.1, ${view.name}: only its page files at load, no request after it, nothing stored`, async () => {
      const requestsBefore = suite.server.requests.length;
      const session = await PageSession.open(suite.browser, suite.server.url + view.fragment,
        view.fragment ? phone : undefined);
      assert.deepEqual(askedSince(requestsBefore).sort(), [...view.files].sort(),
        'the server was asked for the page files only');
      for (const url of session.requests) assert.ok(url.startsWith(suite.server.url), `request to ${url}`);
      const atLoad = suite.server.requests.length;

      await view.run(session);
      assert.deepEqual(session.requestsAfterLoad, [], "the browser's request log after load");
      assert.deepEqual(askedSince(atLoad), [], 'the server heard nothing more');
      assert.deepEqual(await session.page.evaluate(() => window.policyViolations), [],
        'the page never tried anything its policy refuses');
      assert.deepEqual(await storageIn(session.page),
        { cookie: '', local: 0, session: 0, databases: 0, caches: 0 });
      assert.deepEqual(await session.page.cookies(), []);
      assert.deepEqual(session.errors, []);
      await session.close();
    });
  }

  // The page's one connection is to its own site, for its tarvelo.wasm; the same server under
  // another name (localhost for 127.0.0.1) is another site.
  test("the content security policy refuses a connection to another site that the page's script would make", async () => {
    const session = await PageSession.open(suite.browser, suite.server.url);
    const atLoad = suite.server.requests.length;
    const outcome = await session.page.evaluate(async (url) => {
      try {
        await fetch(url + 'leak?answers', { mode: 'no-cors' });
        return 'sent';
      } catch (error) {
        return 'refused';
      }
    }, suite.server.url.replace('127.0.0.1', 'localhost'));
    assert.equal(outcome, 'refused');
    assert.equal(suite.server.requests.length, atLoad);
    assert.deepEqual(await session.page.evaluate(() => window.policyViolations),
      [`connect-src ${suite.server.url.replace('127.0.0.1', 'localhost')}leak?answers`]);
    const policy = await session.page.$eval('meta[http-equiv="Content-Security-Policy"]',
      (meta) => meta.content);
    assert.match(policy, /connect-src 'self';/);
    await session.close();
  });

  test('opened as a file: the whole run works, and no request after load', async () => {
    const session = await PageSession.open(suite.browser, fileUrl());
    for (const url of session.requests) assert.ok(url.startsWith('file://'), `request to ${url}`);
    await runToTheEndAndAgain(session);
    const screen = await session.screen();
    assert.equal(screen.text(4).trimEnd(), '1. I feel downhearted, blue and sad. 1');
    assert.deepEqual(session.requestsAfterLoad, []);
    assert.deepEqual(await session.page.evaluate(() => window.policyViolations), []);
    assert.deepEqual(session.errors, []);
    await session.close();
  });
});
