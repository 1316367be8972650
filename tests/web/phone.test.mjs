// The page on a phone (390 x 844, touch, a mobile user agent). It opens in the plain view: the
// program's lines are the log and the line it waits on labels the answer form; every result is
// reached by taps alone, and by text as a virtual keyboard sends it; the field takes any line
// with the program's own answers; the serious verdict is an alert with its help, and the
// phone numbers are links that call them. The console view, asked for, takes the same text from
// a virtual keyboard with the screen-reader switch off and on.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import {
  answered, assertHelpInSight, defaultHelpLines, finishButton, keepScreenshot, numberLinks,
  PageSession, pageSuite, phone, resultPlaceInPage, results, statements, viewStateInPage,
} from './harness.mjs';

const suite = pageSuite();

const openPhone = () => PageSession.open(suite.browser, suite.server.url, phone);

// How a run ends, whatever way the answers were given.
async function assertResult(session, result) {
  const log = await session.logLines();
  assert.ok(log.includes(result.verdict), `the verdict in the log: ${log.join(' | ')}`);
  const lines = log.filter((line) => /^\d+\. /.test(line));
  assert.deepEqual(lines, [...result.answers].map((answer, index) => answered(index, answer)));
  assert.equal(await session.prompt(), 'Press <ENTER> to EXIT.');
}

describe('plain view on a phone', () => {
  test('opens in the plain view: the title in the log, its prompt labelling a Continue button', async () => {
    const session = await openPhone();
    const shown = await session.page.evaluate(() => ({
      plain: !document.getElementById('plain-view').hidden,
      console: !document.getElementById('console-view').hidden,
      switchName: document.getElementById('view-switch').textContent,
    }));
    assert.deepEqual(shown, { plain: true, console: false, switchName: 'Console view' });
    const log = await session.logLines();
    assert.equal(log[0], 'DEPRESSION TEST');
    assert.ok(log.includes('Answer (1)YES or (0)NO for each question.'));
    assert.ok(!log.includes(''), 'no blank line');
    assert.equal(await session.prompt(), 'To begin, push <ENTER>');
    const buttons = await session.page.$$eval('.choice', (all) =>
      all.filter((button) => !button.hidden).map((button) => button.textContent));
    assert.deepEqual(buttons, ['Continue']);
    await session.close();
  });

  for (const result of results) {
    test(`taps alone reach "${result.name}", then the end and a fresh run`, async () => {
      const session = await openPhone();
      const titleLog = await session.logLines();
      await session.tap('Continue');
      assert.equal(await session.prompt(), statements[0]);
      for (const name of ['YES (1)', 'NO (0)']) {
        const size = await (await session.page.$(`::-p-aria(${name})`)).boundingBox();
        assert.ok(size.width >= 48 && size.height >= 48, `${name}: ${size.width} x ${size.height}`);
      }
      for (const [index, answer] of [...result.answers].entries()) {
        if (index === 2 && result === results[0]) {
          // The README's picture of the plain view on a phone.
          keepScreenshot('plain-view-phone', await session.page.screenshot());
        }
        const inSight = await session.page.$eval('#answer-form', (form) => {
          const place = form.getBoundingClientRect();
          const lines = document.querySelectorAll('#log .line');
          const last = lines[lines.length - 1].getBoundingClientRect();
          return { form: place.top >= 0 && place.bottom <= innerHeight + 1, lastLine: last.top >= 0 };
        });
        assert.deepEqual(inSight, { form: true, lastLine: true },
          'the question and its buttons in sight without scrolling, the line before them too');
        await session.tap(answer === '1' ? 'YES (1)' : 'NO (0)');
      }
      await assertResult(session, result);
      // Every statement's text is at least 16 CSS px.
      const smallest = await session.page.$$eval('#log .line, #prompt', (lines) =>
        Math.min(...lines.map((line) => parseFloat(getComputedStyle(line).fontSize))));
      assert.ok(smallest >= 16, `text of ${smallest} px`);
      await session.tap(finishButton);
      assert.equal((await session.state()).exitStatus, 0);
      assert.equal((await session.logLines()).at(-1), 'Press <ENTER> to EXIT.');
      const shownButtons = await session.page.$$eval('#plain-view button', (buttons) =>
        buttons.filter((button) => button.getBoundingClientRect().height > 0)
          .map((button) => button.textContent));
      assert.deepEqual(shownButtons, ['Print or save as PDF', 'Take the test again'],
        'nothing left to answer');
      await session.tap('Take the test again');
      assert.equal(await session.prompt(), 'To begin, push <ENTER>');
      assert.deepEqual(await session.logLines(), titleLog, 'a fresh log');
      await session.close();
    });
  }

  test('on a small phone the question, its buttons and the line before them stay in sight, then the verdict and its call link', async () => {
    const small = { ...phone, viewport: { ...phone.viewport, width: 320, height: 568 } };
    const session = await PageSession.open(suite.browser, suite.server.url, small);
    await session.tap('Continue');
    // Up to the last statement: the result then takes the place in sight.
    const answers = [...results[1].answers];
    for (const answer of answers.slice(0, -1)) {
      await session.tap(answer === '1' ? 'YES (1)' : 'NO (0)');
      const place = await session.page.evaluate(() => {
        const form = document.getElementById('answer-form').getBoundingClientRect();
        const lines = document.querySelectorAll('#log .line');
        const last = lines[lines.length - 1].getBoundingClientRect();
        return { form: form.top >= 0 && form.bottom <= innerHeight + 1, lastLine: last.top >= 0 };
      });
      assert.deepEqual(place, { form: true, lastLine: true });
    }
    await session.tap(answers.at(-1) === '1' ? 'YES (1)' : 'NO (0)');
    assertHelpInSight(await session.evaluate(resultPlaceInPage), 'at 320 x 568');
    assert.ok(await session.page.evaluate(() => scrollY > 0), 'the log has grown past the screen');
    await session.close();
  });

  for (const result of results) {
    test(`a virtual keyboard's text and Enter reach "${result.name}"`, async () => {
      const session = await openPhone();
      await session.openField();
      await session.virtualKeyboardLine('');
      assert.equal(await session.prompt(), statements[0]);
      for (const answer of result.answers) await session.virtualKeyboardLine(answer);
      await assertResult(session, result);
      await session.close();
    });
  }

  test('the field takes any line: 2 and 1.5 ask again, abc is refused, an empty line is NO', async () => {
    const session = await openPhone();
    await session.tap('Continue');
    await session.openField();
    const send = async (line) => {
      await session.page.tap('#answer-text');
      await session.virtualKeyboardLine(line);
    };
    await send('2');
    assert.equal(await session.prompt(), statements[0], 'the same statement again');
    await send('1.5');
    assert.equal(await session.prompt(), statements[0]);
    await send('abc');
    assert.equal(await session.prompt(), statements[0]);
    await send('');
    assert.equal(await session.prompt(), statements[1]);
    const field = await session.page.$eval('#answer-text', (input) => ({
      label: input.labels[0].textContent, enterkeyhint: input.enterKeyHint,
      autocomplete: input.autocomplete, autocorrect: input.getAttribute('autocorrect'),
    }));
    assert.deepEqual(field, { label: 'Your answer', enterkeyhint: 'send', autocomplete: 'off',
      autocorrect: 'off' });
    const log = await session.logLines();
    assert.deepEqual(log.slice(log.indexOf(answered(0, '2'))), [
      answered(0, '2'), answered(0, '1.5'), answered(0, 'abc'), 'Redo from start', statements[0],
    ]);
    // The Send button sends the field too.
    await session.page.type('#answer-text', '1');
    await session.page.tap('::-p-aria(Send)');
    await session.settle();
    assert.equal(await session.prompt(), statements[2]);
    await session.close();
  });

  test('each way a keyboard ends a line in the field sends it, up to its first line break', async () => {
    const session = await openPhone();
    await session.tap('Continue');
    const cases = [
      { inputType: 'insertLineBreak', typed: '1', data: null, answer: '1' },
      { inputType: 'insertParagraph', typed: '0', data: null, answer: '0' },
      { inputType: 'insertText', typed: '', data: '1\r\n', answer: '1' },
      { inputType: 'insertText', typed: '0', data: '\n1', answer: '0' },
    ];
    for (const [index, c] of cases.entries()) {
      const before = await session.page.evaluate(viewStateInPage);
      const dropped = await session.page.evaluate(({ inputType, typed, data }) => {
        const field = document.getElementById('answer-text');
        field.value = typed;
        const event = new InputEvent('beforeinput', { inputType, data, cancelable: true, bubbles: true });
        return !field.dispatchEvent(event);
      }, c);
      assert.ok(dropped, `${c.inputType}: the line break is not put into the field`);
      await session.page.waitForFunction(`(${viewStateInPage})() !== ${JSON.stringify(before)}`,
        { timeout: 10000 });
      await session.settle();
      assert.equal((await session.logLines()).at(-1), answered(index, c.answer), c.inputType);
      assert.equal(await session.page.$eval('#answer-text', (field) => field.value), '');
    }
    await session.close();
  });

  test('the serious verdict and its help are one alert, the phone numbers links, nothing blinks', async () => {
    const session = await openPhone();
    await session.tap('Continue');
    for (const answer of '0010000000') await session.tap(answer === '1' ? 'YES (1)' : 'NO (0)');
    const alerts = await session.page.$$eval('[role="alert"]', (elements) => elements
      .filter((element) => element.getBoundingClientRect().height > 0).map((element) => ({
        first: element.firstElementChild.textContent,
        panel: Boolean(element.querySelector('.help-panel .help-call[href^="tel:"]')),
      })));
    assert.deepEqual(alerts, [{ first: results[2].verdict, panel: true }]);
    const alert = await session.page.$eval('[role="alert"]', (element) => ({
      text: element.textContent,
      links: [...element.querySelectorAll('a')].map((link) => link.getAttribute('href')),
    }));
    for (const line of defaultHelpLines) assert.ok(alert.text.includes(line.name), line.name);
    assert.match(alert.text, /Elsewhere, call your local emergency number or a local crisis line\./,
      'the way to help where no line is listed');
    const helpNumbers = [...new Set(defaultHelpLines.flatMap(numberLinks))].sort();
    assert.deepEqual([...new Set(alert.links.filter((href) => /^(tel|sms):/.test(href)))].sort(),
      helpNumbers);
    const everywhere = await session.page.$$eval('a[href^="tel:"], a[href^="sms:"]', (links) =>
      [...new Set(links.map((link) => link.getAttribute('href')))].sort());
    assert.deepEqual(everywhere, helpNumbers);
    const programHelp = await session.page.$$eval('#log .line a', (links) =>
      links.map((link) => `${link.parentElement.textContent} -> ${link.getAttribute('href')}`));
    assert.ok(programHelp.includes('Or call 1-800-273-8255. -> tel:18002738255'), programHelp);
    assert.deepEqual(await session.page.evaluate(() => document.getAnimations().length), 0);
    await session.close();
  });

  test('no other verdict is an alert; the lines the program writes in a colour stand out', async () => {
    const session = await openPhone();
    await session.tap('Continue');
    for (const answer of '1101001000') await session.tap(answer === '1' ? 'YES (1)' : 'NO (0)');
    assert.equal(await session.page.$('[role="alert"]:not([hidden])'), null);
    // The red heading and the yellow verdict; every other line is in the plain grey.
    const bold = await session.page.$$eval('#log .line', (lines) => lines
      .filter((line) => Number(getComputedStyle(line).fontWeight) >= 700)
      .map((line) => line.textContent));
    assert.deepEqual(bold, ['DEPRESSION TEST', 'You may be suffering from serious depression.']);
    await session.close();
  });
});

describe('console view on a phone', () => {
  // The console asked for on a phone, the screen-reader switch tapped on or left off, and a tap
  // on the screen giving it the focus.
  async function openConsole(screenReader) {
    const session = await PageSession.open(suite.browser, `${suite.server.url}#console`, phone);
    if (screenReader) await session.page.tap('#screen-reader');
    await session.page.tap('#screen');
    await session.page.waitForFunction(() =>
      document.activeElement === window.tarveloTest.terminal.textarea);
    return session;
  }

  // "ab" taken as the first statement's answer, and refused.
  async function assertAbRefused(session) {
    const screen = await session.screen();
    assert.equal(screen.text(4).trimEnd(), answered(0, 'ab'));
    assert.equal(screen.text(6).trimEnd(), 'Redo from start');
  }

  for (const screenReader of [false, true]) {
    test(`composed text is taken once, screen reader mode ${screenReader ? 'on' : 'off'}`, async () => {
      const session = await openConsole(screenReader);
      await session.virtualKeyboardLine('');
      await session.composeText('ab');
      await session.virtualKeyboardLine('');
      await assertAbRefused(session);
      await session.close();
    });

    test(`text inserted with no key event is taken, also after a key that typed nothing, screen reader mode ${screenReader ? 'on' : 'off'}`, async () => {
      const session = await openConsole(screenReader);
      await session.insertedText('\n');
      assert.equal((await session.screen()).text(4).trimEnd(), answered(0, '').trimEnd());
      await session.page.keyboard.press('Shift');
      await session.insertedText('ab');
      await session.insertedText('\n');
      await assertAbRefused(session);
      await session.close();
    });

    for (const result of results) {
      test(`a virtual keyboard's text reaches "${result.name}", screen reader mode ${screenReader ? 'on' : 'off'}`, async () => {
        const session = await openConsole(screenReader);
        const field = await session.page.evaluate(() => {
          const { textarea } = window.tarveloTest.terminal;
          return { inputmode: textarea.inputMode, enterkeyhint: textarea.enterKeyHint };
        });
        assert.deepEqual(field, { inputmode: 'text', enterkeyhint: 'enter' });
        await session.virtualKeyboardLine('');
        for (const answer of result.answers.slice(0, 9)) await session.virtualKeyboardLine(answer);
        let screen = await session.screen();
        [...result.answers.slice(0, 9)].forEach((answer, index) =>
          assert.equal(screen.text(4 + index).trimEnd(), answered(index, answer).trimEnd()));
        await session.virtualKeyboardLine(result.answers[9]);
        screen = await session.screen();
        assert.ok(screen.all().includes(result.verdict), screen.all());
        await session.virtualKeyboardLine('');
        assert.deepEqual(await session.state(), { runs: 1, running: false, exitStatus: 0 });
        await session.close();
      });
    }
  }
});
