// The page before its scripts: with every request but the document's held, the first frame is
// painted, and holds the heading, a line saying that the test is loading, the crisis text with
// its call links, and the view switch named for the view that does not open. The document asks
// for nothing that would hold that frame (the style is inline, every script deferred), and when
// the scripts come the switch keeps its name and its place.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { defaultHelpLines, numberLinks, pageSuite, phone } from './harness.mjs';

const suite = pageSuite();

// In the page: what a person sees of it now.
function shownInPage() {
  const visible = (element) => element.getClientRects().length > 0 &&
    getComputedStyle(element).visibility === 'visible' && getComputedStyle(element).display !== 'none';
  const switchLink = document.getElementById('view-switch');
  const label = getComputedStyle(switchLink, '::after').content;
  const box = switchLink.getBoundingClientRect();
  return {
    painted: performance.getEntriesByType('paint').some((entry) => entry.name === 'first-contentful-paint'),
    heading: visible(document.querySelector('h1')),
    loading: visible(document.getElementById('loading')) &&
      /loading/.test(document.getElementById('loading').textContent),
    crisisLinks: [...document.querySelectorAll('#crisis a')].filter(visible)
      .map((link) => link.getAttribute('href')),
    switchName: switchLink.classList.contains('unnamed') ? label.replace(/^"|"$/g, '')
      : switchLink.textContent,
    switchBox: { left: Math.round(box.left), top: Math.round(box.top) },
    holding: [...document.querySelectorAll('link[rel="stylesheet"], script[src]')]
      .filter((element) => element.tagName === 'LINK' || !element.defer)
      .map((element) => element.outerHTML),
  };
}

describe('the page before its scripts', () => {
  const cases = [
    { name: 'a phone', device: phone, opens: 'plain', switchName: 'Console view' },
    { name: 'a desktop window', device: { width: 1000, height: 720 }, opens: 'console',
      switchName: 'Plain view' },
    { name: 'a desktop window asking for less motion', device: { width: 1000, height: 720 },
      reducedMotion: true, opens: 'plain', switchName: 'Console view' },
  ];
  for (const c of cases) {
    test(`${c.name}: the help and the switch named for the other view in the first frame, the same when the scripts come`, async () => {
      const page = await suite.browser.newPage();
      if (c.device.viewport) await page.emulate(c.device);
      else await page.setViewport(c.device);
      if (c.reducedMotion) {
        await page.emulateMediaFeatures([{ name: 'prefers-reduced-motion', value: 'reduce' }]);
      }
      await page.setRequestInterception(true);
      const held = [];
      page.on('request', (request) => {
        if (new URL(request.url()).pathname === '/') request.continue();
        else held.push(request);
      });
      // The document counts as parsed only once its deferred scripts have run.
      const loaded = page.goto(suite.server.url);
      await page.waitForFunction(() => document.getElementById('loading') &&
        performance.getEntriesByType('paint').length > 0, { timeout: 5000 });
      const before = await page.evaluate(shownInPage);
      assert.deepEqual(held.map((request) => new URL(request.url()).pathname)
        .filter((name) => name.endsWith('.js')).sort(),
      [...(c.opens === 'console' ? ['/xterm.js'] : []), '/page.js', '/tarvelo.js'].sort(),
      'every script asked for at once');
      assert.deepEqual(before.holding, [], 'nothing that holds the first frame');
      assert.ok(before.painted && before.heading && before.loading, JSON.stringify(before));
      assert.deepEqual(before.crisisLinks, numberLinks(defaultHelpLines[0]));
      assert.equal(before.switchName, c.switchName);

      page.removeAllListeners('request');
      page.on('request', (request) => request.continue());
      for (const request of held) await request.continue();
      await loaded;
      await page.waitForFunction(() => !document.getElementById('view-switch').hidden,
        { timeout: 10000 });
      const after = await page.evaluate(shownInPage);
      assert.equal(after.switchName, c.switchName);
      assert.deepEqual(after.switchBox, before.switchBox, 'the switch stays where it was');
      assert.equal(after.loading, false, 'the test has loaded');
      await page.close();
    });
  }
});
