// The web page's figures, in headless Chromium with the page served from 127.0.0.1: the bytes of
// the page folder, the time from navigation to the title screen in xterm.js's buffer, and the
// time from a key event to its echo in that buffer. Prints rows in the format of bench/run's
// table; exit status 2 when a goal is missed.
//   node bench/web_page.mjs        (after scripts/build-web)
import fs from 'node:fs';
import path from 'node:path';

import { launchBrowser, pageDir, PageSession, servePage } from '../tests/web/harness.mjs';

const loads = 15;
const keys = 120;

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
} finally {
  await browser.close();
  await server.close();
}

const number = (value) => (Number.isInteger(value) ? String(value) : value < 10 ? value.toFixed(3) : value.toFixed(1));
let missed = false;
for (const figure of figures) {
  const met = figure.measured <= figure.goal;
  missed ||= !met;
  const against = figure.reference ? `${number(figure.reference)} ${figure.referenceName}` : '-';
  const ratio = figure.reference ? number(figure.measured / figure.reference) : '-';
  // The columns of bench/run's table.
  console.log(`${figure.name.padEnd(46)} ${`${number(figure.measured)} ${figure.unit}`.padStart(14)}  ` +
    `${against.padEnd(26)} ${ratio.padStart(8)}  ${`<= ${number(figure.goal)} ${figure.unit}`.padEnd(12)} ` +
    `${met ? 'met' : 'MISSED'}${figure.note ? `  ${figure.note}` : ''}`);
}
process.exit(missed ? 2 : 0);
