// The web page as a person uses it: Debian's Chromium (or Firefox ESR, through WebDriver BiDi),
// headless, driven by puppeteer-core, with keys typed as keyboard events and the screen read back
// from xterm.js's buffer cell by cell. The page is served from 127.0.0.1 by a small static
// server, or opened as a file. WebKit is driven from webkit.mjs with the same page-side parts.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { createRequire } from 'node:module';
import { after, before } from 'node:test';
import { fileURLToPath, pathToFileURL } from 'node:url';
import zlib from 'node:zlib';

import puppeteer from 'puppeteer-core';

const repository = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const pageDir = path.resolve(process.env.TARVELO_PAGE_DIR ?? path.join(repository, 'build-web/page'));
export const transcriptsDir = path.join(repository, 'tests/transcripts');
// The page's modules as the build gathers them before it bundles them into page.js (beside the
// page folder): the tests read the modules the build writes from the program's values there.
export const moduleDir = path.join(pageDir, '../page-modules');
export const { PageBridge } = await import(pathToFileURL(path.join(moduleDir, 'bridge.js')).href);
// Where the tests keep the README's screenshots: build-web/screenshots/ by default;
// TARVELO_SCREENSHOTS=docs refreshes the kept ones.
export const screenshotsDir = path.resolve(process.env.TARVELO_SCREENSHOTS ??
  path.join(pageDir, '../screenshots'));

// The renderer of the help lines (scripts/help-lines), and the lines the page is built with.
export const helpLinesScript = path.join(repository, 'scripts/help-lines');
export const helpLines = createRequire(import.meta.url)(helpLinesScript);
export const defaultHelpLines = helpLines.readLines(path.join(repository, 'web/help-lines.json'));
// The links that call or text a line's numbers: tel: and sms: with the digits (and a leading +).
export function numberLinks(line) {
  const digits = (number) => number.replace(/^\s*(\+?).*$/, '$1') + number.replace(/\D/g, '');
  return [line.call && `tel:${digits(line.call)}`, line.text && `sms:${digits(line.text)}`,
    line.alsoCall && `tel:${digits(line.alsoCall.number)}`].filter(Boolean);
}

// The colours a person sees, as the PC's text screen shows them.
export const cga = {
  black: '#000000', blue: '#0000aa', green: '#00aa00', cyan: '#00aaaa', red: '#aa0000',
  magenta: '#aa00aa', brown: '#aa5500', lightGrey: '#aaaaaa', darkGrey: '#555555',
  lightBlue: '#5555ff', lightGreen: '#55ff55', lightCyan: '#55ffff', lightRed: '#ff5555',
  lightMagenta: '#ff55ff', yellow: '#ffff55', white: '#ffffff',
};

// The ten statements as the program asks them, read from a recorded session (the program's own
// text, recorded again by tests/transcripts/compare --record): each prompt as written, with the
// blank the first three end in, and the statement without it.
export const prompts = fs.readFileSync(path.join(transcriptsDir, 'not_depressed.out'), 'latin1')
  .split(/\r?\n/).filter((line) => /^\d+\. /.test(line)).map((line) => line.replace(/0$/, ''));
assert.equal(prompts.length, 10, 'the ten statements of not_depressed.out');
export const statements = prompts.map((prompt) => prompt.trimEnd());

// A statement's line once answered, as the program writes it: its prompt and the answer.
export const answered = (index, answer) => prompts[index] + answer;

// The plain view's button for the exit prompt's Enter.
export const finishButton = 'Finish (the result stays on this page)';

// The answers to the ten statements that reach each of the three results, its name in
// PageBridge.verdict and its verdict.
export const results = [
  { name: 'not depressed', answers: '1000001000', bridgeName: 'notDepressed',
    verdict: 'You do not seem to be suffering from serious depression.' },
  { name: 'may suffer', answers: '1101001000', bridgeName: 'maySuffer',
    verdict: 'You may be suffering from serious depression.' },
  { name: 'serious statement', answers: '0010000000', bridgeName: 'seriousStatement',
    verdict: 'You have made a very serious statement and should seek immediate help!' },
];

function commandPath(name) {
  return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
}

// Chromium draws text with the six fonts of Debian's fonts-dejavu-core alone (the test command
// installs it), DejaVu Sans for every family but monospace, unhinted, in grey antialiasing:
// whatever other fonts and font settings a machine has, the same page gives the same pixels, so
// that the screenshots in docs/ are taken again unchanged. The fonts and their configuration are
// put into the browser's profile.
const kPinnedFontFolder = '/usr/share/fonts/truetype/dejavu';
const kPinnedFonts = ['DejaVuSans.ttf', 'DejaVuSans-Bold.ttf', 'DejaVuSansMono.ttf',
  'DejaVuSansMono-Bold.ttf', 'DejaVuSerif.ttf', 'DejaVuSerif-Bold.ttf'];
function pinnedFontConfig(profile) {
  const fonts = path.join(profile, 'fonts');
  fs.mkdirSync(fonts, { recursive: true });
  for (const font of kPinnedFonts) fs.symlinkSync(path.join(kPinnedFontFolder, font), path.join(fonts, font));
  const file = path.join(profile, 'fonts.conf');
  fs.writeFileSync(file, `<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <dir>${fonts}</dir>
  <cachedir>${path.join(profile, 'font-cache')}</cachedir>
  <match target="pattern">
    <test name="family"><string>monospace</string></test>
    <edit name="family" mode="prepend" binding="strong"><string>DejaVu Sans Mono</string></edit>
  </match>
  <match target="pattern">
    <edit name="family" mode="append_last" binding="strong"><string>DejaVu Sans</string></edit>
  </match>
  <match target="font">
    <edit name="antialias" mode="assign"><bool>true</bool></edit>
    <edit name="hinting" mode="assign"><bool>false</bool></edit>
    <edit name="hintstyle" mode="assign"><const>hintnone</const></edit>
    <edit name="rgba" mode="assign"><const>none</const></edit>
    <edit name="lcdfilter" mode="assign"><const>lcdnone</const></edit>
  </match>
</fontconfig>
`);
  return file;
}

const engines = {
  chromium: (profile) => {
    const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      '--hide-scrollbars', '--mute-audio', '--font-render-hinting=none', '--disable-lcd-text',
      '--force-color-profile=srgb'];
    // Chromium refuses to start as root with its sandbox; nobody else loses it.
    if (process.getuid?.() === 0) args.push('--no-sandbox');
    const executablePath = process.env.TARVELO_CHROMIUM ?? process.env.CHROME_PATH ??
      commandPath('chromium');
    return { executablePath, headless: false, args,
      env: { ...process.env, FONTCONFIG_FILE: pinnedFontConfig(profile) } };
  },
  // puppeteer-core speaks WebDriver BiDi to Firefox, which Firefox ESR has built in.
  firefox: () => ({
    browser: 'firefox', executablePath: process.env.TARVELO_FIREFOX ?? commandPath('firefox-esr'),
    headless: true,
  }),
};

export async function launchBrowser(engine = 'chromium') {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), `tarvelo-${engine}-`));
  const browser = await puppeteer.launch({ ...engines[engine](profile), userDataDir: profile });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}

const contentTypes = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css',
  '.png': 'image/png', '.txt': 'text/plain; charset=utf-8', '.wasm': 'application/wasm',
};

const probeName = 'test-probe.js';

// What a common web server compresses as it sends it, when the browser takes gzip: text, and
// the WebAssembly.
const compressedTypes = new Set(['.html', '.js', '.css', '.txt', '.wasm']);

// Serves the page folder on 127.0.0.1 only; `requests` lists the paths asked for. With `probe`,
// index.html first loads what PageSession adds to a new document (watchThePage, recordTroubles),
// for a browser driver that cannot add a script itself. With `gzip`, the server compresses as a
// common one does (zlib's default level), whatever copies the folder holds.
export async function servePage(dir = pageDir, { probe = false, gzip = false } = {}) {
  const requests = [];
  const server = http.createServer((request, response) => {
    requests.push(request.url);
    const name = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    if (probe && name === `/${probeName}`) {
      response.writeHead(200, { 'Content-Type': contentTypes['.js'] })
        .end(`(${watchThePage})();\n(${recordTroubles})();\n`);
      return;
    }
    const file = path.join(dir, name === '/' ? 'index.html' : name);
    if (!file.startsWith(dir + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    let body = fs.readFileSync(file);
    if (probe && name === '/') {
      body = body.toString().replace('<head>', `<head><script src="${probeName}"></script>`);
    }
    const headers = { 'Content-Type': contentTypes[path.extname(file)] ?? 'application/octet-stream' };
    if (gzip && compressedTypes.has(path.extname(file)) &&
        /\bgzip\b/.test(request.headers['accept-encoding'] ?? '')) {
      body = zlib.gzipSync(body);
      Object.assign(headers, { 'Content-Encoding': 'gzip', Vary: 'Accept-Encoding' });
    }
    response.writeHead(200, headers);
    response.end(body);
  });
  const connections = [];
  server.on('connection', (socket) => connections.push(socket));
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    requests,
    // Every byte sent so far, headers included: what the browser was sent over the wire.
    bytesSent: () => connections.reduce((total, socket) => total + socket.bytesWritten, 0),
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}

// One browser and one page server for all the tests of a file: started before the first test,
// closed after the last. The fields are set once the first test runs.
export function pageSuite() {
  const suite = { browser: undefined, server: undefined };
  before(async () => {
    suite.browser = await launchBrowser();
    suite.server = await servePage();
  });
  after(async () => {
    await suite.browser?.close();
    await suite.server?.close();
  });
  return suite;
}

// Runs in the page before its own scripts: keeps what a browser's console would show as an
// error (an uncaught exception, a rejected promise nobody handled, a file that did not load, a
// request the page's policy refused, a console.error call) in window.pageTroubles, and the
// policy's refusals also in window.policyViolations.
export function recordTroubles() {
  window.pageTroubles = [];
  window.policyViolations = [];
  document.addEventListener('securitypolicyviolation', (event) => {
    const violation = `${event.violatedDirective} ${event.blockedURI}`;
    window.policyViolations.push(violation);
    window.pageTroubles.push(`refused by the policy: ${violation}`);
  });
  window.addEventListener('error', (event) => {
    window.pageTroubles.push(event instanceof ErrorEvent ? `uncaught: ${event.message}`
      : `not loaded: ${event.target.src ?? event.target.href}`);
  }, true);
  window.addEventListener('unhandledrejection', (event) => {
    window.pageTroubles.push(`rejected promise: ${event.reason?.name ?? event.reason}`);
  });
  const consoleError = console.error.bind(console);
  console.error = (...parts) => {
    window.pageTroubles.push(`console.error: ${parts.join(' ')}`);
    consoleError(...parts);
  };
}

// In the page: the program waits (or its run has ended) with all it wrote on the page: the shown
// view is no longer busy.
export function settledInPage() {
  const view = document.getElementById('plain-view').hidden
    ? document.getElementById('screen') : document.getElementById('plain-view');
  return view.getAttribute('aria-busy') === 'false';
}

// In the page: the 25 rows of 80 cells, each its character, foreground and background as RGB,
// and blink.
export function readScreenInPage() {
  const { terminal } = window.tarveloTest;
  const theme = terminal.options.theme;
  const names = ['black', 'red', 'green', 'yellow', 'blue', 'magenta', 'cyan', 'white',
    'brightBlack', 'brightRed', 'brightGreen', 'brightYellow', 'brightBlue', 'brightMagenta',
    'brightCyan', 'brightWhite'];
  const colour = (palette, rgb, value, fallback) => {
    if (palette) return theme[names[value]].toLowerCase();
    if (rgb) return '#' + value.toString(16).padStart(6, '0');
    return fallback.toLowerCase();
  };
  const buffer = terminal.buffer.active;
  const out = [];
  for (let y = 0; y < terminal.rows; y += 1) {
    const line = buffer.getLine(buffer.viewportY + y);
    const cells = [];
    for (let x = 0; x < terminal.cols; x += 1) {
      const cell = line.getCell(x);
      cells.push({
        char: cell.getChars() || ' ',
        fg: colour(cell.isFgPalette(), cell.isFgRGB(), cell.getFgColor(), theme.foreground),
        bg: colour(cell.isBgPalette(), cell.isBgRGB(), cell.getBgColor(), theme.background),
        blink: cell.isBlink() !== 0,
      });
    }
    out.push(cells);
  }
  return out;
}

// In the page: the plain view's log, its lines in order as the program wrote them (without the
// words the page adds, such as "Your answer:" before an answer).
export function logLinesInPage() {
  return [...document.querySelectorAll('#log .line')].map((line) => {
    const copy = line.cloneNode(true);
    for (const words of copy.querySelectorAll('.page-words')) words.remove();
    return copy.textContent;
  });
}

// In the page: the line the program waits on, the question of the plain view's answer form.
export function promptInPage() {
  const form = document.getElementById('answer-form');
  return form.hidden ? '' : document.getElementById('prompt').textContent;
}

// In the page: where the focus is, as a screen reader starts to read there: the plain view's
// question (its progress and prompt), its result (the verdict), the document, or another element
// by its text.
export function focusInPage() {
  const element = document.activeElement;
  if (!element || element === document.body) return 'the document';
  const text = (shown) => shown.innerText.replace(/\s+/g, ' ').trim();
  if (element.id === 'question') return `question: ${text(element)}`;
  if (element.classList.contains('result')) return `result: ${text(element.querySelector('.verdict'))}`;
  return `${element.tagName}: ${text(element)}`;
}

// In the page: what a tap on the plain view changes (the view shown, its log, the line asked
// for). A browser may fire a tap's click after its driver has reported the tap done, so a tap
// waits for a change before it waits for the program.
export function viewStateInPage() {
  const plain = document.getElementById('plain-view');
  const form = document.getElementById('answer-form');
  const label = form.hidden ? null : document.getElementById('question');
  return JSON.stringify([plain.hidden, document.getElementById('log').textContent, label?.textContent]);
}

// In the page: where the result's verdict (its first line) and its help's call and text links
// stand, how wide the room they fill is, and whether the block is an alert. Null before a result.
export function resultPlaceInPage() {
  const block = document.querySelector('.result');
  if (!block) return null;
  const box = (rect) => rect && { top: rect.top, bottom: rect.bottom, width: rect.width, height: rect.height };
  const verdict = block.querySelector('.verdict');
  const range = document.createRange();
  if (verdict) range.selectNodeContents(verdict);
  const call = block.querySelector('.help-call');
  const room = call.parentElement;
  const style = getComputedStyle(room);
  return {
    viewport: innerHeight,
    firstLine: verdict ? box(range.getClientRects()[0]) : null,
    call: box(call.getBoundingClientRect()),
    text: box(block.querySelector('.help-text').getBoundingClientRect()),
    room: room.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight),
    links: [...block.querySelectorAll('.help-call, .help-text')].map((link) => link.getAttribute('href')),
    alert: block.getAttribute('role') === 'alert',
    inConsole: Boolean(block.closest('#console-help')),
  };
}

// The verdict's first line and the call link inside the viewport; both links as wide as the
// panel and at least 44 x 44 px. `place` is what resultPlaceInPage gives.
export function assertHelpInSight(place, what) {
  assert.ok(place, `${what}: a result with its help`);
  const inSight = (box) => box.top >= 0 && box.bottom <= place.viewport;
  if (place.firstLine) assert.ok(inSight(place.firstLine), `${what}: the verdict's first line ${JSON.stringify(place)}`);
  assert.ok(inSight(place.call), `${what}: the call link ${JSON.stringify(place)}`);
  for (const link of [place.call, place.text]) {
    assert.ok(link.width >= 44 && link.height >= 44, `${what}: ${link.width} x ${link.height}`);
    assert.ok(link.width >= place.room - 1, `${what}: ${link.width} of ${place.room} px wide`);
  }
}

export const fileUrl = () => pathToFileURL(path.join(pageDir, 'index.html')).href;

// A phone as Chromium emulates it: 390 x 844 CSS px, touch, a mobile user agent.
export const phone = {
  viewport: { width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true },
  userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) ' +
    'Chrome/130.0.0.0 Mobile Safari/537.36',
};

// What the tests watch of a run, set up in the page before its scripts: the xterm.js terminal
// the page makes (through the global that xterm.js defines), when its frames are parsed, and the
// runs of the program with their exit (through the factory tarvelo.js defines). Nothing of it is
// in the page as shipped.
export function watchThePage() {
  const watched = { terminal: null, runs: 0, running: false, exitStatus: null, bytesBeyondRoom: 0,
    keyWaits: 0, firstFrameAt: null, lastFrameAt: null, placesReported: [] };
  window.tarveloTest = watched;
  const wrapOnce = (name, wrap) => {
    let value;
    Object.defineProperty(window, name, {
      configurable: true,
      get: () => value,
      set: (given) => { value = wrap(given); },
    });
  };
  wrapOnce('Terminal', (Terminal) => class extends Terminal {
    constructor(...options) {
      super(...options);
      watched.terminal = this;
    }

    write(data, parsed) {
      super.write(data, () => {
        watched.lastFrameAt = performance.now();
        watched.firstFrameAt ??= watched.lastFrameAt;
        parsed?.();
      });
    }
  });
  wrapOnce('createTarvelo', (create) => (options) => {
    watched.runs += 1;
    watched.running = true;
    watched.exitStatus = null;
    watched.placesReported = [];
    const { onExit, onAbort } = options;
    // Where the program said it is, as "statement 3 of 10" and "verdict 2".
    const { statementAsked, verdictShown } = options.page;
    options.page.statementAsked = (number, count) => {
      watched.placesReported.push(`statement ${number} of ${count}`);
      statementAsked(number, count);
    };
    options.page.verdictShown = (verdict) => {
      watched.placesReported.push(`verdict ${verdict}`);
      verdictShown(verdict);
    };
    // As the module reports a run that traps.
    watched.abortRun = (reason) => onAbort(reason);
    // Bytes handed to the program beyond the room it gave for them.
    const takeKeys = options.page.takeKeys;
    options.page.takeKeys = (capacity) => {
      const bytes = takeKeys(capacity);
      watched.bytesBeyondRoom += Math.max(0, bytes.length - capacity);
      return bytes;
    };
    // The program's waits for keys: each one holds the program until keys come (or its time).
    const waitForKeys = options.page.waitForKeys;
    options.page.waitForKeys = (milliseconds) => {
      watched.keyWaits += 1;
      return waitForKeys(milliseconds);
    };
    return create({
      ...options,
      onExit: (status) => {
        watched.running = false;
        watched.exitStatus = status;
        onExit(status);
      },
      onAbort: (reason) => {
        watched.running = false;
        onAbort(reason);
      },
    });
  });
}

// One open page: typing, waiting until the program waits for a key, reading the screen.
// `device` is a viewport, or `phone` above.
export class PageSession {
  // With `reducedMotion` the page asks for prefers-reduced-motion: reduce; `inPage` are more
  // functions to run in the page before its scripts.
  static async open(browser, url, device = { width: 1000, height: 720 }, { reducedMotion, inPage = [] } = {}) {
    const page = await browser.newPage();
    if (device.viewport) await page.emulate(device);
    else await page.setViewport(device);
    if (reducedMotion) await page.emulateMediaFeatures([{ name: 'prefers-reduced-motion', value: 'reduce' }]);
    const session = new PageSession(page);
    await page.evaluateOnNewDocument(watchThePage);
    await page.evaluateOnNewDocument(recordTroubles);
    for (const setUp of inPage) await page.evaluateOnNewDocument(setUp);
    await page.goto(url);
    await session.settle();
    session.loaded = true;
    return session;
  }

  constructor(page) {
    this.page = page;
    this.requests = [];         // every request the browser made, in order
    this.requestsAfterLoad = [];
    this.errors = [];
    this.loaded = false;
    page.on('request', (request) => {
      this.requests.push(request.url());
      if (this.loaded) this.requestsAfterLoad.push(request.url());
    });
    page.on('pageerror', (error) => this.errors.push(error.message));
    page.on('console', (message) => {
      if (message.type() === 'error') this.errors.push(message.text());
    });
  }

  // Until the program waits (or its run has ended) with all it wrote on the page: the shown
  // view is no longer busy.
  async settle() {
    await this.page.waitForFunction(settledInPage, { timeout: 10000, polling: 5 });
  }

  // Types text key by key; CR, LF and CR LF are Enter, 0x03 is Ctrl+C. Settles after each Enter
  // and break, as a person waits for the next prompt.
  async type(text) {
    for (let i = 0; i < text.length; i += 1) {
      const character = text[i];
      if (character === '\r' || character === '\n') {
        if (character === '\r' && text[i + 1] === '\n') i += 1;
        await this.page.keyboard.press('Enter');
        await this.settle();
      } else if (character === '\x03') {
        await this.control('KeyC');
        await this.settle();
      } else {
        await this.page.keyboard.type(character);
      }
    }
  }

  async answer(line) {
    await this.type(line + '\r');
  }

  async press(key) {
    await this.page.keyboard.press(key);
    await this.settle();
  }

  async control(code) {
    await this.page.keyboard.down('Control');
    await this.page.keyboard.press(code);
    await this.page.keyboard.up('Control');
  }

  async click(selector) {
    await this.page.click(selector);
    await this.settle();
  }

  state() {
    return this.page.evaluate(() => {
      const { runs, running, exitStatus } = window.tarveloTest;
      return { runs, running, exitStatus };
    });
  }

  // The 25 rows of 80 cells: character, foreground and background as RGB, and blink.
  async screen() {
    const rows = await this.page.evaluate(readScreenInPage);
    return new Screen(rows);
  }

  // Everything the console showed as an error, and what the page itself caught of it.
  async troubles() {
    return [...this.errors, ...await this.page.evaluate(() => window.pageTroubles)];
  }

  // Moves the keyboard's starting point to the top of the document, where Tab from the
  // address bar enters it.
  async focusFromAddressBar() {
    await this.page.evaluate(() => {
      const start = document.createElement('span');
      start.tabIndex = -1;
      document.body.prepend(start);
      start.focus();
      start.remove();
    });
  }

  // Runs a function in the page, as WebKit's session does too.
  evaluate(inPage, ...args) {
    return this.page.evaluate(inPage, ...args);
  }

  // The plain view's log: the program's lines as the page shows them, in order.
  logLines() {
    return this.page.evaluate(logLinesInPage);
  }

  // Opens the plain view's field for a typed answer, as a person taps (on a phone) or clicks
  // "Type an answer instead".
  async openField() {
    if (!await this.page.$eval('#typed-answer', (typed) => typed.hidden)) return;
    if (this.page.viewport()?.hasTouch) await this.page.tap('#type-instead');
    else await this.page.click('#type-instead');
  }

  // The line the program waits on, as the label of the answer form.
  prompt() {
    return this.page.evaluate(promptInPage);
  }

  // Taps the visible button of this accessible name, as a finger does, and waits for the
  // program's answer.
  async tap(name) {
    const button = await this.page.waitForSelector(`::-p-aria(${name})`, { visible: true, timeout: 2000 });
    const before = await this.page.evaluate(viewStateInPage);
    await button.tap();
    await this.page.waitForFunction(`(${viewStateInPage})() !== ${JSON.stringify(before)}`,
      { timeout: 10000, polling: 5 });
    await this.settle();
  }

  // Text as a phone's virtual keyboard sends it to the focused field: inserted text, then its
  // Enter key as keyCode 229 with the line feed inserted. Waits for the program's answer.
  async virtualKeyboardLine(text) {
    const cdp = this.cdp ??= await this.page.createCDPSession();
    if (text !== '') await cdp.send('Input.insertText', { text });
    const key = { windowsVirtualKeyCode: 229, nativeVirtualKeyCode: 229, key: 'Unidentified' };
    await cdp.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', ...key });
    await cdp.send('Input.insertText', { text: '\n' });
    await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', ...key });
    await this.settle();
  }

  // Text a keyboard inserts with no key event at all (a suggestion taken, swipe typing, some
  // keyboards' Enter as a line feed).
  async insertedText(text) {
    const cdp = this.cdp ??= await this.page.createCDPSession();
    await cdp.send('Input.insertText', { text });
    if (text.includes('\n')) await this.settle();
  }

  // Text composed as an input method does (each step shown, then committed), without Enter.
  async composeText(text) {
    const cdp = this.cdp ??= await this.page.createCDPSession();
    for (let length = 1; length <= text.length; length += 1) {
      await cdp.send('Input.imeSetComposition',
        { text: text.slice(0, length), selectionStart: length, selectionEnd: length });
    }
    await cdp.send('Input.insertText', { text });
    // xterm.js takes the committed text after a task of its own, before a person's next key.
    await this.page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 50)));
  }

  async close() {
    await this.page.close();
  }
}

// A screen read back from the page; rows and columns count from 1.
export class Screen {
  constructor(rows) {
    this.rows = rows;
  }

  text(row) {
    return this.rows[row - 1].map((cell) => cell.char).join('');
  }

  cell(row, column) {
    return this.rows[row - 1][column - 1];
  }

  // The cells of `text` where it stands on the row, or null when it does not.
  find(row, text) {
    const column = this.text(row).indexOf(text);
    return column < 0 ? null : this.rows[row - 1].slice(column, column + text.length);
  }

  rowOf(text) {
    for (let row = 1; row <= this.rows.length; row += 1) if (this.text(row).includes(text)) return row;
    return null;
  }

  all() {
    return this.rows.map((_, index) => this.text(index + 1)).join('\n');
  }
}

// The README's screenshots: the tests take them into build-web/screenshots/ by default, or into
// the folder TARVELO_SCREENSHOTS names (TARVELO_SCREENSHOTS=docs takes the kept ones again), and
// compare each with the one kept in docs/. With the fonts pinned (above) and the page's size fixed
// by the test, the same screen gives the same pixels: a kept screenshot may differ from the
// screen in at most this share of its pixels.
export const kScreenshotTolerance = 0.001;
const docsDir = path.join(repository, 'docs');

// Writes the screenshot `name`.png and checks the kept one in docs/ against it.
export function keepScreenshot(name, bytes) {
  fs.mkdirSync(screenshotsDir, { recursive: true });
  fs.writeFileSync(path.join(screenshotsDir, `${name}.png`), bytes);
  const kept = path.join(docsDir, `${name}.png`);
  if (screenshotsDir === docsDir) return;
  const again = 'take them again: TARVELO_SCREENSHOTS=docs node --test tests/web/screens.test.mjs ' +
    'tests/web/phone.test.mjs';
  if (!fs.existsSync(kept)) throw new Error(`docs/${name}.png is missing; ${again}`);
  const now = decodePng(Buffer.from(bytes));
  const before = decodePng(fs.readFileSync(kept));
  if (now.width !== before.width || now.height !== before.height) {
    throw new Error(`docs/${name}.png is ${before.width} x ${before.height}, the screen ` +
      `${now.width} x ${now.height}; ${again}`);
  }
  let differing = 0;
  for (let y = 0; y < now.height; y += 1) {
    for (let x = 0; x < now.width; x += 1) if (now.colourAt(x, y) !== before.colourAt(x, y)) differing += 1;
  }
  if (differing > kScreenshotTolerance * now.width * now.height) {
    throw new Error(`docs/${name}.png differs from the screen in ${differing} of ` +
      `${now.width * now.height} pixels (more than ${kScreenshotTolerance * 100}%): if the screen ` +
      `changed, ${again}`);
  }
}

// The pixels of a PNG screenshot (8-bit RGB or RGBA, not interlaced): enough to read colours
// off what Chromium drew.
export function decodePng(bytes) {
  let offset = 8;
  let width = 0;
  let height = 0;
  let channels = 0;
  const data = [];
  while (offset < bytes.length) {
    const length = bytes.readUInt32BE(offset);
    const type = bytes.toString('ascii', offset + 4, offset + 8);
    const body = bytes.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[12] !== 0) throw new Error('unsupported PNG');
      channels = { 2: 3, 6: 4 }[body[9]];
      if (!channels) throw new Error('unsupported PNG colour type');
    } else if (type === 'IDAT') {
      data.push(body);
    }
    offset += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const pixels = Buffer.alloc(height * stride);
  for (let y = 0; y < height; y += 1) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; x += 1) {
      const left = x >= channels ? pixels[y * stride + x - channels] : 0;
      const up = y > 0 ? pixels[(y - 1) * stride + x] : 0;
      const upLeft = y > 0 && x >= channels ? pixels[(y - 1) * stride + x - channels] : 0;
      let value = line[x];
      if (filter === 1) value += left;
      else if (filter === 2) value += up;
      else if (filter === 3) value += (left + up) >> 1;
      else if (filter === 4) {
        const estimate = left + up - upLeft;
        const [a, b, c] = [Math.abs(estimate - left), Math.abs(estimate - up), Math.abs(estimate - upLeft)];
        value += a <= b && a <= c ? left : b <= c ? up : upLeft;
      }
      pixels[y * stride + x] = value & 255;
    }
  }
  const colourAt = (x, y) => {
    const at = y * stride + x * channels;
    return '#' + [0, 1, 2].map((i) => pixels[at + i].toString(16).padStart(2, '0')).join('');
  };
  // How many pixels of each colour.
  const colours = () => {
    const counts = new Map();
    for (let y = 0; y < height; y += 1) {
      for (let x = 0; x < width; x += 1) counts.set(colourAt(x, y), (counts.get(colourAt(x, y)) ?? 0) + 1);
    }
    return counts;
  };
  return { width, height, colourAt, colours };
}
