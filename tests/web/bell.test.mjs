// The bell as a person hears it in the page: one short tone for each key that does nothing, and
// no tone with the frames that follow it. The tones are heard through the page's Web Audio
// oscillators, which the test listens to.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { answered, PageSession, pageSuite } from './harness.mjs';

const suite = pageSuite();

// Notes every tone the page starts: its pitch and how long it sounds.
function listenToBell() {
  window.bellTones = [];
  const start = OscillatorNode.prototype.start;
  const stop = OscillatorNode.prototype.stop;
  OscillatorNode.prototype.start = function (when) {
    this.startedAt = Math.max(when ?? 0, this.context.currentTime);
    return start.call(this, when);
  };
  OscillatorNode.prototype.stop = function (when) {
    window.bellTones.push({ hertz: this.frequency.value, seconds: (when ?? 0) - this.startedAt });
    return stop.call(this, when);
  };
}

async function openListening() {
  const session = await PageSession.open(suite.browser, suite.server.url);
  await session.page.evaluateOnNewDocument(listenToBell);
  await session.page.reload();
  await session.settle();
  return session;
}

const tones = (session) => session.page.evaluate(() => window.bellTones);

async function chord(session, modifier, code) {
  await session.page.keyboard.down(modifier);
  await session.page.keyboard.press(code);
  await session.page.keyboard.up(modifier);
  await session.settle();
}

describe('bell', () => {
  test('each key that does nothing rings once; typing, editing and silent keys ring nothing', async () => {
    const session = await openListening();
    await session.answer('');
    // In order on the first statement's line, with the number of tones heard after each.
    const keys = [
      ['Up', (s) => s.press('ArrowUp'), 1],
      ['a typed 1', (s) => s.press('1'), 1],
      ['Down', (s) => s.press('ArrowDown'), 2],
      ['Left', (s) => s.press('ArrowLeft'), 2],
      ['PgUp', (s) => s.press('PageUp'), 3],
      ['F1', (s) => s.press('F1'), 3],
      ['Ctrl+G', (s) => chord(s, 'Control', 'KeyG'), 4],
      ['Del', (s) => s.press('Delete'), 4],
      ['Backspace on the empty line', (s) => s.press('Backspace'), 4],
      ['Alt+A', (s) => chord(s, 'Alt', 'KeyA'), 5],
      ['a typed 0', (s) => s.press('0'), 5],
    ];
    for (const [name, press, heard] of keys) {
      await press(session);
      assert.equal((await tones(session)).length, heard, `tones after ${name}`);
    }
    assert.equal((await session.screen()).text(4).trimEnd(), answered(0, '0'));
    for (const tone of await tones(session)) {
      assert.ok(tone.hertz >= 200 && tone.hertz <= 2000, `an audible pitch: ${tone.hertz} Hz`);
      assert.ok(tone.seconds > 0.05 && tone.seconds < 0.5, `a short tone: ${tone.seconds} s`);
    }
    await session.close();
  });
});
