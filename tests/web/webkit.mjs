// The web page in WebKit: Debian's WebKitWebDriver drives WebKitGTK's MiniBrowser, through
// selenium-webdriver, in an X server of its own (Xvfb). The page-side parts are the harness's:
// the same watch on the page and trouble probe (loaded by the page server, since WebDriver cannot
// add a script to a new document), the same wait for the program and the same screen reader.
import { spawn } from 'node:child_process';
import net from 'node:net';

import { Builder, By, Key } from 'selenium-webdriver';
import { Pointer } from 'selenium-webdriver/lib/input.js';

import {
  logLinesInPage, promptInPage, readScreenInPage, Screen, settledInPage, viewStateInPage,
} from './harness.mjs';

// Starts Xvfb on TARVELO_XVFB_DISPLAY (a number) or else on a display it finds free; resolves
// to the display's name once the server is up.
export function startXvfb() {
  const fixed = process.env.TARVELO_XVFB_DISPLAY;
  const args = ['-screen', '0', '1280x1024x24', '-nolisten', 'tcp'];
  // -displayfd writes the display's number to that descriptor once the server accepts clients.
  const server = spawn('Xvfb', [...(fixed ? [`:${fixed}`] : []), ...args, '-displayfd', '3'],
    { stdio: ['ignore', 'ignore', 'pipe', 'pipe'] });
  let complaint = '';
  server.stderr.on('data', (data) => { complaint += data; });
  return new Promise((resolve, reject) => {
    server.stdio[3].once('data', (data) => resolve({ server, display: `:${String(data).trim()}` }));
    server.once('exit', (code) => reject(new Error(`Xvfb ended (${code}): ${complaint}`)));
  });
}

function freePort() {
  return new Promise((resolve, reject) => {
    const probe = net.createServer();
    probe.once('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

async function waitForDriver(url) {
  for (let attempt = 0; attempt < 100; attempt += 1) {
    try {
      if ((await fetch(`${url}/status`)).ok) return;
    } catch {
      // Not listening yet.
    }
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  throw new Error(`WebKitWebDriver did not answer on ${url}`);
}

export async function launchWebKit() {
  const xvfb = await startXvfb();
  const port = await freePort();
  const driverProcess = spawn('WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1'],
    { stdio: 'ignore', env: { ...process.env, DISPLAY: xvfb.display } });
  const stop = () => {
    driverProcess.kill();
    xvfb.server.kill();
  };
  try {
    const url = `http://127.0.0.1:${port}`;
    await waitForDriver(url);
    const driver = await new Builder().usingServer(url).withCapabilities({
      browserName: 'MiniBrowser', 'webkitgtk:browserOptions': { args: ['--automation'] },
    }).build();
    return new WebKitBrowser(driver, stop);
  } catch (error) {
    stop();
    throw error;
  }
}

// One MiniBrowser window; a page opened in it replaces the one before.
class WebKitBrowser {
  constructor(driver, stop) {
    this.driver = driver;
    this.stop = stop;
  }

  // `device` is a viewport or the harness's phone, whose size the window takes (a MiniBrowser
  // window is at least about 450 px wide); WebKitGTK has no phone emulation, but takes taps.
  async open(url, device = { width: 1000, height: 720 }) {
    const { width, height } = device.viewport ?? device;
    await this.driver.manage().window().setRect({ width, height });
    await this.driver.get(url);
    const session = new WebKitSession(this.driver);
    await session.settle();
    return session;
  }

  async close() {
    try {
      await this.driver.quit();
    } finally {
      this.stop();
    }
  }
}

// The page open in WebKit, with the calls of the harness's PageSession that the engine tests use.
class WebKitSession {
  constructor(driver) {
    this.driver = driver;
  }

  async settle() {
    await this.driver.wait(() => this.driver.executeScript(settledInPage), 10000);
  }

  // Types the line into the focused element (the screen's text field) and Enter.
  async answer(line) {
    await this.driver.switchTo().activeElement().sendKeys(line, Key.ENTER);
    await this.settle();
  }

  async click(selector) {
    await this.driver.findElement(By.css(selector)).click();
    await this.settle();
  }

  // Taps the shown button of this name with a finger, scrolled to it first as a person would,
  // and waits for the program's answer.
  async tap(name) {
    const button = await this.driver.executeScript((text) => {
      const found = [...document.querySelectorAll('button')]
        .find((shown) => !shown.closest('[hidden]') && shown.textContent.trim() === text);
      found?.scrollIntoView({ block: 'center' });
      return found;
    }, name);
    if (!button) throw new Error(`no button "${name}" shown`);
    const before = await this.driver.executeScript(viewStateInPage);
    const finger = new Pointer('finger', Pointer.Type.TOUCH);
    await this.driver.actions().insert(finger, finger.move({ origin: button }), finger.press(),
      finger.release()).perform();
    const changed = async () => (await this.driver.executeScript(viewStateInPage)) !== before;
    await this.driver.wait(changed, 10000);
    await this.settle();
  }

  evaluate(inPage, ...args) {
    return this.driver.executeScript(inPage, ...args);
  }

  logLines() {
    return this.driver.executeScript(logLinesInPage);
  }

  prompt() {
    return this.driver.executeScript(promptInPage);
  }

  async screen() {
    return new Screen(await this.driver.executeScript(readScreenInPage));
  }

  troubles() {
    return this.driver.executeScript(() => window.pageTroubles);
  }

  async close() {}
}
