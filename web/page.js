// The page around the program: the xterm.js screen, the keys typed into it, one instance of the
// program per run, the blink of blinking cells, the button for a fresh run and the screen-reader
// switch. Nothing here talks to a network or keeps anything: a run's state lives in its module
// instance and is dropped with it.
'use strict';

(function () {
  // The 16 colours of the PC's text screen, in the slots of the terminal's own colour codes
  // (the program's colour 6, brown, is the terminal's yellow; its 14, yellow, the bright yellow).
  const cgaTheme = {
    foreground: '#aaaaaa', background: '#000000', cursor: '#aaaaaa', cursorAccent: '#000000',
    black: '#000000', red: '#aa0000', green: '#00aa00', yellow: '#aa5500',
    blue: '#0000aa', magenta: '#aa00aa', cyan: '#00aaaa', white: '#aaaaaa',
    brightBlack: '#555555', brightRed: '#ff5555', brightGreen: '#55ff55', brightYellow: '#ffff55',
    brightBlue: '#5555ff', brightMagenta: '#ff55ff', brightCyan: '#55ffff', brightWhite: '#ffffff',
  };
  const paletteNames = ['black', 'red', 'green', 'yellow', 'blue', 'magenta', 'cyan', 'white',
    'brightBlack', 'brightRed', 'brightGreen', 'brightYellow', 'brightBlue', 'brightMagenta',
    'brightCyan', 'brightWhite'];
  // Monospaced fonts that hold every glyph of code page 437 (box drawing, blocks, Greek, maths).
  const fontStack = '"DejaVu Sans Mono", "Cascadia Mono", Consolas, Menlo, "Noto Sans Mono", ' +
    '"Liberation Mono", "Lucida Console", monospace';
  const columns = 80;
  const rows = 25;

  const screenElement = document.getElementById('screen');
  const againButton = document.getElementById('again');
  const screenReaderSwitch = document.getElementById('screen-reader');

  // The largest font up to 16 px with which the 80 columns fit the window (a cell of these
  // fonts is about 0.6 of the font size wide), so a phone shows the whole screen.
  function fittingFontSize() {
    const width = document.documentElement.clientWidth - 32;
    return Math.max(6, Math.min(16, Math.floor(width / columns / 0.6)));
  }

  const terminal = new Terminal({
    cols: columns, rows: rows, scrollback: 0, theme: cgaTheme, fontFamily: fontStack,
    fontSize: fittingFontSize(), cursorBlink: true, cursorStyle: 'underline', minimumContrastRatio: 1,
    drawBoldTextInBrightColors: false, screenReaderMode: false,
  });
  terminal.open(screenElement);
  const blinkLayer = document.createElement('div');
  blinkLayer.id = 'blink-layer';
  blinkLayer.setAttribute('aria-hidden', 'true');
  screenElement.appendChild(blinkLayer);

  // What the page knows of the run in progress; the tests and the benchmark read it too.
  const state = {
    runs: 0,             // runs started
    running: false,
    exitStatus: null,    // of the last run that ended
    waitingForKeys: false,
    writesPending: 0,    // frames handed to xterm.js and not yet parsed
    firstFrameAt: null,  // performance.now() when the first run's first frame was parsed
    lastFrameAt: null,
  };
  let run = null;  // the keys of the run in progress

  function startRun() {
    const typed = [];  // byte arrays, oldest first
    let wake = null;
    const keys = {
      typed(data) {
        typed.push(new TextEncoder().encode(data));
        if (wake) wake();
      },
    };
    run = keys;
    state.runs += 1;
    state.running = true;
    state.exitStatus = null;
    const page = {
      write(bytes) {
        state.writesPending += 1;
        terminal.write(bytes, frameParsed);
      },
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
      waitForKeys(timeoutMilliseconds) {
        if (typed.length) return Promise.resolve();
        state.waitingForKeys = true;
        return new Promise((resolve) => {
          let timer = null;
          wake = () => {
            wake = null;
            state.waitingForKeys = false;
            if (timer !== null) clearTimeout(timer);
            resolve();
          };
          if (timeoutMilliseconds >= 0) timer = setTimeout(wake, timeoutMilliseconds);
        });
      },
      discardKeys() {
        typed.length = 0;
      },
    };
    createTarvelo({
      page: page,
      onExit: (status) => endRun(keys, status),
      onAbort: () => endRun(keys, null),
    });
  }

  function endRun(keys, status) {
    if (run !== keys) return;
    run = null;
    state.running = false;
    state.waitingForKeys = false;
    state.exitStatus = status;
    terminal.options.disableStdin = true;
    againButton.hidden = false;
  }

  function frameParsed() {
    state.writesPending -= 1;
    state.lastFrameAt = performance.now();
    if (state.firstFrameAt === null) state.firstFrameAt = state.lastFrameAt;
    if (state.writesPending === 0) layBlinkCovers();
  }

  // xterm.js keeps the blink attribute of a cell but draws it steady: each run of blinking cells
  // gets a cover in the cell's background colour that shows for half of every blink cycle.
  function layBlinkCovers() {
    const cells = terminal.element.querySelector('.xterm-screen').getBoundingClientRect();
    const frame = screenElement.getBoundingClientRect();
    const cellWidth = cells.width / columns;
    const cellHeight = cells.height / rows;
    blinkLayer.style.left = cells.left - frame.left - screenElement.clientLeft + 'px';
    blinkLayer.style.top = cells.top - frame.top - screenElement.clientTop + 'px';
    blinkLayer.replaceChildren();
    const buffer = terminal.buffer.active;
    for (let y = 0; y < rows; y += 1) {
      const line = buffer.getLine(buffer.viewportY + y);
      if (!line) continue;
      let x = 0;
      while (x < columns) {
        const cell = line.getCell(x);
        if (!cell || !cell.isBlink()) {
          x += 1;
          continue;
        }
        const background = backgroundOf(cell);
        const start = x;
        while (x < columns && line.getCell(x).isBlink() && backgroundOf(line.getCell(x)) === background) {
          x += 1;
        }
        const cover = document.createElement('div');
        cover.style.left = start * cellWidth + 'px';
        cover.style.top = y * cellHeight + 'px';
        cover.style.width = (x - start) * cellWidth + 'px';
        cover.style.height = cellHeight + 'px';
        cover.style.backgroundColor = background;
        blinkLayer.appendChild(cover);
      }
    }
  }

  function backgroundOf(cell) {
    if (cell.isBgPalette()) return cgaTheme[paletteNames[cell.getBgColor()]];
    if (cell.isBgRGB()) return '#' + cell.getBgColor().toString(16).padStart(6, '0');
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

  // The covers follow the cells when the screen changes size (zoom, fonts, window).
  new ResizeObserver(layBlinkCovers).observe(screenElement);
  window.addEventListener('resize', () => {
    const size = fittingFontSize();
    if (terminal.options.fontSize !== size) terminal.options.fontSize = size;
  });

  terminal.onData((data) => {
    if (run) run.typed(data);
  });
  terminal.onBell(ringBell);

  againButton.addEventListener('click', () => {
    againButton.hidden = true;
    terminal.reset();
    terminal.options.disableStdin = false;
    blinkLayer.replaceChildren();
    terminal.focus();
    startRun();
  });

  screenReaderSwitch.checked = false;
  screenReaderSwitch.addEventListener('change', () => {
    terminal.options.screenReaderMode = screenReaderSwitch.checked;
    terminal.focus();
  });

  window.tarveloPage = {
    terminal: terminal,
    state: state,
    theme: cgaTheme,
    // The run waits for a key (or has ended) and every frame is on the screen.
    settled() {
      return state.writesPending === 0 && (state.waitingForKeys || !state.running);
    },
  };

  terminal.focus();
  startRun();
})();
