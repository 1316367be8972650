// The two views and the way between them: which one opens (the console where it is legible, the
// plain view on a small screen or with reduced motion, either by the URL fragment), the switch at
// the top that starts a fresh run in the other, the keyboard alone walking the page, and the
// message with the crisis links where WebAssembly cannot run.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import {
  defaultHelpLines, finishButton, numberLinks, PageSession, pageSuite, phone, statements,
} from './harness.mjs';

const suite = pageSuite();

const shownView = (session) => session.page.evaluate(() => ({
  plain: !document.getElementById('plain-view').hidden,
  console: !document.getElementById('console-view').hidden,
  switchName: document.getElementById('view-switch').textContent,
}));
const plainShown = { plain: true, console: false, switchName: 'Console view' };
// Follows the switch link. The click returns before the fragment's change is handled, so the
// other view is waited for before the run in it.
async function followSwitch(session) {
  const before = await session.page.evaluate(() => location.hash);
  await session.page.click('#view-switch');
  await session.page.waitForFunction((hash) => location.hash !== hash &&
    document.getElementById(location.hash === '#plain' ? 'plain-view' : 'console-view').hidden === false,
  { timeout: 10000 }, before);
  await session.settle();
}
const consoleShown = { plain: false, console: true, switchName: 'Plain view' };

describe('choosing the view', () => {
  const cases = [
    { name: 'a desktop window', device: { width: 1000, height: 720 }, shown: consoleShown },
    { name: 'a phone', device: phone, shown: plainShown },
    { name: 'a phone held sideways', device: { width: 844, height: 390 }, shown: plainShown },
    // The smallest window the console opens in: its cells at 12 px and the line under them.
    { name: 'a window just large enough for the console', device: { width: 616, height: 434 },
      shown: consoleShown },
    { name: 'a window a pixel narrower', device: { width: 615, height: 434 }, shown: plainShown },
    { name: 'a window a pixel lower', device: { width: 616, height: 433 }, shown: plainShown },
    { name: 'a desktop window with #plain', device: { width: 1000, height: 720 },
      fragment: '#plain', shown: plainShown },
    { name: 'a phone with #console', device: phone, fragment: '#console', shown: consoleShown },
    { name: 'a desktop window asking for reduced motion', device: { width: 1000, height: 720 },
      reducedMotion: true, shown: plainShown },
  ];
  for (const c of cases) {
    test(`${c.name}: the ${c.shown.plain ? 'plain' : 'console'} view`, async () => {
      const session = await PageSession.open(suite.browser, suite.server.url + (c.fragment ?? ''),
        c.device, c.reducedMotion ? { reducedMotion: true } : {});
      assert.deepEqual(await shownView(session), c.shown);
      // The console takes the keys at once; the plain view leaves the focus at the top of the
      // page, where a screen reader starts reading.
      assert.equal(await session.page.evaluate(() => document.activeElement.tagName),
        c.shown.console ? 'TEXTAREA' : 'BODY', 'the focus as the page opens');
      await session.focusFromAddressBar();
      await session.page.keyboard.press('Tab');
      assert.equal(await session.page.evaluate(() => document.activeElement.id), 'view-switch',
        'the switch is the first thing Tab reaches');
      await session.close();
    });
  }

  test('the switch starts a fresh run in the other view, and back, and again', async () => {
    const session = await PageSession.open(suite.browser, suite.server.url, phone);
    await session.tap('Continue');
    await session.tap('YES (1)');
    await followSwitch(session);
    assert.deepEqual(await shownView(session), consoleShown);
    assert.equal(await session.page.evaluate(() => location.hash), '#console');
    assert.equal((await session.screen()).text(2).trim(), 'DEPRESSION TEST');
    await session.answer('');
    await session.answer('1');
    assert.equal((await session.screen()).text(5).trim(),
      "2. I don't enjoy the things that I used to do.");
    await followSwitch(session);
    assert.deepEqual(await shownView(session), plainShown);
    assert.equal(await session.prompt(), 'To begin, push <ENTER>');
    assert.ok(!(await session.logLines()).some((line) => line.startsWith('1. ')), 'a fresh log');
    await session.tap('Continue');
    assert.equal(await session.prompt(), statements[0]);
    // The console shown again, its script already loaded: a fresh screen and run there too.
    await followSwitch(session);
    assert.equal((await session.screen()).text(2).trim(), 'DEPRESSION TEST');
    await session.answer('');
    await session.answer('1');
    assert.equal((await session.screen()).text(5).trim(),
      "2. I don't enjoy the things that I used to do.");
    assert.equal((await session.state()).runs, 4);
    assert.deepEqual(session.errors, []);
    await session.close();
  });

  test('a fragment that names the view shown, or none, keeps the run going', async () => {
    const session = await PageSession.open(suite.browser, suite.server.url, phone);
    await session.tap('Continue');
    await session.tap('YES (1)');
    for (const fragment of ['#plain', '#top']) {
      await session.page.evaluate((hash) => new Promise((resolve) => {
        window.addEventListener('hashchange', () => setTimeout(resolve, 50), { once: true });
        location.hash = hash;
      }), fragment);
      await session.settle();
      assert.equal(await session.prompt(), "2. I don't enjoy the things that I used to do.", fragment);
    }
    assert.equal((await session.state()).runs, 1);
    await session.close();
  });

  test('blinking text is steady with reduced motion in the console view', async () => {
    const session = await PageSession.open(suite.browser, suite.server.url + '#console',
      { width: 1000, height: 720 }, { reducedMotion: true });
    await session.answer('');
    for (const answer of '0010000000') await session.answer(answer);
    assert.ok((await session.screen()).all().includes('seek immediate help!'));
    const covers = await session.page.evaluate(() =>
      [...document.querySelectorAll('#blink-layer div')].filter((cover) =>
        cover.getBoundingClientRect().width > 0).length);
    assert.equal(covers, 0, 'no cover hides the verdict');
    await session.close();
  });
});

describe('the console coming in', () => {
  test('the screen\'s room is kept while xterm.js loads: the box does not change size when it comes', async () => {
    const page = await suite.browser.newPage();
    await page.setViewport({ width: 1000, height: 720 });
    await page.setRequestInterception(true);
    let held = null;
    const heldSeen = new Promise((resolve) => {
      page.on('request', (request) => {
        if (request.url().endsWith('/xterm.js')) {
          held = request;
          resolve();
        } else {
          request.continue();
        }
      });
    });
    await page.goto(suite.server.url + '#console', { waitUntil: 'domcontentloaded' });
    await heldSeen;
    const box = () => page.$eval('#screen', (screen) => {
      const { width, height } = screen.getBoundingClientRect();
      return { width: Math.round(width), height: Math.round(height) };
    });
    const waiting = await box();
    await held.continue();
    await page.waitForFunction(() => document.getElementById('screen').getAttribute('aria-busy') === 'false',
      { timeout: 10000 });
    const shown = await box();
    assert.ok(Math.abs(waiting.width - shown.width) <= 1 && Math.abs(waiting.height - shown.height) <= 1,
      `${JSON.stringify(waiting)} while loading, ${JSON.stringify(shown)} shown`);
    await page.close();
  });
});

describe('the keyboard alone', () => {
  test('Tab reaches the view switch and the screen; Shift+Tab leaves the screen for the controls', async () => {
    const session = await PageSession.open(suite.browser, suite.server.url);
    const focused = () => session.page.evaluate(() => {
      const element = document.activeElement;
      if (element === window.tarveloTest.terminal.textarea) return 'screen';
      return element.id || element.getAttribute('href') || element.tagName;
    });
    const outlined = () => session.page.evaluate(() =>
      getComputedStyle(document.activeElement).outlineStyle !== 'none');
    const cursorColumn = () => session.page.evaluate(() => window.tarveloTest.terminal.buffer.active.cursorX);
    const columnBefore = await cursorColumn();
    await session.focusFromAddressBar();
    const walk = [];
    await session.page.keyboard.press('Tab');
    walk.push(await focused());
    assert.ok(await outlined(), 'the focus shows on the switch');
    // The crisis text's links stand between the switch and the screen.
    const crisisLinks = await session.page.$$eval('#crisis a', (links) =>
      links.map((link) => link.getAttribute('href')));
    for (let i = 0; i <= crisisLinks.length; i += 1) {
      await session.page.keyboard.press('Tab');
      walk.push(await focused());
    }
    await session.page.keyboard.down('Shift');
    await session.page.keyboard.press('Tab');
    await session.page.keyboard.up('Shift');
    walk.push(await focused());
    assert.ok(await outlined(), 'the focus shows on the switch for screen readers');
    assert.deepEqual(walk, ['view-switch', ...crisisLinks, 'screen', 'screen-reader']);
    // Shift+Tab typed nothing into the line.
    await session.settle();
    assert.equal(await cursorColumn(), columnBefore, 'the cursor where it was');
    await session.page.click('#screen');
    // A plain Tab stays in the screen: the line editor types blanks up to its next stop.
    await session.press('Tab');
    assert.equal(await focused(), 'screen', 'a plain Tab stays in the screen');
    assert.equal(await cursorColumn(), columnBefore + 8, 'the blanks of a Tab typed');
    await session.answer('');
    assert.equal((await session.screen()).text(4).trim(), statements[0]);
    const hint = await session.page.$eval('#screen-hint', (line) => ({
      text: line.textContent, shown: line.getBoundingClientRect().height > 0,
    }));
    assert.ok(hint.shown);
    assert.match(hint.text, /Shift\+Tab leaves the screen/);
    assert.match(hint.text, /Plain view/);
    await session.close();
  });
});

describe('the plain view by keys alone', () => {
  test('Enter on the focused button answers; the focus goes to the question asked, to the result, then to the fresh run', async () => {
    // Every busy mark the view is given, in order: a screen reader waits while it is busy.
    const recordBusyMarks = () => {
      window.busyMarks = [];
      new MutationObserver((records) => {
        for (const record of records) window.busyMarks.push(record.target.getAttribute('aria-busy'));
      }).observe(document, { subtree: true, attributeFilter: ['aria-busy'] });
    };
    const session = await PageSession.open(suite.browser, suite.server.url + '#plain',
      undefined, { inPage: [recordBusyMarks] });
    // The focused element: a shown button by its text, the question or the result by their id
    // or class.
    const focused = () => session.page.evaluate(() => {
      const element = document.activeElement;
      if (element.getBoundingClientRect().height === 0) return `hidden ${element.tagName}`;
      return element.tagName === 'BUTTON' ? element.textContent : element.id || element.className;
    });
    const tab = async (shift = false) => {
      if (shift) await session.page.keyboard.down('Shift');
      await session.page.keyboard.press('Tab');
      if (shift) await session.page.keyboard.up('Shift');
    };
    await session.focusFromAddressBar();
    const crisisLinks = await session.page.$$eval('#crisis a', (links) => links.length);
    for (let i = 0; i < 2 + crisisLinks; i += 1) await tab();
    assert.equal(await focused(), 'Continue',
      'the title\'s one answer comes after the switch and the crisis text');
    const walk = [];
    await session.press('Enter');
    walk.push(await focused());
    // 1000001000: from the question, Tab reaches YES, and NO after it; "Change my last
    // answer" comes after them from the second statement on.
    for (const answer of '1000001000') {
      await tab();
      if (answer === '0') await tab();
      assert.equal(await focused(), answer === '1' ? 'YES (1)' : 'NO (0)');
      await session.press('Enter');
      walk.push(await focused());
    }
    assert.deepEqual(walk, [...Array(10).fill('question'), 'result']);
    assert.ok((await session.logLines()).includes(
      'You do not seem to be suffering from serious depression.'));
    // From the result through its help to the exit prompt's button.
    for (let i = 0; i < 20 && (await focused()) !== finishButton; i += 1) await tab();
    assert.equal(await focused(), finishButton);
    await tab();
    assert.equal(await focused(), 'Change my last answer');
    await tab(true);
    await session.press('Enter');
    assert.equal((await session.state()).exitStatus, 0);
    assert.equal(await focused(), 'Take the test again');
    await session.press('Enter');
    assert.equal(await session.prompt(), 'To begin, push <ENTER>');
    assert.equal(await focused(), 'question');
    // Busy from each start and each answer until the program asks again or ends: 14 times.
    const marks = await session.page.evaluate(() => window.busyMarks);
    assert.deepEqual(marks, Array(14).fill(['true', 'false']).flat());
    await session.close();
  });

  test('a second press before the program answers is not a second answer', async () => {
    const session = await PageSession.open(suite.browser, suite.server.url + '#plain');
    await session.tap('Continue');
    await session.page.evaluate(() => {
      const yes = [...document.querySelectorAll('.choice')].find((button) => button.dataset.line === '1');
      yes.click();
      yes.click();
    });
    await session.settle();
    assert.equal(await session.prompt(), "2. I don't enjoy the things that I used to do.");
    assert.equal((await session.logLines()).filter((line) => /^\d+\. /.test(line)).length, 1);
    await session.close();
  });
});

describe('without WebAssembly', () => {
  // With no WebAssembly at all the page knows at once and starts nothing of the console (the
  // document fetches its files beside the page's own where the window opens it, before any
  // script can know); an instantiation can only fail once it is tried.
  const cases = [
    { name: 'no WebAssembly object', setUp: () => { delete window.WebAssembly; },
      consoleStarted: false },
    { name: 'an instantiation that fails', setUp: () => {
      WebAssembly.instantiate = () => Promise.reject(new Error('refused by this test'));
    }, consoleStarted: true },
  ];
  for (const c of cases) {
    test(`${c.name}: a message in place of the screen, with the crisis numbers as links`, async () => {
      const page = await suite.browser.newPage();
      await page.setViewport({ width: 1000, height: 720 });
      const requested = [];
      page.on('request', (request) => requested.push(new URL(request.url()).pathname));
      await page.evaluateOnNewDocument(c.setUp);
      await page.goto(suite.server.url);
      await page.waitForSelector('#no-wasm', { visible: true, timeout: 5000 });
      const shown = await page.evaluate(() => ({
        message: document.getElementById('no-wasm').innerText,
        views: [...document.querySelectorAll('section')].filter((view) => !view.hidden).length,
        switchShown: !document.getElementById('view-switch').hidden,
        loadingShown: !document.getElementById('loading').hidden,
        consoleStarted: document.querySelector('script[src="xterm.js"]') !== null,
        links: [...document.querySelectorAll('#no-wasm a[href^="tel:"], #no-wasm a[href^="sms:"]')]
          .filter((link) => link.getBoundingClientRect().height > 0)
          .map((link) => link.getAttribute('href')),
      }));
      assert.match(shown.message, /needs WebAssembly/);
      assert.equal(shown.views, 0, 'no blank box');
      assert.equal(shown.switchShown, false, 'no switch to a view that cannot run');
      assert.equal(shown.loadingShown, false, 'no loading line left beside the message');
      assert.deepEqual([...new Set(shown.links)].sort(),
        [...new Set(defaultHelpLines.flatMap(numberLinks))].sort(), 'the help lines\' numbers');
      assert.equal(shown.consoleStarted, c.consoleStarted, `xterm.js run; ${requested.join(' ')}`);
      await page.close();
    });
  }
});

describe('a run that fails after it has started', () => {
  // The focus stays where it was as the page opened: on the console's screen, or at the top.
  for (const [view, fragment, again, focused] of [['console', '#console', '#again', 'TEXTAREA'],
    ['plain', '#plain', '#plain-again', 'BODY']]) {
    test(`ends as a run in the ${view} view: the message about WebAssembly is only for a start that fails`, async () => {
      const session = await PageSession.open(suite.browser, suite.server.url + fragment);
      await session.page.evaluate(() => window.tarveloTest.abortRun('a trap'));
      const shown = await session.page.evaluate((button) => ({
        noWasm: !document.getElementById('no-wasm').hidden,
        view: !document.getElementById(`${location.hash.slice(1)}-view`).hidden,
        again: !document.querySelector(button).hidden,
        focused: document.activeElement.id || document.activeElement.tagName,
      }), again);
      assert.deepEqual(shown, { noWasm: false, view: true, again: true, focused });
      await session.close();
    });
  }
});

describe('the page as a document', () => {
  for (const [name, fragment, device] of [['the plain view on a phone', '', phone],
    ['the console view', '', undefined], ['the plain view on a desktop', '#plain', undefined]]) {
    test(`${name}: one heading, a description, a language, and nothing moves while it loads`, async () => {
      const page = await suite.browser.newPage();
      if (device) await page.emulate(device);
      else await page.setViewport({ width: 1000, height: 720 });
      await page.evaluateOnNewDocument(() => {
        window.layoutShifts = [];
        new PerformanceObserver((list) => window.layoutShifts.push(...list.getEntries().map(
          (shift) => `${shift.value} ${shift.sources.map((source) => source.node?.id).join(',')}`)))
          .observe({ type: 'layout-shift', buffered: true });
      });
      await page.goto(suite.server.url + fragment);
      // Until the view is filled in and a frame has been drawn after it.
      await page.waitForFunction(() => [...document.querySelectorAll('#plain-view, #screen')]
        .some((view) => view.getAttribute('aria-busy') === 'false'), { timeout: 10000 });
      await page.evaluate(() =>
        new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 100))));
      const document_ = await page.evaluate(() => ({
        headings: document.querySelectorAll('h1').length,
        description: document.querySelector('meta[name="description"]')?.content.length > 40,
        lang: document.documentElement.lang,
        shifts: window.layoutShifts,
      }));
      assert.deepEqual(document_, { headings: 1, description: true, lang: 'en', shifts: [] });
      await page.close();
    });
  }
});
