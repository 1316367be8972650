// Blinking cells. xterm.js keeps the blink attribute of a cell but draws it steady: each run of
// blinking cells gets a cover in the cell's background colour, which page.css shows for half of
// every cycle. The covers follow the cells when the screen changes size (zoom, fonts, window).
// A run of cells blinks for its first five seconds on the screen only, then stays shown (a
// blink that goes on longer keeps a person from reading it); with reduced motion it never blinks.
'use strict';

// eslint-disable-next-line no-unused-vars
class BlinkCovers {
  constructor(screen) {
    this.screen = screen;
    this.layer = document.createElement('div');
    this.layer.id = 'blink-layer';
    this.layer.setAttribute('aria-hidden', 'true');
    screen.element.appendChild(this.layer);
    // palette.js names the sixteen colours in the order of the terminal's colour codes.
    this.paletteNames = Object.keys(tarveloColours);
    this.firstShown = new Map();  // when each run of blinking cells came on the screen
    this.expiry = null;           // lays the covers again when the next run stops blinking
    new ResizeObserver(() => this.lay()).observe(screen.element);
  }

  clear() {
    this.layer.replaceChildren();
    this.firstShown.clear();
    clearTimeout(this.expiry);
  }

  // The covers for what the screen shows now.
  lay() {
    const { terminal, element } = this.screen;
    const { columns, rows } = ConsoleScreen;
    const cells = terminal.element.querySelector('.xterm-screen').getBoundingClientRect();
    const frame = element.getBoundingClientRect();
    const cellWidth = cells.width / columns;
    const cellHeight = cells.height / rows;
    this.layer.style.left = cells.left - frame.left - element.clientLeft + 'px';
    this.layer.style.top = cells.top - frame.top - element.clientTop + 'px';
    this.layer.replaceChildren();
    clearTimeout(this.expiry);
    const now = performance.now();
    const firstShown = new Map();
    let nextExpiry = Infinity;
    const buffer = terminal.buffer.active;
    for (let y = 0; y < rows; y += 1) {
      const line = buffer.getLine(buffer.viewportY + y);
      let x = 0;
      while (x < columns) {
        const cell = line.getCell(x);
        if (!cell.isBlink()) {
          x += 1;
          continue;
        }
        const background = this.backgroundOf(cell);
        const start = x;
        while (x < columns && line.getCell(x).isBlink() &&
               this.backgroundOf(line.getCell(x)) === background) {
          x += 1;
        }
        // A run is known by its cells, wherever the screen has scrolled it.
        const run = `${start} ${background} ${line.translateToString(false, start, x)}`;
        const since = this.firstShown.get(run) ?? now;
        firstShown.set(run, since);
        const remaining = since + BlinkCovers.limit - now;
        if (remaining <= 0) continue;
        nextExpiry = Math.min(nextExpiry, remaining);
        const cover = document.createElement('div');
        cover.style.left = start * cellWidth + 'px';
        cover.style.top = y * cellHeight + 'px';
        cover.style.width = (x - start) * cellWidth + 'px';
        cover.style.height = cellHeight + 'px';
        cover.style.backgroundColor = background;
        this.layer.appendChild(cover);
      }
    }
    // Runs no longer on the screen are forgotten: drawn again, they blink again.
    this.firstShown = firstShown;
    if (nextExpiry < Infinity) this.expiry = setTimeout(() => this.lay(), nextExpiry);
  }

  // The program paints every cell in one of the sixteen colours.
  backgroundOf(cell) {
    return this.screen.theme[this.paletteNames[cell.getBgColor()]];
  }
}
// How long a run of cells blinks, in milliseconds.
BlinkCovers.limit = 5000;
