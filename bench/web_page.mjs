// The web page's figures, in headless Chromium with the page served from 127.0.0.1: the bytes of
// the page folder, the time from navigation to the title screen in xterm.js's buffer, and the
// time from a key event to its echo in that buffer. Then the plain view on a phone: the bytes of
// the files it loads, the bytes sent before the first statement is shown, the time to the title
// text, and Lighthouse's scores, largest paint and layout shift with its mobile settings
// (simulated slow 4G and a slower processor, in the same Chromium). Prints rows in the format of
// bench/run's table; exit status 2 when a goal is missed.
//   node bench/web_page.mjs        (after scripts/build-web)
import fs from 'node:fs';
import path from 'node:path';

import lighthouse from 'lighthouse';

import { launchBrowser, pageDir, PageSession, phone, servePage } from '../tests/web/harness.mjs';

const loads = 15;
const keys = 120;
const lighthouseRuns = 3;

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

function folderBytes(dir) {
  return fs.readdirSync(dir, { withFileTypes: true }).reduce((total, entry) => {
    const file = path.join(dir, entry.name);
    return total + (entry.isDirectory() ? folderBytes(file) : fs.statSync(file).size);
  }, 0);
}

const browser = await launchBrowser();
const server = await servePage();
const figures = [];
try {
  const weight = folderBytes(pageDir);
  const widget = fs.statSync(path.join(pageDir, 'xterm.js')).size;
  figures.push({ name: 'Web page weight (all files of the page folder)', measured: weight,
    unit: 'B', reference: widget, referenceName: 'B xterm.js', goal: 1_000_000 });

  const titleTimes = [];
  for (let i = 0; i < loads; i += 1) {
    const session = await PageSession.open(browser, server.url);
    titleTimes.push(await session.page.evaluate(() => window.tarveloTest.firstFrameAt));
    await session.close();
  }
  figures.push({ name: 'Web page load to title screen, median', measured: median(titleTimes),
    unit: 'ms', goal: 500 });

  const session = await PageSession.open(browser, server.url);
  await session.answer('');
  await session.page.evaluate(() => {
    window.keyDownAt = null;
    document.addEventListener('keydown', (event) => { window.keyDownAt = event.timeStamp; }, true);
  });
  const echoTimes = [];
  for (let i = 0; i < keys; i += 1) {
    await session.press('a');
    echoTimes.push(await session.page.evaluate(() => window.tarveloTest.lastFrameAt - window.keyDownAt));
  }
  if (echoTimes.some((time) => !(time > 0))) throw new Error('a key without its own frame');
  const typed = (await session.screen()).text(4);
  if (!typed.includes('a'.repeat(40))) throw new Error(`the keys did not echo: ${typed}`);
  await session.close();
  figures.push({ name: 'Web page key event to echo in the buffer, median', measured: median(echoTimes),
    unit: 'ms', goal: 16, note: `max ${Math.max(...echoTimes).toFixed(1)} ms` });

  figures.push(...await plainViewFigures());
} finally {
  await browser.close();
  await server.close();
}

// In the page, before its scripts: when the title's text first stands in the plain view's log.
function watchForTitle() {
  new MutationObserver((changes, observer) => {
    const log = document.getElementById('log');
    if (log && /DEPRESSION TEST/.test(log.textContent)) {
      window.titleShownAt = performance.now();
      observer.disconnect();
    }
  }).observe(document, { childList: true, subtree: true, characterData: true });
}

// A phone that opens the plain view with nothing cached: a fresh browser context and a fresh
// server for each load, so the server's count is that load's alone.
async function openPlainOnPhone() {
  const context = await browser.createBrowserContext();
  const ownServer = await servePage();
  const session = await PageSession.open(context, `${ownServer.url}#plain`, phone, { inPage: [watchForTitle] });
  return {
    session, server: ownServer,
    close: async () => {
      await context.close();
      await ownServer.close();
    },
  };
}

async function plainViewFigures() {
  const rows = [];
  const titleTimes = [];
  for (let i = 0; i < loads; i += 1) {
    const load = await openPlainOnPhone();
    titleTimes.push(await load.session.page.evaluate(() => window.titleShownAt));
    if (i === 0) {
      const paths = load.server.requests.map((url) => new URL(url, load.server.url).pathname);
      const files = [...new Set(paths)];
      const size = files.reduce((total, name) =>
        total + fs.statSync(path.join(pageDir, name === '/' ? 'index.html' : name)).size, 0);
      rows.push({ name: 'Plain view page (the files it loads)', measured: size, unit: 'B',
        goal: 300_000, note: files.join(' ') });
      await load.session.tap('Continue');
      if (!(await load.session.prompt()).startsWith('1. ')) throw new Error('no first statement');
      rows.push({ name: 'Plain view bytes sent before statement 1',
        measured: load.server.bytesSent(), unit: 'B', goal: 300_000, note: 'headers included, uncompressed' });
    }
    await load.close();
  }
  if (titleTimes.some((time) => !(time > 0))) throw new Error('the title never showed');
  rows.push({ name: 'Plain view load to title text, median', measured: median(titleTimes),
    unit: 'ms', goal: 500 });
  return [...rows, ...await lighthouseFigures()];
}

// Lighthouse's default settings are its mobile ones; each figure is the median of the runs.
async function lighthouseFigures() {
  const port = Number(new URL(browser.wsEndpoint()).port);
  const reports = [];
  for (let i = 0; i < lighthouseRuns; i += 1) {
    const { lhr } = await lighthouse(`${server.url}#plain`,
      { port, output: 'json', logLevel: 'error' });
    if (lhr.runtimeError) throw new Error(`Lighthouse: ${lhr.runtimeError.message}`);
    reports.push(lhr);
  }
  const score = (id) => median(reports.map((lhr) => Math.round(lhr.categories[id].score * 100)));
  const value = (id) => median(reports.map((lhr) => lhr.audits[id].numericValue));
  // What keeps a category from its full score, as Lighthouse names it.
  const failing = (id) => [...new Set(reports.flatMap((lhr) => lhr.categories[id].auditRefs
    .filter((ref) => ref.weight > 0 && ![null, 1].includes(lhr.audits[ref.id].score))
    .map((ref) => ref.id)))].join(' ');
  const categories = [['performance', 'performance', 95], ['accessibility', 'accessibility', 100],
    ['best-practices', 'best practices', 100], ['seo', 'SEO', 100]];
  return [
    ...categories.map(([id, name, goal]) => ({ name: `Plain view Lighthouse ${name}, mobile`,
      measured: score(id), unit: '', goal, atLeast: true, note: failing(id) })),
    { name: 'Plain view largest paint, Lighthouse mobile',
      measured: value('largest-contentful-paint'), unit: 'ms', goal: 1500 },
    { name: 'Plain view layout shift, Lighthouse mobile',
      measured: value('cumulative-layout-shift'), unit: '', goal: 0 },
  ];
}

const number = (value) => (Number.isInteger(value) ? String(value) : value < 10 ? value.toFixed(3) : value.toFixed(1));
let missed = false;
for (const figure of figures) {
  const met = figure.atLeast ? figure.measured >= figure.goal : figure.measured <= figure.goal;
  missed ||= !met;
  const against = figure.reference ? `${number(figure.reference)} ${figure.referenceName}` : '-';
  const ratio = figure.reference ? number(figure.measured / figure.reference) : '-';
  // The columns of bench/run's table.
  console.log(`${figure.name.padEnd(46)} ${`${number(figure.measured)} ${figure.unit}`.trimEnd().padStart(14)}  ` +
    `${against.padEnd(26)} ${ratio.padStart(8)}  ` +
    `${`${figure.atLeast ? '>=' : '<='} ${number(figure.goal)} ${figure.unit}`.trimEnd().padEnd(12)} ` +
    `${met ? 'met' : 'MISSED'}${figure.note ? `  ${figure.note}` : ''}`);
}
process.exit(missed ? 2 : 0);
