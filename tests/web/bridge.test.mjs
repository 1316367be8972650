// The program tells the page where it is, in both views: each statement as it is asked (again
// after an answer greater than 1) and the verdict it shows, named by PageBridge as the program's
// own values (bridge.js is written from them at build time).
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { PageSession, pageSuite, results } from './harness.mjs';

const suite = pageSuite();

// Sends one line as typed into the view: keys on the console's screen, the plain view's field.
const views = {
  console: (session, line) => session.answer(line),
  plain: async (session, line) => {
    await session.openField();
    await session.page.$eval('#answer-text', (field, text) => { field.value = text; }, line);
    await session.click('::-p-aria(Send)');
  },
};

describe('the program tells the page where it is', () => {
  for (const [view, send] of Object.entries(views)) {
    for (const result of results) {
      test(`the ${view} view, ${result.name}`, async () => {
        const session = await PageSession.open(suite.browser, `${suite.server.url}#${view}`);
        const places = () => session.page.evaluate(() => window.tarveloTest.placesReported);
        await send(session, '');
        assert.deepEqual(await places(), ['statement 1 of 10']);
        await send(session, '2');  // asked again
        for (const answer of result.answers) await send(session, answer);
        const verdict = await session.page.evaluate((name) => PageBridge.verdict[name],
          result.bridgeName);
        assert.equal(typeof verdict, 'number');
        assert.deepEqual(await places(), ['statement 1 of 10',
          ...Array.from({ length: 10 }, (_, k) => `statement ${k + 1} of 10`),
          `verdict ${verdict}`]);
        await send(session, '');
        assert.equal((await session.state()).running, false, 'the run ended');
        assert.deepEqual(await session.troubles(), []);
        await session.close();
      });
    }
  }
});
