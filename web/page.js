// The page around the program: its two views (the console on an xterm.js screen, and the plain
// view of plain.js), the choice between them, one instance of the program per run, and the keys
// or lines sent to it. Nothing here talks to a network or keeps anything: a run's state lives in
// its module instance and is dropped with it.
'use strict';

(function () {
  const switchLink = document.getElementById('view-switch');
  const consoleSection = document.getElementById('console-view');
  const plainSection = document.getElementById('plain-view');
  const noWasm = document.getElementById('no-wasm');
  const plainView = new PlainView(plainSection);
  let consoleView = null;  // made when the console is first shown
  let shown = null;        // the view of the run in progress
  let run = null;          // the typed bytes of the run in progress
  // tarvelo.js comes after this script, so that xterm.js, when the console is shown first, is
  // fetched meanwhile: the first run starts once the document is parsed.
  let documentParsed = false;

  // The console is legible with its 80 x 25 cells at 12 CSS px text (a cell about 7.2 x 14 px)
  // and the line under it inside the viewport.
  function consoleFits() {
    const width = 80 * 12 * 0.6 + 40;
    const height = 25 * 14 + 24 + 60;
    return window.innerWidth >= width && window.innerHeight >= height;
  }

  function viewAsked() {
    if (location.hash === '#plain' || location.hash === '#console') return location.hash.slice(1);
    if (window.matchMedia('(prefers-reduced-motion: reduce)').matches) return 'plain';
    return consoleFits() ? 'console' : 'plain';
  }

  // One run of the program on a view: the view's side (write, and for the plain view its marks
  // and answer controls) and the bytes sent to the run, taken by it as keys.
  function startRun(side, ended) {
    const typed = [];  // byte arrays, oldest first
    let wake = null;
    const keys = {
      send(data) {
        typed.push(new TextEncoder().encode(data));
        if (wake) wake();
      },
    };
    run = keys;
    const page = Object.assign({
      takeKeys(capacity) {
        const taken = [];
        let size = 0;
        while (typed.length && size < capacity) {
          const chunk = typed[0];
          const count = Math.min(chunk.length, capacity - size);
          taken.push(chunk.subarray(0, count));
          size += count;
          if (count === chunk.length) typed.shift();
          else typed[0] = chunk.subarray(count);
        }
        const bytes = new Uint8Array(size);
        let at = 0;
        for (const part of taken) {
          bytes.set(part, at);
          at += part.length;
        }
        return bytes;
      },
      // Called once the run has taken every byte sent, so only a new one wakes it.
      waitForKeys(timeoutMilliseconds) {
        if (side.waiting) side.waiting(true);
        return new Promise((resolve) => {
          let timer = null;
          wake = () => {
            wake = null;
            if (side.waiting) side.waiting(false);
            clearTimeout(timer);
            resolve();
          };
          if (timeoutMilliseconds >= 0) timer = setTimeout(wake, timeoutMilliseconds);
        });
      },
      discardKeys() {
        typed.length = 0;
      },
    }, side);
    let written = false;
    const write = page.write;
    page.write = (bytes) => {
      written = true;
      write(bytes);
    };
    const end = (status) => {
      if (run !== keys) return;
      run = null;
      ended(status);
    };
    // A run that stops before it wrote anything could not instantiate its WebAssembly.
    const abort = () => {
      if (run === keys && !written) showWithoutWasm();
      else end(null);
    };
    createTarvelo({ page: page, onExit: end, onAbort: abort }).catch(abort);
    return keys;
  }

  function startPlainRun(keepFocus) {
    const side = plainView.start((line) => keys.send(line), keepFocus);
    const keys = startRun(side, () => plainView.ended());
  }

  function show(name) {
    if (typeof WebAssembly !== 'object') {
      showWithoutWasm();
      return;
    }
    const other = name === 'plain' ? 'console' : 'plain';
    switchLink.textContent = other === 'plain' ? 'Plain view' : 'Console view';
    switchLink.href = '#' + other;
    run = null;  // a switch ends the run in progress: its keys go nowhere now
    shown = name;
    plainSection.hidden = name !== 'plain';
    consoleSection.hidden = name !== 'console';
    if (!consoleView && name === 'console') loadConsole();
    if (documentParsed) startShownRun();
  }

  function startShownRun() {
    if (shown === 'plain') startPlainRun();
    else if (consoleView) consoleView.freshRun();
  }

  // The font size of the console's cells: the largest up to 16 px with which the 80 columns fit
  // the window (a cell of the fonts named is about 0.6 of the font size wide).
  function consoleFontSize() {
    const width = document.documentElement.clientWidth - 32;
    return Math.max(6, Math.min(16, Math.floor(width / 80 / 0.6)));
  }

  // xterm.js and its styles, fetched the first time the console is shown. The screen's room is
  // kept meanwhile (cells of DejaVu Sans Mono), so nothing moves when it comes.
  function loadConsole() {
    const size = consoleFontSize();
    const screen = document.getElementById('screen');
    screen.style.minWidth = Math.ceil(80 * size * 0.6021) + 'px';
    screen.style.minHeight = 25 * Math.ceil(size * 1.164) + 'px';
    const style = document.createElement('link');
    style.rel = 'stylesheet';
    style.href = 'xterm.css';
    document.head.appendChild(style);
    const script = document.createElement('script');
    script.src = 'xterm.js';
    script.onload = () => {
      consoleView = makeConsoleView();
      screen.style.minWidth = '';
      screen.style.minHeight = '';
      if (shown === 'console' && documentParsed) consoleView.freshRun();
    };
    document.body.appendChild(script);
  }

  function showWithoutWasm() {
    run = null;
    plainSection.hidden = true;
    consoleSection.hidden = true;
    switchLink.hidden = true;
    noWasm.hidden = false;
  }

  // The console view: the xterm.js screen, the keys typed into it, the blink of blinking cells,
  // the button for a fresh run and the screen-reader switch.
  function makeConsoleView() {
    // The 16 colours of the PC's text screen, in the slots of the terminal's own colour codes
    // (the program's colour 6, brown, is the terminal's yellow; its 14, yellow, the bright one).
    const cgaTheme = {
      foreground: '#aaaaaa', background: '#000000', cursor: '#aaaaaa', cursorAccent: '#000000',
      black: '#000000', red: '#aa0000', green: '#00aa00', yellow: '#aa5500',
      blue: '#0000aa', magenta: '#aa00aa', cyan: '#00aaaa', white: '#aaaaaa',
      brightBlack: '#555555', brightRed: '#ff5555', brightGreen: '#55ff55',
      brightYellow: '#ffff55', brightBlue: '#5555ff', brightMagenta: '#ff55ff',
      brightCyan: '#55ffff', brightWhite: '#ffffff',
    };
    // The colours of the terminal's codes 0 to 15: the theme's slots after its first four.
    const palette = Object.values(cgaTheme).slice(4);
    // Monospaced fonts that hold every glyph of code page 437 (box drawing, blocks, Greek, maths).
    const fontStack = '"DejaVu Sans Mono", "Cascadia Mono", Consolas, Menlo, "Noto Sans Mono", ' +
      '"Liberation Mono", "Lucida Console", monospace';
    const columns = 80;
    const rows = 25;

    const screenElement = document.getElementById('screen');
    const againButton = document.getElementById('again');
    const screenReaderSwitch = document.getElementById('screen-reader');

    const terminal = new Terminal({
      cols: columns, rows: rows, scrollback: 0, theme: cgaTheme, fontFamily: fontStack,
      fontSize: consoleFontSize(), cursorBlink: true, cursorStyle: 'underline',
      minimumContrastRatio: 1, drawBoldTextInBrightColors: false, screenReaderMode: false,
    });
    terminal.open(screenElement);
    // Over the cells, sized with them: covers placed in shares of the screen follow any change of
    // its size (zoom, fonts, window).
    const blinkLayer = document.createElement('div');
    blinkLayer.id = 'blink-layer';
    blinkLayer.setAttribute('aria-hidden', 'true');
    terminal.element.querySelector('.xterm-screen').appendChild(blinkLayer);
    const textarea = terminal.textarea;
    textarea.setAttribute('inputmode', 'text');
    textarea.setAttribute('enterkeyhint', 'enter');

    // The screen is busy while frames wait to be parsed or the program works; settled when it
    // waits for a key (or its run has ended) with every frame on the screen.
    let writesPending = 0;
    let waiting = false;
    let running = false;
    function markBusy() {
      const busy = writesPending > 0 || (running && !waiting);
      screenElement.setAttribute('aria-busy', busy ? 'true' : 'false');
    }

    function frameParsed() {
      writesPending -= 1;
      if (writesPending === 0) layBlinkCovers();
      markBusy();
    }

    let keys = null;
    function freshRun() {
      againButton.hidden = true;
      terminal.reset();
      terminal.options.disableStdin = false;
      blinkLayer.replaceChildren();
      running = true;
      waiting = false;
      markBusy();
      terminal.focus();
      const side = {
        write(bytes) {
          writesPending += 1;
          markBusy();
          terminal.write(bytes, frameParsed);
        },
        waiting(now) {
          waiting = now;
          markBusy();
        },
      };
      keys = startRun(side, () => {
        running = false;
        waiting = false;
        keys = null;
        terminal.options.disableStdin = true;
        againButton.hidden = false;
        markBusy();
      });
    }

    // xterm.js keeps the blink attribute of a cell but draws it steady: each run of blinking
    // cells gets a cover in the cell's background colour that shows for half of every cycle.
    function layBlinkCovers() {
      blinkLayer.replaceChildren();
      const buffer = terminal.buffer.active;
      const share = (count, of) => count * 100 / of + '%';
      for (let y = 0; y < rows; y += 1) {
        const line = buffer.getLine(buffer.viewportY + y);
        let x = 0;
        while (x < columns) {
          const cell = line.getCell(x);
          if (!cell.isBlink()) {
            x += 1;
            continue;
          }
          const background = backgroundOf(cell);
          const start = x;
          while (x < columns && line.getCell(x).isBlink() &&
                 backgroundOf(line.getCell(x)) === background) {
            x += 1;
          }
          const cover = document.createElement('div');
          cover.style.left = share(start, columns);
          cover.style.top = share(y, rows);
          cover.style.width = share(x - start, columns);
          cover.style.height = share(1, rows);
          cover.style.backgroundColor = background;
          blinkLayer.appendChild(cover);
        }
      }
    }

    // The program writes the sixteen colours only, and a cell it never coloured has the theme's.
    function backgroundOf(cell) {
      if (cell.isBgPalette()) return palette[cell.getBgColor()];
      return cgaTheme.background;
    }

    // The bell: a short tone, made here rather than loaded.
    let sound = null;
    function ringBell() {
      try {
        sound = sound || new AudioContext();
        const tone = sound.createOscillator();
        const volume = sound.createGain();
        tone.frequency.value = 800;
        volume.gain.value = 0.1;
        tone.connect(volume).connect(sound.destination);
        tone.start();
        tone.stop(sound.currentTime + 0.12);
      } catch (error) {
        // No sound on this browser: the bell stays silent.
      }
    }

    // (xterm.js acts on a change of the size only.)
    window.addEventListener('resize', () => { terminal.options.fontSize = consoleFontSize(); });

    // Text from a virtual keyboard comes as inserted text, after a key event with keyCode 229 or
    // none at all, and its Enter as a line feed. xterm.js takes such text only in part (none in
    // screen-reader mode, and a 229 key's text after a task of its own, which can miss it), so
    // the page takes it here, before xterm.js sees it; a line feed counts as Enter. Text that
    // follows a real key's event is xterm.js's own, as is composed text.
    // A run's end makes xterm.js's input read-only, so neither way in sends keys without a run.
    let realKeyDown = false;
    screenElement.addEventListener('keydown', (event) => {
      realKeyDown = event.keyCode !== 229;
      if (!realKeyDown) event.stopPropagation();
    }, true);
    screenElement.addEventListener('keyup', () => { realKeyDown = false; }, true);
    screenElement.addEventListener('input', (event) => {
      const inserted = event.inputType === 'insertText' || event.inputType === 'insertLineBreak';
      if (inserted && !realKeyDown) {
        event.stopPropagation();
        textarea.value = '';
        if (run === keys) keys.send((event.data ?? '\n').replace(/\r?\n/g, '\r'));
      }
      realKeyDown = false;
    }, true);
    // Shift+Tab has no use in the line editor: it leaves the screen for the controls under it.
    terminal.attachCustomKeyEventHandler((event) => {
      if (event.key !== 'Tab' || !event.shiftKey) return true;
      if (event.type === 'keydown') {
        event.preventDefault();
        document.getElementById(againButton.hidden ? 'screen-reader' : 'again').focus();
      }
      return false;
    });

    terminal.onData((data) => {
      if (run === keys) keys.send(data);
    });
    terminal.onBell(ringBell);

    againButton.addEventListener('click', freshRun);

    screenReaderSwitch.checked = false;
    screenReaderSwitch.addEventListener('change', () => {
      terminal.options.screenReaderMode = screenReaderSwitch.checked;
      terminal.focus();
    });

    return { freshRun };
  }

  plainView.again.addEventListener('click', () => startPlainRun(true));

  // The fragment opens a view; following the switch link changes it and starts a fresh run.
  window.addEventListener('hashchange', () => {
    const name = viewAsked();
    if (name !== shown) show(name);
  });

  show(viewAsked());
  document.addEventListener('DOMContentLoaded', () => {
    documentParsed = true;
    if (noWasm.hidden) startShownRun();
  });
})();
