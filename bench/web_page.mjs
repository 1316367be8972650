// The web page's figures, in headless Chromium with the page served from 127.0.0.1: the bytes of
// the page folder, the time from navigation to the title screen in xterm.js's buffer, and the
// time from a key event to its echo in that buffer. Then the plain view on a phone: the bytes of
// the files it loads, the bytes sent before the first statement is shown, the time to the title
// text, and Lighthouse's scores, largest paint and layout shift with its mobile settings
// (simulated slow 4G and a slower processor, in the same Chromium). Then a slow phone for real
// (the emulated phone, its processor slowed 4 x, DevTools' slow 4G network and no cache) on a
// server that compresses as common ones do: in each view the time to the crisis text painted and
// to the first statement answerable, the bytes loaded before that statement (the files' own
// sizes, and as sent with gzip), and Lighthouse's mobile performance and largest paint. Prints
// rows in the format of bench/run's table; exit status 2 when a goal is missed.
//   node bench/web_page.mjs        (after scripts/build-web)
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

import lighthouse from 'lighthouse';

import {
  launchBrowser, pageDir, PageSession, phone, recordTroubles, servePage, settledInPage, watchThePage,
} from '../tests/web/harness.mjs';

const loads = 15;
const keys = 120;
const lighthouseRuns = 3;
const slowLoads = 5;

// DevTools' "Slow 4G", which is Lighthouse's mobile network with DevTools' factors: 562.5 ms a
// request, 1.47 Mbit/s down, 675 kbit/s up (in bytes a second).
const slow4g = { latency: 562.5, download: (1474.56 * 1024) / 8, upload: (675 * 1024) / 8 };
const slowProcessor = 4;

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

// The page files a server was asked for, and their own sizes added up.
function filesAsked(pageServer) {
  const files = [...new Set(pageServer.requests.map((url) => new URL(url, pageServer.url).pathname))];
  const bytes = files.reduce((total, name) =>
    total + fs.statSync(path.join(pageDir, name === '/' ? 'index.html' : name)).size, 0);
  return { files, bytes };
}

// The page's own files, without the compressed copies that a server may send in their place.
function folderBytes(dir) {
  return fs.readdirSync(dir, { withFileTypes: true }).reduce((total, entry) => {
    const file = path.join(dir, entry.name);
    if (entry.isDirectory()) return total + folderBytes(file);
    return total + (/\.(gz|br)$/.test(entry.name) ? 0 : fs.statSync(file).size);
  }, 0);
}

const browser = await launchBrowser();
const server = await servePage();
const figures = [];
try {
  const weight = folderBytes(pageDir);
  const widget = fs.statSync(path.join(pageDir, 'xterm.js')).size;
  figures.push({ name: 'Web page weight (the files of the page folder)', measured: weight,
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
  figures.push(...await slowPhoneFigures());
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
      const { files, bytes } = filesAsked(load.server);
      rows.push({ name: 'Plain view page (the files it loads)', measured: bytes, unit: 'B',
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

// Lighthouse's default settings are its mobile ones.
async function lighthouseReports(url) {
  const port = Number(new URL(browser.wsEndpoint()).port);
  const reports = [];
  for (let i = 0; i < lighthouseRuns; i += 1) {
    const { lhr } = await lighthouse(url, { port, output: 'json', logLevel: 'error' });
    if (lhr.runtimeError) throw new Error(`Lighthouse: ${lhr.runtimeError.message}`);
    reports.push(lhr);
  }
  return reports;
}

// Each figure is the median of the runs.
async function lighthouseFigures() {
  const reports = await lighthouseReports(`${server.url}#plain`);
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

// In the page, before its scripts: when the crisis text is painted (Element Timing, asked for as
// its paragraph is parsed, before its first paint) and when the plain view offers the answers to
// the first statement.
function watchTheLoad() {
  window.loadTimes = { crisisPainted: null, statementAnswerable: null };
  new PerformanceObserver((list) => {
    const painted = list.getEntries().find((entry) => entry.identifier === 'crisis');
    if (painted) window.loadTimes.crisisPainted ??= painted.renderTime || painted.loadTime;
  }).observe({ type: 'element', buffered: true });
  new MutationObserver(() => {
    const crisis = document.getElementById('crisis');
    if (crisis && !crisis.hasAttribute('elementtiming')) crisis.setAttribute('elementtiming', 'crisis');
    const prompt = document.getElementById('prompt');
    const form = document.getElementById('answer-form');
    if (prompt && /^1\. /.test(prompt.textContent) && !form.hidden) {
      window.loadTimes.statementAnswerable ??= performance.now();
    }
  }).observe(document, { childList: true, subtree: true, characterData: true, attributes: true });
}

// One load of a view on the slow phone, from a fresh context and its own compressing server, to
// the first statement: the times in the page's own clock (from navigation), the files asked for
// and the bytes the server sent, headers included.
async function slowPhoneLoad(view) {
  const context = await browser.createBrowserContext();
  const ownServer = await servePage(undefined, { gzip: true });
  try {
    const page = await context.newPage();
    await page.emulate(phone);
    await page.emulateCPUThrottling(slowProcessor);
    await page.emulateNetworkConditions(slow4g);
    await page.setCacheEnabled(false);
    for (const setUp of [watchThePage, recordTroubles, watchTheLoad]) await page.evaluateOnNewDocument(setUp);
    const session = new PageSession(page);
    await page.goto(`${ownServer.url}#${view}`, { timeout: 60000 });
    await page.waitForFunction(settledInPage, { timeout: 60000, polling: 5 });
    let answerable;
    if (view === 'plain') {
      await session.tap('Continue');
      if (!(await session.prompt()).startsWith('1. ')) throw new Error('no first statement');
      answerable = await page.evaluate(() => window.loadTimes.statementAnswerable);
    } else {
      await session.press('Enter');
      if (!(await session.screen()).rowOf('1. I feel downhearted')) throw new Error('no first statement');
      answerable = await page.evaluate(() => window.tarveloTest.lastFrameAt);
    }
    const troubles = await session.troubles();
    if (troubles.length) throw new Error(`troubles in the ${view} view: ${troubles.join('; ')}`);
    const { files, bytes } = filesAsked(ownServer);
    return {
      crisisPainted: await page.evaluate(() => window.loadTimes.crisisPainted),
      answerable, files, fileBytes: bytes, sent: ownServer.bytesSent(),
    };
  } finally {
    await context.close();
    await ownServer.close();
  }
}

// The slow phone's figures, with the goals of a page that helps at once on a weak connection. The
// console view's bytes may exceed the plain view's by xterm.js and its styles alone.
async function slowPhoneFigures() {
  const widget = ['xterm.js', 'xterm.css'].map((name) => fs.readFileSync(path.join(pageDir, name)));
  const goals = {
    plain: { crisis: 1000, answerable: 2000, sent: 50_000, files: 160_000, score: 100, paint: 1200 },
    console: { crisis: 1000, answerable: 3500,
      sent: 50_000 + widget.reduce((total, bytes) => total + zlib.gzipSync(bytes).length, 0),
      files: 160_000 + widget.reduce((total, bytes) => total + bytes.length, 0), score: 100, paint: 1500 },
  };
  const rows = [];
  const gzipServer = await servePage(undefined, { gzip: true });
  try {
    for (const view of ['plain', 'console']) {
      const name = `${view[0].toUpperCase()}${view.slice(1)}`;
      const measured = [];
      for (let i = 0; i < slowLoads; i += 1) measured.push(await slowPhoneLoad(view));
      const times = (key) => measured.map((load) => load[key]);
      if (times('crisisPainted').some((time) => !(time > 0))) throw new Error('the crisis text was never painted');
      const spread = (key) => `median of ${slowLoads}, max ${Math.max(...times(key)).toFixed(1)} ms`;
      const goal = goals[view];
      rows.push(
        { name: `${name}, slow phone: crisis text painted`, measured: median(times('crisisPainted')),
          unit: 'ms', goal: goal.crisis, note: spread('crisisPainted') },
        { name: `${name}, slow phone: statement 1 answerable`, measured: median(times('answerable')),
          unit: 'ms', goal: goal.answerable, note: spread('answerable') },
        { name: `${name}, slow phone: sent to statement 1`, measured: measured[0].sent, unit: 'B',
          goal: goal.sent, note: 'gzip, headers included' },
        { name: `${name}, slow phone: files to statement 1`, measured: measured[0].fileBytes, unit: 'B',
          goal: goal.files, note: measured[0].files.join(' ') });
      const reports = await lighthouseReports(`${gzipServer.url}#${view}`);
      rows.push(
        { name: `${name} view Lighthouse performance, gzip`,
          measured: median(reports.map((lhr) => Math.round(lhr.categories.performance.score * 100))),
          unit: '', goal: goal.score, atLeast: true },
        { name: `${name} view largest paint, Lighthouse, gzip`,
          measured: median(reports.map((lhr) => lhr.audits['largest-contentful-paint'].numericValue)),
          unit: 'ms', goal: goal.paint });
    }
  } finally {
    await gzipServer.close();
  }
  return rows;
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
