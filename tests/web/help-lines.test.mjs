// Another file of help lines put into a built page with scripts/help-lines, as a clinic would:
// its lines, and none of the default's, in every place the page shows help: the crisis text,
// the text without JavaScript, the message without WebAssembly, the panel's template and the
// plain view's alert at the serious verdict.
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import zlib from 'node:zlib';

import {
  defaultHelpLines, helpLinesScript, launchBrowser, numberLinks, pageDir, PageSession, servePage,
} from './harness.mjs';

// Made-up lines: numbers of the fictional 555 range, the reserved .example domain.
const clinicLines = [
  { region: 'Testland', inRegion: 'in Testland', name: 'Example Clinic Line', call: '+99 555 0142',
    text: '555 0199', web: 'https://clinic.example', source: 'https://clinic.example/contact' },
  { region: 'Nearby Isles', name: 'Example Night Line', call: '0 555-0123',
    source: 'https://night.example/help' },
];
const expectedLinks = { 'Example Clinic Line': ['tel:+995550142', 'sms:5550199'],
  'Example Night Line': ['tel:05550123'] };
const defaults = {
  texts: [...new Set(defaultHelpLines.flatMap((line) => [line.name, line.region]))],
  links: [...new Set(defaultHelpLines.flatMap((line) => [...numberLinks(line), line.web]
    .filter(Boolean)))],
};

// In the page: the text and the link addresses of an element, or of a template's content.
function helpIn(selector) {
  const element = document.querySelector(selector);
  const root = element.content ?? element;
  return { text: root.textContent, links: [...root.querySelectorAll('a')].map((link) => link.getAttribute('href')) };
}

const primary = clinicLines.slice(0, 1);
const others = clinicLines.slice(1);
const places = [
  { name: 'the crisis text', selector: '#crisis', lines: primary },
  { name: 'the text without JavaScript', selector: 'noscript', lines: others, javaScript: false },
  { name: 'the message without WebAssembly', selector: '#no-wasm', lines: clinicLines,
    setUp: () => { delete window.WebAssembly; } },
  { name: 'the panel\'s template', selector: '#help-panel', lines: clinicLines },
  { name: 'the plain view\'s alert at the serious verdict', selector: '[role="alert"]',
    lines: clinicLines, fragment: '#plain', answers: ['', ...'0010000000'] },
];

describe('another file of help lines put into the page', () => {
  let folder, server, browser;
  before(async () => {
    folder = fs.mkdtempSync(path.join(os.tmpdir(), 'tarvelo-help-lines-'));
    fs.cpSync(pageDir, folder, { recursive: true });
    const lines = path.join(folder, 'clinic-lines.json');
    fs.writeFileSync(lines, JSON.stringify(clinicLines));
    execFileSync(helpLinesScript, [folder, lines]);
    fs.rmSync(lines);
    server = await servePage(folder);
    browser = await launchBrowser();
  });
  after(async () => {
    await browser?.close();
    await server?.close();
    if (folder) fs.rmSync(folder, { recursive: true, force: true });
  });

  test('the page\'s file names none of the default lines', () => {
    const html = fs.readFileSync(path.join(folder, 'index.html'), 'utf8');
    for (const text of [...defaults.texts, ...defaults.links]) {
      assert.ok(!html.includes(text.replace(/&/g, '&amp;')) && !html.includes(text), text);
    }
  });

  test('the page\'s compressed copies, which a server may send in its place, say the same', () => {
    const html = fs.readFileSync(path.join(folder, 'index.html'));
    assert.ok(zlib.gunzipSync(fs.readFileSync(path.join(folder, 'index.html.gz'))).equals(html));
    assert.ok(zlib.brotliDecompressSync(fs.readFileSync(path.join(folder, 'index.html.br'))).equals(html));
  });

  // The help a place shows, reached as a person reaches it.
  async function helpShown(place) {
    if (place.answers) {
      const session = await PageSession.open(browser, server.url + place.fragment);
      await session.openField();
      for (const answer of place.answers) {
        await session.page.$eval('#answer-text', (field, text) => { field.value = text; }, answer);
        await session.click('::-p-aria(Send)');
      }
      const help = await session.page.evaluate(helpIn, place.selector);
      await session.close();
      return help;
    }
    const page = await browser.newPage();
    await page.setViewport({ width: 390, height: 844 });
    if (place.javaScript === false) await page.setJavaScriptEnabled(false);
    if (place.setUp) await page.evaluateOnNewDocument(place.setUp);
    await page.goto(server.url);
    if (place.setUp) await page.waitForSelector(place.selector, { visible: true, timeout: 5000 });
    const help = await page.evaluate(helpIn, place.selector);
    await page.close();
    return help;
  }

  for (const place of places) {
    test(place.name, async () => {
      const help = await helpShown(place);
      for (const line of place.lines) {
        assert.ok(help.text.includes(line.name), `${line.name} in ${help.text}`);
        for (const link of expectedLinks[line.name]) assert.ok(help.links.includes(link), link);
      }
      for (const text of defaults.texts) assert.ok(!help.text.includes(text), `no ${text}`);
      for (const link of defaults.links) assert.ok(!help.links.includes(link), `no ${link}`);
    });
  }
});

// A file the script cannot render as help is refused with the fault named, the page untouched.
describe('a file of help lines with a fault', () => {
  const line = clinicLines[0];
  const cases = [
    { name: 'no line at all', lines: [], fault: /not an array of at least one line/ },
    { name: 'a primary line with no number to call', lines: [{ ...line, call: undefined }],
      fault: /line 1: the primary line needs a number to call/ },
    { name: 'a number in words', lines: [{ ...line, text: 'TALK' }],
      fault: /line 1: text is not a phone number: "TALK"/ },
    { name: 'no source', lines: [line, { ...clinicLines[1], source: undefined }],
      fault: /line 2: no source/ },
    { name: 'an address that is not https', lines: [{ ...line, web: 'http://clinic.example' }],
      fault: /line 1: web is not an https address/ },
  ];
  for (const c of cases) {
    test(c.name, () => {
      const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'tarvelo-help-lines-'));
      const page = path.join(folder, 'index.html');
      fs.copyFileSync(path.join(pageDir, 'index.html'), page);
      const file = path.join(folder, 'lines.json');
      fs.writeFileSync(file, JSON.stringify(c.lines));
      const run = spawnSync(helpLinesScript, [folder, file], { encoding: 'utf8' });
      const untouched = fs.readFileSync(page, 'utf8') === fs.readFileSync(path.join(pageDir, 'index.html'), 'utf8');
      fs.rmSync(folder, { recursive: true, force: true });
      assert.equal(run.status, 1);
      assert.match(run.stderr, c.fault);
      assert.ok(untouched, 'the page as it was');
    });
  }
});
