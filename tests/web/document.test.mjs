// The page as a document: it opens at its top at 200 % zoom, every text grows with the browser's
// font size, and a light scheme where the browser asks for one (the contrast the web asks for,
// the focus visible). On paper,
// the result for a doctor: black on white, the statements with their answers, the verdict, the
// help and the date, and nothing to press or type.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { describe, test } from 'node:test';

import { PageSession, pageSuite, phone, screenshotsDir } from './harness.mjs';

const suite = pageSuite();

async function tapThrough(session, answers) {
  await session.tap('Continue');
  for (const answer of answers) await session.tap(answer === '1' ? 'YES (1)' : 'NO (0)');
}

// In the page: every shown element that holds text of its own, with its colour, the colour
// behind it (the first ancestor's that is not transparent), its font size and its contrast.
function textsInPage() {
  const rgb = (colour) => colour.match(/[\d.]+/g).map(Number);
  const luminance = (colour) => {
    const [r, g, b] = rgb(colour).slice(0, 3).map((value) => {
      const c = value / 255;
      return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  const behind = (element) => {
    for (let at = element; at; at = at.parentElement) {
      const colour = getComputedStyle(at).backgroundColor;
      if (rgb(colour)[3] !== 0) return colour;
    }
    return 'rgb(255, 255, 255)';
  };
  const contrast = (a, b) => {
    const [light, dark] = [luminance(a), luminance(b)].sort((x, y) => y - x);
    return (light + 0.05) / (dark + 0.05);
  };
  window.contrastOf = contrast;
  window.colourBehind = behind;
  const found = [];
  const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const element = node.parentElement;
    if (!node.textContent.trim() || element.closest('#screen, noscript, script')) continue;
    if (!element.getClientRects().length || getComputedStyle(element).visibility === 'hidden') continue;
    const style = getComputedStyle(element);
    const background = behind(element);
    found.push({ text: node.textContent.trim().slice(0, 40), id: element.id, tag: element.tagName,
      colour: style.color, background, size: parseFloat(style.fontSize),
      contrast: contrast(style.color, background) });
  }
  return found;
}

describe('the page as a document', () => {
  // 200 % zoom of a laptop's and a desktop's windows: half as many CSS px, each two device px.
  for (const viewport of [{ width: 683, height: 384 }, { width: 640, height: 400 }, { width: 960, height: 540 }]) {
    test(`at 200 % zoom (${viewport.width} x ${viewport.height} CSS px) it opens at its top`, async () => {
      const session = await PageSession.open(suite.browser, suite.server.url,
        { ...viewport, deviceScaleFactor: 2 });
      const top = await session.page.evaluate(() => ({
        scrolled: scrollY, heading: document.querySelector('h1').getBoundingClientRect().top >= 0,
      }));
      assert.deepEqual(top, { scrolled: 0, heading: true });
      await session.close();
    });
  }

  test('a 32 px default font doubles every text of the page', async () => {
    const session = await PageSession.open(suite.browser, suite.server.url, phone);
    await tapThrough(session, '0010000000');
    const sizes = async () => new Map((await session.page.evaluate(textsInPage))
      .map((text) => [text.text, text.size]));
    const before = await sizes();
    const cdp = await session.page.createCDPSession();
    await cdp.send('Page.setFontSizes', { fontSizes: { standard: 32, fixed: 26 } });
    const after = await sizes();
    assert.ok(before.size > 20, 'the log, the verdict, its help, the prompt and the crisis text');
    const unscaled = [...before].filter(([text, size]) => Math.abs(after.get(text) - 2 * size) > 0.5);
    assert.deepEqual(unscaled, []);
    assert.equal(after.get(await session.page.$eval('#crisis', (p) => p.textContent.trim().slice(0, 40))), 32);
    await session.close();
  });

  // Each scheme the browser may ask for (headless browsers ask for the light one unless told).
  for (const scheme of [{ name: 'light', body: 'rgb(255, 255, 255)' }, { name: 'dark', body: 'rgb(28, 28, 28)' }]) {
    test(`the ${scheme.name} scheme: the contrast the web asks for, the focus visible`, async () => {
      const session = await PageSession.open(suite.browser, suite.server.url, phone);
      await session.page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: scheme.name }]);
      await tapThrough(session, '0010000000');
      assert.equal(await session.page.evaluate(() => getComputedStyle(document.body).backgroundColor),
        scheme.body);
      const texts = await session.page.evaluate(textsInPage);
      assert.deepEqual(texts.filter((text) => text.contrast < 4.5), []);
      // The focus ring against what is behind the focused control.
      await session.page.keyboard.press('Tab');
      const ring = await session.page.evaluate(() => {
        const focused = document.activeElement;
        const style = getComputedStyle(focused);
        return { width: parseFloat(style.outlineWidth), style: style.outlineStyle,
          contrast: window.contrastOf(style.outlineColor, window.colourBehind(focused.parentElement)) };
      });
      assert.ok(ring.width >= 2 && ring.style !== 'none' && ring.contrast >= 3, JSON.stringify(ring));
      await session.close();
    });
  }

  test('printed: black on white, the run, its verdict, the help and the date, nothing to press', async () => {
    // A4 at 96 dpi, tapped.
    const sheet = { width: 794, height: 1123, hasTouch: true };
    const session = await PageSession.open(suite.browser, `${suite.server.url}#plain`, sheet);
    await tapThrough(session, '0010000000');
    const button = await session.page.$eval('#print-result', (element) =>
      ({ text: element.textContent, shown: element.getClientRects().length > 0 }));
    assert.deepEqual(button, { text: 'Print or save as PDF', shown: true });
    await session.page.emulateMediaType('print');
    const texts = await session.page.evaluate(textsInPage);
    const notBlackOnWhite = texts.filter((text) =>
      text.colour !== 'rgb(0, 0, 0)' || text.background !== 'rgb(255, 255, 255)');
    assert.deepEqual(notBlackOnWhite, []);
    const printed = await session.page.evaluate(() => {
      const visible = (element) => element.getClientRects().length > 0;
      return {
        controls: [...document.querySelectorAll('button, input, label, #view-switch, #screen')]
          .filter(visible).map((element) => element.outerHTML.slice(0, 60)),
        statements: [...document.querySelectorAll('#log .line')].filter(visible)
          .filter((line) => /^\d+\. .*[01]$/.test(line.textContent)).length,
        verdict: visible(document.querySelector('.result .verdict')),
        help: ['.help-call', '.help-text', '.help-elsewhere']
          .every((selector) => visible(document.querySelector(`.result ${selector}`))),
        date: visible(document.getElementById('print-date')) &&
          document.getElementById('print-date').textContent,
      };
    });
    const { date, ...rest } = printed;
    assert.deepEqual(rest, { controls: [], statements: 10, verdict: true, help: true });
    const today = new Date();
    assert.match(date || '', new RegExp(`\\b${today.getDate()}\\b.*\\b${today.getFullYear()}\\b`), 'the date');
    fs.mkdirSync(screenshotsDir, { recursive: true });
    await session.page.screenshot({ path: path.join(screenshotsDir, 'print.png'), fullPage: true });
    await session.close();
  });
});
