// The plain view guides a person through the test: the statement's place above it, the answer
// set apart from its statement, what to type after a refused line, and "Change my last answer",
// which has the program ask the last statement again. On a shared device nothing of a run stays
// once the page is left: a page the browser brings back from its back/forward cache starts afresh.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import {
  answered, finishButton, focusInPage, PageSession, pageSuite, phone, results, statements,
} from './harness.mjs';

const suite = pageSuite();

const openPhone = (fragment = '') => PageSession.open(suite.browser, suite.server.url + fragment, phone);

const tapAnswer = (session, answer) => session.tap(answer === '1' ? 'YES (1)' : 'NO (0)');

// What the form shows besides its buttons: the progress, the hint, the prompt, and whether
// "Change my last answer" is offered.
function formInPage() {
  const shown = (id) => {
    const element = document.getElementById(id);
    return element.hidden ? null : element.textContent;
  };
  return {
    progress: shown('progress'), hint: shown('answer-hint'), prompt: shown('prompt'),
    change: !document.getElementById('change-last').hidden,
  };
}

describe('where the person is', () => {
  test('"Statement N of 10" above each statement, asked again too; nothing at the title or the end', async () => {
    const session = await openPhone();
    const forms = [await session.evaluate(formInPage)];
    await session.tap('Continue');
    forms.push(await session.evaluate(formInPage));
    // 2 asks the same statement again; abc is refused, and the page says what to type.
    await session.openField();
    for (const typed of ['2', 'abc']) {
      await session.page.type('#answer-text', typed);
      await session.page.keyboard.press('Enter');
      await session.settle();
      forms.push(await session.evaluate(formInPage));
    }
    for (const answer of results[0].answers) {
      await tapAnswer(session, answer);
      forms.push(await session.evaluate(formInPage));
    }
    const statement = (index, change, hint = null) =>
      ({ progress: `Statement ${index + 1} of 10`, hint, prompt: statements[index], change });
    assert.deepEqual(forms, [
      { progress: null, hint: null, prompt: 'To begin, push <ENTER>', change: false },
      statement(0, false),
      statement(0, false),
      statement(0, false, 'Answer 1 for YES or 0 for NO.'),
      ...statements.slice(1).map((_, index) => statement(index + 1, true)),
      { progress: null, hint: null, prompt: 'Press <ENTER> to EXIT.', change: true },
    ]);
    await session.close();
  });

  test('the answer stands apart from its statement, in words and on the screen', async () => {
    const session = await openPhone();
    await session.tap('Continue');
    for (const answer of '0001') await tapAnswer(session, answer);
    const line = await session.page.$$eval('#log .line', (lines) => {
      const fourth = lines.find((shown) => shown.textContent.startsWith('4. '));
      const asked = [...fourth.querySelector('.asked').getClientRects()].at(-1);
      const given = fourth.querySelector('.given').getBoundingClientRect();
      // On the statement's last line, or on a line of its own.
      const ownLine = given.top >= asked.bottom - 1;
      return { words: fourth.textContent, apart: ownLine || given.left - asked.right >= 4 };
    });
    assert.deepEqual(line, { words: `${statements[3]} Your answer: 1`, apart: true });
    await session.close();
  });
});

describe('"Change my last answer"', () => {
  // Taps, "change" among them; the verdict they reach and the answers the log shows at the end.
  const cases = [
    { name: 'YES to 1, 2 and 4, 4 changed to NO, YES to 5', taps: [...'1101', 'change', ...'0100000'],
      answers: '1100100000', verdict: results[0].verdict },
    { name: 'the same without the change', taps: [...'1101', ...'100000'],
      answers: '1101100000', verdict: 'You may be suffering from serious depression.' },
    { name: 'YES to 1, 2, 4 and 10, 10 changed to NO at the exit prompt',
      taps: [...'1101000001', 'change', '0'], answers: '1101000000', verdict: results[0].verdict },
    { name: 'changed twice, back to statement 2', taps: [...'110', 'change', 'change', ...'000000000'],
      answers: '1000000000', verdict: results[0].verdict },
  ];
  for (const c of cases) {
    test(c.name, async () => {
      const session = await openPhone();
      await session.tap('Continue');
      for (const tap of c.taps) {
        if (tap !== 'change') {
          await tapAnswer(session, tap);
          continue;
        }
        const before = await session.evaluate(formInPage);
        await session.tap('Change my last answer');
        // The program asks the statement before again, with the focus on it.
        const asked = await session.evaluate(formInPage);
        const number = before.progress ? Number(before.progress.split(' ')[1]) - 1 : 10;
        assert.equal(asked.prompt, statements[number - 1]);
        assert.equal(await session.evaluate(focusInPage),
          `question: Statement ${number} of 10 ${statements[number - 1]}`);
      }
      const log = await session.logLines();
      assert.ok(log.includes(c.verdict), log.join(' | '));
      assert.deepEqual(log.filter((line) => /^\d+\. /.test(line)),
        [...c.answers].map((answer, index) => answered(index, answer)), 'each statement once');
      assert.equal(log.filter((line) => line === 'DEPRESSION TEST').length, 1);
      await session.tap(finishButton);
      assert.equal((await session.state()).exitStatus, 0);
      await session.close();
    });
  }
});

describe('a shared device', () => {
  // Each view left at its serious result, the page restored from the back/forward cache.
  const views = [
    { name: 'the plain view', fragment: '',
      run: async (session) => {
        await session.tap('Continue');
        for (const answer of results[2].answers) await tapAnswer(session, answer);
        // An answer typed at the exit prompt and not sent.
        await session.page.tap('#type-instead');
        await session.page.type('#answer-text', 'my name');
      },
      shown: async (session) => ({ log: (await session.logLines()).join(' | '),
        prompt: await session.prompt() }) },
    { name: 'the console view', fragment: '#console',
      run: async (session) => {
        await session.page.tap('#screen');
        await session.answer('');
        for (const answer of results[2].answers) await session.answer(answer);
      },
      shown: async (session) => ({ log: (await session.screen()).all(), prompt: '' }) },
  ];
  for (const view of views) {
    test(`${view.name}: back after leaving, a fresh run with nothing of the last`, async () => {
      const recordShows = () => {
        window.shows = [];
        addEventListener('pageshow', (event) => window.shows.push(event.persisted));
      };
      const session = await PageSession.open(suite.browser, suite.server.url + view.fragment, phone,
        { inPage: [recordShows] });
      await view.run(session);
      assert.match((await view.shown(session)).log, /very serious statement/);
      await session.page.goto(suite.server.url + 'robots.txt');
      await session.page.goBack();
      await session.settle();
      const restored = await session.evaluate(() => ({
        shows: window.shows, runs: window.tarveloTest.runs,
        results: document.querySelectorAll('.result').length,
      }));
      assert.deepEqual(restored, { shows: [false, true], runs: 2, results: 0 },
        'the same document, back from the cache, with a run of its own');
      const shown = await view.shown(session);
      assert.doesNotMatch(shown.log, /very serious statement|1\. I feel/);
      assert.match(shown.log, /DEPRESSION TEST/);
      if (view.fragment === '') {
        assert.equal(shown.prompt, 'To begin, push <ENTER>');
        assert.equal(await session.page.$eval('#answer-text', (field) => field.value), '',
          'nothing typed before is left in the field');
      }
      await session.close();
    });
  }
});
