// The console's screen: the program's 80 x 25 cells on an xterm.js terminal in the PC's colours
// and a font that holds every glyph of code page 437, the frames written to it, whether it is
// busy, and the bell.

import { PageBridge } from './bridge.js';
import { tarveloColours } from './palette.js';

export class ConsoleScreen {
  // The font size of the cells: the largest up to 16 px with which the columns fit the window.
  static fontSize() {
    const width = document.documentElement.clientWidth - 32;
    const fitting = Math.floor(width / ConsoleScreen.columns / ConsoleScreen.cellWidth);
    return Math.max(6, Math.min(16, fitting));
  }

  // The room the screen takes at a font size, in whole CSS px, drawn in DejaVu Sans Mono.
  static room(fontSize) {
    const { width, height } = ConsoleScreen.dejaVuCell;
    return {
      width: Math.ceil(ConsoleScreen.columns * fontSize * width),
      height: ConsoleScreen.rows * Math.ceil(fontSize * height),
    };
  }

  // The window in which the console view opens: its cells legible at 12 CSS px text (a cell
  // about 7.2 x 14 px) with the line under them in sight, unless less motion is asked for. The
  // page build puts this query into the page's style and document (web/page_html.mjs), which
  // choose the view before any script runs.
  static fitsQuery() {
    const legible = 12;
    const width = Math.ceil(ConsoleScreen.columns * legible * ConsoleScreen.cellWidth) + 40;
    const height = ConsoleScreen.room(legible).height + 24 + 60;
    return `(min-width: ${width}px) and (min-height: ${height}px) and ` +
      '(prefers-reduced-motion: no-preference)';
  }

  // framesShown: called whenever every frame written so far is on the screen.
  constructor(element, framesShown) {
    this.element = element;
    this.framesShown = framesShown;
    // The 16 colours of the PC's text screen, in the slots of the terminal's own colour codes
    // (the program's colour 6, brown, is the terminal's yellow; its 14, yellow, the bright one),
    // from palette.js, which the build makes from the program's own colour table.
    this.theme = Object.assign({
      foreground: tarveloColours.white, background: tarveloColours.black,
      cursor: tarveloColours.white, cursorAccent: tarveloColours.black,
    }, tarveloColours);
    // Monospaced fonts that hold every glyph of code page 437 (box drawing, blocks, Greek, maths).
    const fontStack = '"DejaVu Sans Mono", "Cascadia Mono", Consolas, Menlo, "Noto Sans Mono", ' +
      '"Liberation Mono", "Lucida Console", monospace';
    this.terminal = new Terminal({
      cols: ConsoleScreen.columns, rows: ConsoleScreen.rows, scrollback: 0, theme: this.theme,
      fontFamily: fontStack, fontSize: ConsoleScreen.fontSize(), cursorBlink: true,
      cursorStyle: 'underline', minimumContrastRatio: 1, drawBoldTextInBrightColors: false,
      screenReaderMode: false,
    });
    this.terminal.open(element);
    const textarea = this.terminal.textarea;
    textarea.setAttribute('inputmode', 'text');
    textarea.setAttribute('enterkeyhint', 'enter');
    this.writesPending = 0;  // each run's reset sets whether it runs and waits
    this.sound = null;
    this.terminal.onBell(() => this.ringBell());
    window.addEventListener('resize', () => {
      const size = ConsoleScreen.fontSize();
      if (this.terminal.options.fontSize !== size) this.terminal.options.fontSize = size;
    });
  }

  // A fresh run: a blank screen that takes keys.
  reset() {
    this.terminal.reset();
    this.terminal.options.disableStdin = false;
    this.running = true;
    this.waiting = false;
    this.markBusy();
    this.terminal.focus();
  }

  // The run has ended: the screen stays, and takes no more keys.
  ended() {
    this.running = false;
    this.waiting = false;
    this.terminal.options.disableStdin = true;
    this.markBusy();
  }

  write(bytes) {
    this.writesPending += 1;
    this.markBusy();
    this.terminal.write(bytes, () => {
      this.writesPending -= 1;
      if (this.writesPending === 0) this.framesShown();
      this.markBusy();
    });
  }

  setWaiting(now) {
    this.waiting = now;
    this.markBusy();
  }

  // Busy while frames wait to be parsed or the program works; settled when it waits for a key
  // (or its run has ended) with every frame on the screen.
  markBusy() {
    const busy = this.writesPending > 0 || (this.running && !this.waiting);
    this.element.setAttribute('aria-busy', busy ? 'true' : 'false');
  }

  // The bell: a short tone, made here rather than loaded.
  ringBell() {
    try {
      this.sound = this.sound || new AudioContext();
      const tone = this.sound.createOscillator();
      const volume = this.sound.createGain();
      tone.frequency.value = 800;
      volume.gain.value = 0.1;
      tone.connect(volume).connect(this.sound.destination);
      tone.start();
      tone.stop(this.sound.currentTime + 0.12);
    } catch {
      // No sound on this browser: the bell stays silent.
    }
  }
}
// The program's screen (bridge.js has its size from the program).
ConsoleScreen.columns = PageBridge.screen.columns;
ConsoleScreen.rows = PageBridge.screen.rows;
// A cell of the fonts named is about 0.6 of the font size wide; DejaVu Sans Mono's is 0.6021
// wide and 1.164 high (its advance and its line, in em).
ConsoleScreen.cellWidth = 0.6;
ConsoleScreen.dejaVuCell = { width: 0.6021, height: 1.164 };
