// A desktop with a real screen reader, for the page tests: an X server (Xvfb), a private D-Bus
// session bus (which starts the AT-SPI accessibility bus when asked), speech-dispatcher speaking
// with espeak-ng into ALSA's null device (there need be no sound card), and Debian's Orca, whose
// debug file keeps every utterance. A browser is started on that display with its window shown and
// its accessibility on, and keys are typed as X key events (xdotool), which Orca hears as it hears
// a person's keyboard. Everything lives in one temporary folder and is stopped by stop().
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';

import puppeteer from 'puppeteer-core';

import { settledInPage } from './harness.mjs';
import { startXvfb } from './webkit.mjs';

const speechDispatcherConfig = `# Speech for the tests: espeak-ng, played into nothing.
AudioOutputMethod "alsa"
AudioALSADevice "null"
AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"
DefaultModule espeak-ng
DefaultLanguage "en"
LogLevel 1
`;

// Orca loads this from its preferences folder at start. Its debug file is buffered, so without
// it an utterance would reach the file only kilobytes later.
const orcaCustomizations = `import orca.debug
if orca.debug.debugFile:
    orca.debug.debugFile.reconfigure(line_buffering=True)
`;

// Signals a process started here and what it started: its group, or Xvfb alone (which comes from
// the WebKit tests' starter, as a plain child).
function signalProcess(child, name) {
  try {
    process.kill(child.spawnargs[0] === 'Xvfb' ? child.pid : -child.pid, name);
  } catch {
    // It has gone.
  }
}

// Groups still running when the test process ends (a test cancelled, an error) are ended with it,
// and the desktops' folders removed.
const running = new Set();
const folders = new Set();
process.on('exit', () => {
  for (const folder of folders) fs.rmSync(folder, { recursive: true, force: true });
  for (const child of running) signalProcess(child, 'SIGKILL');
});

function keepTrack(child) {
  running.add(child);
  child.once('exit', () => running.delete(child));
  return child;
}

// A process of its own group, so that stopping it also stops what it started (the buses that
// D-Bus activates, speech-dispatcher's synthesis module).
function startGroup(command, args, { env, stdio = 'ignore' } = {}) {
  const child = spawn(command, args, { env, stdio, detached: true });
  child.on('error', () => {});
  return keepTrack(child);
}

async function stopGroup(child) {
  if (!child || child.exitCode !== null || child.signalCode !== null) return;
  const ended = new Promise((resolve) => child.once('exit', resolve));
  signalProcess(child, 'SIGTERM');
  if (await Promise.race([ended.then(() => true), sleep(3000).then(() => false)])) return;
  signalProcess(child, 'SIGKILL');
  await ended;
}

async function waitFor(check, what, timeout = 20000) {
  const deadline = Date.now() + timeout;
  while (Date.now() < deadline) {
    if (await check()) return;
    await sleep(100);
  }
  throw new Error(`${what} did not happen within ${timeout} ms`);
}

// Orca's debug file: each utterance is a line "HH:MM:SS.ffffff - SPEECH OUTPUT: 'text'" with,
// after the text, the voice it is spoken in (a dict, a list of them, or nothing).
export function utterancesIn(debugText) {
  const utterances = [];
  for (const line of debugText.split('\n')) {
    const found = /^\d\d:\d\d:\d\d\.\d+ - SPEECH OUTPUT: '(.*)$/.exec(line);
    if (!found) continue;
    utterances.push(found[1].replace(/' ?(?:\{.*\}|\[.*\])?\s*$/, '').trim());
  }
  return utterances.filter((text) => text !== '');
}

// Orca refuses to start while another Orca of the same user runs (another test on the same
// machine, say): it is started again until it is the only one, for up to three minutes.
async function startOrca(env, preferences, debugFile) {
  const deadline = Date.now() + 180000;
  for (;;) {
    const orca = startGroup('orca', ['--user-prefs', preferences, '--disable', 'braille',
      '--debug-file', debugFile], { env, stdio: ['ignore', 'pipe', 'pipe'] });
    let complaint = '';
    orca.stdout.on('data', (data) => { complaint += data; });
    orca.stderr.on('data', (data) => { complaint += data; });
    let ended = false;
    orca.once('exit', () => { ended = true; });
    try {
      await waitFor(() => ended || (fs.existsSync(debugFile) &&
        utterancesIn(fs.readFileSync(debugFile, 'utf8')).includes('Screen reader on.')),
      'Orca saying "Screen reader on."', 30000);
    } catch (error) {
      await stopGroup(orca);
      throw error;
    }
    if (!ended) return orca;
    if (!/Another screen reader process/.test(complaint) || Date.now() > deadline) {
      throw new Error(`Orca ended at its start: ${complaint}`);
    }
    await sleep(2000 + Math.random() * 3000);
  }
}

// Starts the desktop; resolves once Orca has said that it is on.
export async function startScreenReaderDesktop() {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'tarvelo-orca-'));
  folders.add(folder);
  const home = path.join(folder, 'home');
  const runtime = path.join(folder, 'runtime');
  const speechConfig = path.join(folder, 'speech-dispatcher');
  fs.mkdirSync(home);
  fs.mkdirSync(runtime, { mode: 0o700 });
  fs.mkdirSync(path.join(speechConfig, 'modules'), { recursive: true });
  fs.writeFileSync(path.join(speechConfig, 'speechd.conf'), speechDispatcherConfig);
  fs.copyFileSync('/etc/speech-dispatcher/modules/espeak-ng.conf',
    path.join(speechConfig, 'modules/espeak-ng.conf'));
  const debugFile = path.join(folder, 'orca-debug.txt');
  const orcaPreferences = path.join(folder, 'orca');
  fs.mkdirSync(orcaPreferences);
  fs.writeFileSync(path.join(orcaPreferences, 'orca-customizations.py'), orcaCustomizations);
  const speechSocket = path.join(folder, 'speechd.sock');

  const processes = [];
  const desktop = {
    folder, debugFile, env: null, display: null,
    async stop() {
      for (const child of processes.reverse()) await stopGroup(child);
      fs.rmSync(folder, { recursive: true, force: true });
      folders.delete(folder);
    },
  };
  try {
    const xvfb = await startXvfb();
    processes.push(keepTrack(xvfb.server));
    const env = {
      PATH: process.env.PATH, LANG: 'C.UTF-8', HOME: home, DISPLAY: xvfb.display,
      XDG_CONFIG_HOME: path.join(home, '.config'), XDG_DATA_HOME: path.join(home, '.local/share'),
      XDG_CACHE_HOME: path.join(home, '.cache'), XDG_RUNTIME_DIR: runtime,
      // GSettings in memory: nothing of the tests reaches the machine's settings.
      GSETTINGS_BACKEND: 'memory',
      SPEECHD_ADDRESS: `unix_socket:${speechSocket}`,
    };
    // The session bus prints its address on descriptor 3 once it listens.
    const bus = startGroup('dbus-daemon', ['--session', '--nofork',
      `--address=unix:dir=${runtime}`, '--print-address=3'],
      { env, stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
    processes.push(bus);
    env.DBUS_SESSION_BUS_ADDRESS = await new Promise((resolve, reject) => {
      bus.stdio[3].once('data', (data) => resolve(String(data).trim()));
      bus.once('exit', (code) => reject(new Error(`dbus-daemon ended (${code})`)));
    });
    processes.push(startGroup('speech-dispatcher', ['--run-single', '--timeout', '0',
      '--config-dir', speechConfig, '--communication-method', 'unix_socket',
      '--socket-path', speechSocket, '--log-level', '1'], { env }));
    await waitFor(() => fs.existsSync(speechSocket), 'speech-dispatcher listening');
    processes.push(await startOrca(env, orcaPreferences, debugFile));
    desktop.env = env;
    desktop.display = xvfb.display;
    return desktop;
  } catch (error) {
    await desktop.stop();
    throw error;
  }
}

// How each browser is started on the desktop: a shown window, its accessibility on.
const browserOptions = {
  chromium: (env) => ({
    executablePath: process.env.TARVELO_CHROMIUM ?? process.env.CHROME_PATH ?? '/usr/bin/chromium',
    headless: false,
    env: { ...env, ACCESSIBILITY_ENABLED: '1' },
    args: ['--force-renderer-accessibility', '--ozone-platform=x11', '--no-first-run',
      '--disable-gpu', '--disable-quic', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--mute-audio', '--password-store=basic',
      '--window-position=0,0', '--window-size=1024,900',
      ...(process.getuid?.() === 0 ? ['--no-sandbox'] : [])],
  }),
  firefox: (env) => ({
    browser: 'firefox',
    executablePath: process.env.TARVELO_FIREFOX ?? '/usr/bin/firefox-esr',
    headless: false,
    env: { ...env, GNOME_ACCESSIBILITY: '1', MOZ_ENABLE_WAYLAND: '0' },
    extraPrefsFirefox: { 'accessibility.force_disabled': -1 },
    args: ['--width=1024', '--height=900'],
  }),
};

// One browser window on the desktop with the page in it, and a person's keys.
export class SpokenSession {
  static async open(desktop, engine, url) {
    const profile = fs.mkdtempSync(path.join(desktop.folder, `${engine}-`));
    const browser = await puppeteer.launch({ ...browserOptions[engine](desktop.env),
      userDataDir: profile });
    const session = new SpokenSession(desktop, engine, browser);
    try {
      const [page] = await browser.pages();
      session.page = page ?? await browser.newPage();
      await session.page.goto(url);
      await session.page.waitForFunction(settledInPage, { timeout: 20000, polling: 20 });
      await session.focusWindow();
      await session.quiet();
      session.record('the page opened');
    } catch (error) {
      await session.close();
      throw error;
    }
    return session;
  }

  constructor(desktop, engine, browser) {
    this.desktop = desktop;
    this.engine = engine;
    this.browser = browser;
    this.steps = [];  // each key pressed and what was said after it, in order
    this.read = fs.statSync(desktop.debugFile).size;  // how much of the debug file is taken
  }

  // Keeps what was said since the last step as a step of its own.
  record(label) {
    const step = { key: label, spoken: this.spokenSinceLastStep() };
    this.steps.push(step);
    return step;
  }

  xdotool(...args) {
    return execFileSync('xdotool', args, { env: this.desktop.env, encoding: 'utf8' }).trim();
  }

  // The browser's window takes the X input focus, as the window a person has just opened.
  async focusWindow() {
    let windows = '';
    await waitFor(() => {
      try {
        windows = this.xdotool('search', '--onlyvisible', '--name', 'Depression test');
      } catch {
        windows = '';
      }
      return windows !== '';
    }, 'the browser window shown');
    this.xdotool('windowfocus', '--sync', windows.split('\n')[0]);
  }

  // Everything Orca has said since the last step was taken.
  spokenSinceLastStep() {
    const text = fs.readFileSync(this.desktop.debugFile);
    const fresh = text.subarray(this.read).toString('utf8');
    this.read = text.length;
    return utterancesIn(fresh);
  }

  // Until Orca has said nothing new for a while and the page waits for the person.
  async quiet({ silence = 800, timeout = 10000 } = {}) {
    const deadline = Date.now() + timeout;
    let size = -1;
    let since = Date.now();
    while (Date.now() < deadline) {
      const now = fs.statSync(this.desktop.debugFile).size;
      if (now !== size) {
        size = now;
        since = Date.now();
      } else if (Date.now() - since >= silence &&
                 await this.page.evaluate(settledInPage).catch(() => false)) {
        return;
      }
      await sleep(100);
    }
  }

  // Presses a key (an X keysym name: Tab, Return, space, F6) and keeps what is said after it.
  async press(key, label = key) {
    const meanwhile = this.spokenSinceLastStep();
    if (meanwhile.length) this.steps.push({ key: 'meanwhile', spoken: meanwhile });
    this.xdotool('key', key);
    await this.quiet();
    return this.record(label);
  }

  // The focused control's name as a person hears it (its text or label), or its tag in brackets
  // when the focus is on something that is not a control.
  focused() {
    return this.page.evaluate(() => {
      const element = document.activeElement;
      if (!element?.matches('a, button, input, textarea, select')) {
        return `(${element?.tagName.toLowerCase() ?? 'nothing'})`;
      }
      return element.textContent.trim() || element.getAttribute('aria-label') || element.tagName;
    });
  }

  // F6 until the keyboard is in the page, as from the address bar (Chromium passes its tab strip
  // first).
  async enterPage(limit = 4) {
    for (let press = 0; press < limit; press += 1) {
      await this.press('F6');
      if (await this.page.evaluate(() => document.hasFocus())) return;
    }
    throw new Error(`${limit} presses of F6 did not reach the page`);
  }

  // Tabs to the shown button or link of this name, as a person listening does: forwards while it
  // is further down the page than the focus, backwards (Shift+Tab) once the focus has passed it.
  async tabTo(name, limit = 12) {
    for (let press = 0; press < limit; press += 1) {
      const where = await this.page.evaluate((wanted) => {
        const target = [...document.querySelectorAll('a, button')].find((control) =>
          control.textContent.trim() === wanted && control.checkVisibility?.() !== false &&
          !control.closest('[hidden]'));
        if (!target) return 'absent';
        const focus = document.activeElement;
        if (focus === target) return 'here';
        if (!focus || focus === document.body || !document.hasFocus()) return 'ahead';
        return focus.compareDocumentPosition(target) & Node.DOCUMENT_POSITION_FOLLOWING
          ? 'ahead' : 'behind';
      }, name);
      if (where === 'here') return;
      if (where === 'absent') throw new Error(`no button "${name}" shown`);
      await this.press(where === 'ahead' ? 'Tab' : 'shift+Tab', where === 'ahead' ? 'Tab' : 'Shift+Tab');
    }
    throw new Error(`${limit} Tabs did not reach "${name}" (the focus is on "${await this.focused()}")`);
  }

  // Answers with the button of this name: Tab to it when the focus is elsewhere, then Space.
  async answer(name) {
    await this.tabTo(name);
    return this.press('space', `Space on "${name}"`);
  }

  // The run as text, a paragraph per key: the key, then each utterance on a line of its own
  // (the page server's port left out).
  transcript() {
    return this.steps.map((step) => [`[${step.key}]`,
      ...step.spoken.map((text) => `  ${text.replace(/127\.0\.0\.1:\d+/g, '127.0.0.1')}`)]
      .join('\n')).join('\n') + '\n';
  }

  async close() {
    await this.browser.close().catch(() => {});
  }
}
