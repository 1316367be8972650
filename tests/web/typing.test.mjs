// Keys reaching the console view as a person sends them beyond single key presses: a paste
// longer than a line, typing after the end, and the page at rest while the program waits for
// the next key.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { PageSession, pageSuite, prompts } from './harness.mjs';

const suite = pageSuite();
const firstPrompt = prompts[0];

// Pastes into the focused screen, as the browser delivers them from the clipboard, all in one
// moment (before the program can take the first).
async function paste(session, ...texts) {
  await session.page.evaluate((all) => {
    for (const pasted of all) {
      const data = new DataTransfer();
      data.setData('text/plain', pasted);
      document.activeElement.dispatchEvent(new ClipboardEvent('paste',
        { clipboardData: data, bubbles: true, cancelable: true }));
    }
  }, texts);
  await session.settle();
}

// The answer typed after the first statement, over the rows it wraps onto.
async function typedAnswer(session) {
  const screen = await session.screen();
  const text = [4, 5, 6, 7, 8].map((row) => screen.text(row)).join('');
  return text.slice(firstPrompt.length).trimEnd();
}

describe('typing into the console view', () => {
  test('a key within the wait after Esc, then a later key: the later key is taken too', async () => {
    const session = await PageSession.open(suite.browser, suite.server.url);
    await session.answer('');
    await session.type('7');
    // Esc, and a key 10 ms later, within the program's wait for what may follow an Esc: the two
    // are Alt+x, which the line ignores, and the wait is over.
    await session.page.evaluate(() => new Promise((resolve) => {
      const { terminal } = window.tarveloTest;
      terminal.input('\x1b');
      setTimeout(() => {
        terminal.input('x');
        setTimeout(resolve, 100);
      }, 10);
    }));
    await session.type('2');
    await session.settle();
    assert.equal(await typedAnswer(session), '72');
    await session.close();
  });

  test('pastes in one moment arrive whole and in order', async () => {
    const session = await PageSession.open(suite.browser, suite.server.url);
    await session.answer('');
    await paste(session, 'ab', 'cde', 'f');
    assert.equal(await typedAnswer(session), 'abcdef');
    assert.deepEqual(await session.troubles(), []);
    await session.close();
  });

  test('letters beyond ASCII that the screen\'s code page holds show as typed', async () => {
    const session = await PageSession.open(suite.browser, suite.server.url);
    await session.answer('');
    await session.type('café ');
    await paste(session, 'ß½ñ');
    assert.equal(await typedAnswer(session), 'café ß½ñ');
    await session.close();
  });

  test('pastes in one moment beyond what the program takes at once: a line as from one paste', async () => {
    const session = await PageSession.open(suite.browser, suite.server.url);
    await session.answer('');
    const letters = Array.from({ length: 300 }, (_, index) => String.fromCharCode(65 + (index % 26))).join('');
    await paste(session, '0123456789', letters, 'abcdefgh');
    const all = '0123456789' + letters + 'abcdefgh';
    // 318 characters, typed 16 at a time: 15 groups fit, the next four are dropped whole, and the
    // last fourteen fit again.
    assert.equal(await typedAnswer(session), all.slice(0, 240) + all.slice(304));
    assert.equal(await session.page.evaluate(() => window.tarveloTest.bytesBeyondRoom), 0,
      'no byte handed to the program beyond the room it gave');
    assert.deepEqual(await session.troubles(), []);
    await session.close();
  });

  test('a paste longer than a line is typed in order: the groups that fit, the rest refused', async () => {
    const session = await PageSession.open(suite.browser, suite.server.url);
    await session.answer('');
    // 300 characters, each place telling its neighbours apart.
    const pasted = Array.from({ length: 300 }, (_, index) => String.fromCharCode(65 + (index % 26)))
      .join('');
    await paste(session, pasted);
    // Typed keys go into the line 16 at a time; a group that would pass 255 characters is
    // dropped whole, and the last group (12) fits again.
    assert.equal(await typedAnswer(session), pasted.slice(0, 240) + pasted.slice(288));
    await session.press('Home');
    await session.type('9');
    assert.equal(await typedAnswer(session), '9' + pasted.slice(1, 240) + pasted.slice(288));
    await session.close();
  });

  test('after the end the last screen stays: keys and virtual keyboard text change nothing, Shift+Tab leads to a fresh run', async () => {
    const session = await PageSession.open(suite.browser, suite.server.url);
    await session.answer('');
    await session.type('1\x03');
    await session.press('x');
    const last = (await session.screen()).all();
    await session.type('0\r');
    await session.virtualKeyboardLine('1');
    assert.equal((await session.screen()).all(), last);
    // Shift+Tab leaves the screen for the fresh run's button.
    await session.page.keyboard.down('Shift');
    await session.page.keyboard.press('Tab');
    await session.page.keyboard.up('Shift');
    assert.equal(await session.page.evaluate(() => document.activeElement.id), 'again');
    assert.deepEqual(session.errors, []);
    await session.close();
  });

  test('while the program waits for a key the page rests: the screen stays settled', async () => {
    const session = await PageSession.open(suite.browser, suite.server.url);
    await session.answer('');
    const changes = await session.page.evaluate(() => new Promise((resolve) => {
      const screen = document.getElementById('screen');
      let count = 0;
      new MutationObserver((records) => { count += records.length; })
        .observe(screen, { attributes: true, attributeFilter: ['aria-busy'] });
      setTimeout(() => resolve({ count, busy: screen.getAttribute('aria-busy') }), 500);
    }));
    assert.deepEqual(changes, { count: 0, busy: 'false' });
    await session.close();
  });

  test('the plain view, too, waits for its line without asking again and again', async () => {
    const session = await PageSession.open(suite.browser, `${suite.server.url}#plain`);
    const waits = await session.page.evaluate(() => new Promise((resolve) => {
      const before = window.tarveloTest.keyWaits;
      setTimeout(() => resolve({ before, during: window.tarveloTest.keyWaits - before }), 500);
    }));
    assert.ok(waits.before >= 1, 'the program waits for the title\'s line');
    assert.equal(waits.during, 0, 'no wait of its own while the first one lasts');
    await session.close();
  });
});
