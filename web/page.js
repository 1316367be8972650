// The page around the program: its two views (the console of screen.js, keys.js, blink.js and
// controls.js on an xterm.js screen, and the plain view of plain.js), the choice between them,
// and the runs of run.js on them. Nothing here talks to a network or keeps anything: a run's
// state lives in its module instance and is dropped with it.
'use strict';

(function () {
  const switchLink = document.getElementById('view-switch');
  const consoleSection = document.getElementById('console-view');
  const plainSection = document.getElementById('plain-view');
  const noWasm = document.getElementById('no-wasm');
  const plainView = new PlainView(plainSection);
  const runs = new ProgramRuns(showWithoutWasm);
  let consoleView = null;  // made when the console is first shown
  let shown = null;        // the view of the run in progress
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

  function startPlainRun(keepFocus) {
    const side = plainView.start((line) => keys.send(line), keepFocus);
    const keys = runs.start(side, () => plainView.ended());
  }

  function show(name) {
    if (typeof WebAssembly !== 'object') {
      showWithoutWasm();
      return;
    }
    const other = name === 'plain' ? 'console' : 'plain';
    switchLink.hidden = false;
    switchLink.textContent = other === 'plain' ? 'Plain view' : 'Console view';
    switchLink.href = '#' + other;
    runs.forget();  // a switch ends the run in progress: its keys go nowhere now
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

  // xterm.js and its styles, fetched the first time the console is shown. The screen's room is
  // kept meanwhile (cells of DejaVu Sans Mono), so nothing moves when it comes.
  function loadConsole() {
    const size = ConsoleScreen.fontSize();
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
    runs.forget();
    plainSection.hidden = true;
    consoleSection.hidden = true;
    switchLink.hidden = true;
    noWasm.hidden = false;
  }

  // The console view: its screen, keys, blink and controls around one run at a time.
  function makeConsoleView() {
    const screen = new ConsoleScreen(document.getElementById('screen'), () => blink.lay());
    const blink = new BlinkCovers(screen);
    const controls = new ConsoleControls(screen, freshRun);
    let keys = null;
    attachConsoleKeys(screen, (data) => {
      if (keys && runs.current === keys) keys.send(data);
    }, () => controls.focusFirst());

    function freshRun() {
      controls.runEnded(false);
      blink.clear();
      screen.reset();
      const side = {
        write: (bytes) => screen.write(bytes),
        waiting: (now) => screen.setWaiting(now),
      };
      keys = runs.start(side, () => {
        keys = null;
        screen.ended();
        controls.runEnded(true);
      });
    }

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
