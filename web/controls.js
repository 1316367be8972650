// The controls under the console's screen: the button for a fresh run, shown once a run has
// ended, and the screen-reader switch, off at load.

export class ConsoleControls {
  constructor(screen, freshRun) {
    this.again = document.getElementById('again');
    this.screenReader = document.getElementById('screen-reader');
    this.again.addEventListener('click', freshRun);
    this.screenReader.checked = false;
    this.screenReader.addEventListener('change', () => {
      screen.terminal.options.screenReaderMode = this.screenReader.checked;
      screen.terminal.focus();
    });
  }

  runEnded(ended) {
    this.again.hidden = !ended;
  }

  // Where Shift+Tab out of the screen lands.
  focusFirst() {
    (this.again.hidden ? this.screenReader : this.again).focus();
  }
}
