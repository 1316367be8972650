// The questionnaire's screens in the web page, typed at and read back cell by cell: places,
// colours and blink, the break key with its any-key wait, and the fresh run after an end.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { cga, decodePng, keepScreenshot, PageSession, pageSuite, prompts } from './harness.mjs';

const verdicts = {
  notDepressed: '             You do not seem to be suffering from serious depression.',
  maySuffer: '               You may be suffering from serious depression.',
  serious: ' You have made a very serious statement and should seek immediate help!',
};


const suite = pageSuite();

async function openPage() {
  return PageSession.open(suite.browser, suite.server.url);
}

async function startQuestions(session) {
  await session.answer('');
}

function assertCells(cells, expected, what) {
  assert.ok(cells, `${what}: text not found`);
  cells.forEach((cell, index) => {
    for (const [key, value] of Object.entries(expected)) {
      assert.equal(cell[key], value, `${what}: ${key} of its cell ${index + 1}`);
    }
  });
}

function assertRow(screen, row, text, what = `row ${row}`) {
  assert.equal(screen.text(row).trimEnd(), text.trimEnd(), what);
}

async function screenshot(session, name) {
  // Blinking text and the cursor held in the half of their cycle where they show.
  await session.page.evaluate(() => {
    for (const animation of document.getAnimations()) {
      animation.pause();
      animation.currentTime = 0.25 * animation.effect.getTiming().duration;
    }
  });
  const element = await session.page.$('#screen');
  const bytes = await element.screenshot();
  await session.page.evaluate(() => document.getAnimations().forEach((animation) => animation.play()));
  keepScreenshot(name, bytes);
  return decodePng(Buffer.from(bytes));
}

// The share of exact pixels of a colour in a screenshot, colours drawn as the theme has them.
function pixelsOf(picture, colour) {
  return picture.colours().get(colour) ?? 0;
}

describe('screens', () => {
  test('the title screen: its texts and colours, the prompt in grey on magenta, the focus on the screen', async () => {
    const session = await openPage();
    const screen = await session.screen();
    assertRow(screen, 2, '                           DEPRESSION TEST');
    assertCells(screen.find(2, 'DEPRESSION TEST'), { fg: cga.red, bg: cga.blue, blink: false }, 'title');
    assertRow(screen, 4, '         Do you need to seek professional help for depression?');
    assertRow(screen, 10, '   you will be told if you should seek professional help for depression.');
    for (let row = 1; row <= 23; row += 1) {
      assertCells(screen.rows[row - 1], { bg: cga.blue }, `row ${row}`);
    }
    const prompt = '           To begin, push <ENTER> ';
    assert.equal(screen.text(24).slice(0, prompt.length), prompt);
    assertCells(screen.rows[23].slice(0, prompt.length), { fg: cga.lightGrey, bg: cga.magenta }, 'prompt');
    assertCells(screen.rows[23].slice(prompt.length), { bg: cga.blue }, 'rest of row 24');
    const focused = await session.page.evaluate(() =>
      document.activeElement === window.tarveloTest.terminal.textarea);
    assert.ok(focused, 'the screen has the focus on load');

    const picture = await screenshot(session, 'title');
    assert.ok(pixelsOf(picture, cga.blue) > picture.width * picture.height / 2, 'mostly blue');
    assert.ok(pixelsOf(picture, cga.magenta) > 1000, 'the magenta prompt');
    assert.ok(pixelsOf(picture, cga.red) > 20, 'the red title');
    assert.equal(pixelsOf(picture, cga.white), 0, 'nothing white: the cursor is in the grey of the text');
    await session.close();
  });

  test('a click gives the screen the focus back', async () => {
    const session = await openPage();
    await session.page.click('#crisis');
    await session.page.click('#screen');
    await session.answer('');
    const screen = await session.screen();
    assertRow(screen, 2, ' For YES <ENTER> (1) ......For NO <ENTER> (0)');
    await session.close();
  });

  test("the whole screen fits a phone's width when asked for, also after the window narrows", async () => {
    const fits = (session) => session.page.evaluate(() =>
      document.getElementById('screen').getBoundingClientRect().right <= window.innerWidth &&
      document.documentElement.scrollWidth <= window.innerWidth);
    const phone = await PageSession.open(suite.browser, suite.server.url + '#console',
      { width: 390, height: 844 });
    assert.ok(await fits(phone), 'at load');
    assertRow(await phone.screen(), 2, '                           DEPRESSION TEST');
    await phone.close();
    const session = await openPage();
    await session.page.setViewport({ width: 390, height: 844 });
    await session.page.waitForFunction(() =>
      document.getElementById('screen').getBoundingClientRect().right <= window.innerWidth, { timeout: 2000 });
    assert.ok(await fits(session), 'after narrowing');
    await session.close();
  });

  test('the question screen: the heading in grey on brown, the prompts one below the other', async () => {
    const session = await openPage();
    await startQuestions(session);
    let screen = await session.screen();
    assertCells(screen.find(2, ' For YES <ENTER> (1) ......For NO <ENTER> (0)'),
      { fg: cga.lightGrey, bg: cga.brown }, 'heading');
    assertCells(screen.rows[2], { bg: cga.blue }, 'row 3');
    assertRow(screen, 4, prompts[0]);
    assertCells(screen.find(4, prompts[0]), { fg: cga.lightGrey, bg: cga.blue }, 'prompt 1');
    await session.answer('0');
    await session.answer('1');
    screen = await session.screen();
    assertRow(screen, 4, prompts[0] + '0');
    assertRow(screen, 5, prompts[1] + '1');
    assertRow(screen, 6, prompts[2]);
    await session.close();
  });

  test('keys typed faster than the screen follows are all taken, in order', async () => {
    const session = await openPage();
    for (const key of ['Enter', '0', 'Enter', '1', 'Enter', '2', 'Enter', '0', 'Enter']) {
      await session.page.keyboard.press(key);
    }
    await session.settle();
    const screen = await session.screen();
    assertRow(screen, 4, prompts[0] + '0');
    assertRow(screen, 5, prompts[1] + '1');
    assertRow(screen, 6, prompts[2] + '2');
    assertRow(screen, 7, prompts[2] + '0');
    assertRow(screen, 8, prompts[3]);
    await session.close();
  });

  test('answers above 1 (2, 1.5) ask the same statement again; a line that is no number is refused', async () => {
    const session = await openPage();
    await startQuestions(session);
    await session.answer('2');
    await session.answer('1.5');
    await session.answer('1');
    let screen = await session.screen();
    assertRow(screen, 4, prompts[0] + '2');
    assertRow(screen, 5, prompts[0] + '1.5');
    assertRow(screen, 6, prompts[0] + '1');
    assertRow(screen, 7, prompts[1]);
    await session.answer('abc');
    screen = await session.screen();
    assertRow(screen, 7, prompts[1] + 'abc');
    assertRow(screen, 8, '');
    assertRow(screen, 9, 'Redo from start');
    assertCells(screen.find(9, 'Redo from start'), { fg: cga.lightGrey, bg: cga.blue }, 'refusal');
    assertRow(screen, 10, prompts[1]);
    await session.close();
  });

  test('editing keys arrive as a terminal sends them: Left, Backspace, Del, and a lone Esc after its wait', async () => {
    const session = await openPage();
    await startQuestions(session);
    await session.type('1234');
    for (const key of ['ArrowLeft', 'ArrowLeft', 'Backspace', 'Delete']) await session.page.keyboard.press(key);
    await session.settle();
    assertRow(await session.screen(), 4, prompts[0] + '14');
    await session.press('Escape');
    await session.page.waitForFunction(
      (prompt) => window.tarveloTest.terminal.buffer.active.getLine(3).translateToString().trimEnd() === prompt.trimEnd(),
      { timeout: 2000 }, prompts[0]);
    await session.type('0');
    await session.settle();
    assertRow(await session.screen(), 4, prompts[0] + '0');
    await session.close();
  });

  const verdictCases = [
    { name: 'not-depressed', answers: '0000000000', text: verdicts.notDepressed, row: 3, column: 1,
      fg: cga.lightGrey, blink: false },
    { name: 'may-suffer', answers: '1101100000', text: verdicts.maySuffer, row: 3, column: 1,
      fg: cga.yellow, blink: false },
    { name: 'serious-statement', answers: '0010000000', text: verdicts.serious, row: 5, column: 5,
      fg: cga.green, blink: true },
  ];
  for (const verdict of verdictCases) {
    test(`the verdict ${verdict.name}: row ${verdict.row} from column ${verdict.column}, its colour, then the closing screen and the end`, async () => {
      const session = await openPage();
      await startQuestions(session);
      for (const answer of verdict.answers) await session.answer(answer);
      let screen = await session.screen();
      const cells = screen.rows[verdict.row - 1].slice(verdict.column - 1, verdict.column - 1 + verdict.text.length);
      assert.equal(cells.map((cell) => cell.char).join(''), verdict.text);
      assertCells(cells, { bg: cga.blue }, 'verdict');
      // What a blank is drawn with does not show: the colour and blink of the letters do.
      assertCells(cells.filter((cell) => cell.char !== ' '), { fg: verdict.fg, blink: verdict.blink }, 'verdict');
      const otherVerdictRow = verdict.row === 3 ? 5 : 3;
      assertRow(screen, otherVerdictRow, '');
      assert.equal(screen.text(7).slice(4, 52), '                 Thank you for taking this test.');
      assertRow(screen, 11, '    persisted for at least two weeks, you may be suffering from depression.');
      assertCells(screen.find(24, 'Press <ENTER> to EXIT.'), { fg: cga.lightGrey, bg: cga.brown }, 'exit prompt');

      const picture = await screenshot(session, verdict.name);
      assert.ok(pixelsOf(picture, verdict.fg) > 20, 'the verdict drawn in its colour');

      await session.answer('');
      screen = await session.screen();
      assert.equal(screen.text(6).slice(4, 52), '                 Thank you for taking this test.', 'scrolled up one row');
      assertCells(screen.rows[23], { char: ' ', bg: cga.brown }, 'row 24 after the exit');
      assertCells(screen.rows[24], { char: ' ', bg: cga.blue }, 'row 25 after the exit');
      const state = await session.state();
      assert.equal(state.running, false);
      assert.equal(state.exitStatus, 0);
      assert.ok(await session.page.$eval('#again', (button) => !button.hidden), 'the button shows');
      await session.close();
    });
  }

  test('blinking text blinks: the verdict shows for half of each cycle and is covered for the other half', async () => {
    const session = await openPage();
    // It would blink for five seconds only (help.test.mjs): here for as long as the test takes.
    await session.page.evaluate(() => {
      document.documentElement.style.setProperty('--blink-time', '3600s');
    });
    await startQuestions(session);
    for (const answer of '0010000000') await session.answer(answer);
    const shotAt = async (phase) => {
      await session.page.evaluate((at) => {
        for (const animation of document.getAnimations()) {
          animation.pause();
          animation.currentTime = at * animation.effect.getTiming().duration;
        }
      }, phase);
      const element = await session.page.$('#screen');
      return decodePng(Buffer.from(await element.screenshot()));
    };
    // Each cover lies exactly over its run of blinking cells: not beside it, not past the
    // screen's cells onto its frame or the page. Gives the covers that do not.
    const coversOffTheirCells = () => session.page.evaluate(() => {
      const { terminal } = window.tarveloTest;
      const cells = document.querySelector('.xterm-screen').getBoundingClientRect();
      const width = cells.width / terminal.cols;
      const height = cells.height / terminal.rows;
      const runs = [];
      for (let y = 0; y < terminal.rows; y += 1) {
        const line = terminal.buffer.active.getLine(y);
        for (let x = 0; x < terminal.cols; x += 1) {
          if (!line.getCell(x).isBlink()) continue;
          const start = x;
          while (x < terminal.cols && line.getCell(x).isBlink()) x += 1;
          runs.push({ left: cells.left + start * width, right: cells.left + x * width,
            top: cells.top + y * height, bottom: cells.top + (y + 1) * height });
        }
      }
      const covers = [...document.querySelectorAll('#blink-layer div')]
        .map((cover) => cover.getBoundingClientRect());
      const near = (a, b) => Math.abs(a - b) < 0.5;
      const off = covers.filter((cover) => !runs.some((run) => near(cover.left, run.left) &&
        near(cover.right, run.right) && near(cover.top, run.top) && near(cover.bottom, run.bottom)));
      return { runs: runs.length, covers: covers.length, off: off.length };
    });
    const shown = await shotAt(0.25);
    const covered = await shotAt(0.75);
    assert.deepEqual(await coversOffTheirCells(), { runs: 1, covers: 1, off: 0 }, 'one cover, over the verdict');
    assert.ok(pixelsOf(shown, cga.green) > 20, 'green text in the first half');
    assert.equal(pixelsOf(covered, cga.green), 0, 'no green in the second half');
    assert.ok(pixelsOf(covered, cga.lightGrey) > 20, 'the steady text stays');
    assert.ok(pixelsOf(covered, cga.blue) > pixelsOf(shown, cga.blue), 'covered in the blue behind it');
    // (A cover of another colour would take a whole cell, about 180 pixels, per letter.)
    assert.ok(pixelsOf(covered, cga.black) - pixelsOf(shown, cga.black) < 100, 'no black over it');
    // A smaller window draws smaller cells: the covers move with them.
    await session.page.setViewport({ width: 700, height: 720 });
    await session.page.waitForFunction(() =>
      document.getElementById('screen').getBoundingClientRect().width < 690, { timeout: 2000 });
    const smaller = await shotAt(0.75);
    assert.ok(smaller.width < shown.width && smaller.height < shown.height, 'the screen got smaller');
    assert.equal(pixelsOf(smaller, cga.green), 0, 'no green in the second half, smaller');
    assert.deepEqual(await coversOffTheirCells(), { runs: 1, covers: 1, off: 0 }, 'smaller');
    assert.ok(pixelsOf(await shotAt(0.25), cga.green) > 20, 'green text in the first half, smaller');
    assert.deepEqual(await session.troubles(), [], 'nothing went wrong in the page');
    // The end keeps the verdict blinking; a fresh run starts on a blank screen without its cover.
    await session.answer('');
    assert.equal((await coversOffTheirCells()).covers, 1);
    const coversOnTheFreshScreen = await session.page.evaluate(() => {
      document.getElementById('again').click();
      return document.querySelectorAll('#blink-layer div').length;
    });
    assert.equal(coversOnTheFreshScreen, 0);
    await session.close();
  });

  test('Ctrl+C: "*Break*" after the typed text, the any-key wait, and only a key after its pause ends the run', async () => {
    const session = await openPage();
    await startQuestions(session);
    await session.type('1\x03');
    const screen = await session.screen();
    assertRow(screen, 4, prompts[0] + '1*Break*');
    assertRow(screen, 5, 'Hit any key to return to system');
    assert.equal((await session.state()).running, true, 'waiting for a key');
    await session.press('x');
    const state = await session.state();
    assert.equal(state.running, false);
    assert.equal(state.exitStatus, 0);
    assertRow(await session.screen(), 5, 'Hit any key to return to system', 'the last frame stays');
    await session.close();
  });

  test('keys typed during the any-key pause are discarded', async () => {
    const session = await openPage();
    await startQuestions(session);
    await session.control('KeyC');
    await session.page.keyboard.press('x');  // during the pause
    await session.settle();
    assert.equal((await session.state()).running, true, 'the wait goes on after the pause');
    await session.press('y');
    assert.equal((await session.state()).running, false);
    assert.deepEqual(session.errors, []);
    await session.close();
  });

  test('"Take the test again" starts a fresh run on a clean screen, with the focus on it', async () => {
    const session = await openPage();
    await session.type('\x03');
    await session.press('x');
    assert.equal((await session.state()).running, false);
    await session.page.click('#again');
    await session.settle();
    const state = await session.state();
    assert.equal(state.runs, 2);
    assert.equal(state.running, true);
    assert.ok(await session.page.$eval('#again', (button) => button.hidden), 'the button hides');
    let screen = await session.screen();
    assertRow(screen, 2, '                           DEPRESSION TEST');
    assert.doesNotMatch(screen.all(), /Break|Hit any key/);
    await session.answer('');
    await session.answer('1');
    screen = await session.screen();
    assertRow(screen, 4, prompts[0] + '1');
    assertRow(screen, 5, prompts[1]);
    await session.close();
  });
});
