// The keys typed into the console's screen, sent to the run in progress as the bytes a terminal
// sends (xterm.js makes them), and the text of virtual keyboards, which xterm.js takes only in
// part.

// send(text): to the run in progress, if any; leave(): Shift+Tab, out of the screen.
export function attachConsoleKeys(screen, send, leave) {
  const { terminal, element } = screen;
  const textarea = terminal.textarea;
  // Text from a virtual keyboard comes as inserted text, after a key event with keyCode 229 or
  // none at all, and its Enter as a line feed. xterm.js takes such text only in part (none in
  // screen-reader mode, and a 229 key's text after a task of its own, which can miss it), so
  // the page takes it here, before xterm.js sees it; a line feed counts as Enter. Text that
  // follows a real key's event is xterm.js's own, as is composed text.
  let realKeyDown = false;
  element.addEventListener('keydown', (event) => { realKeyDown = event.keyCode !== 229; }, true);
  element.addEventListener('keyup', () => { realKeyDown = false; }, true);
  element.addEventListener('input', (event) => {
    const inserted = event.inputType === 'insertText' || event.inputType === 'insertLineBreak';
    if (inserted && !realKeyDown) {
      event.stopPropagation();
      textarea.value = '';
      send((event.data ?? '\n').replace(/\r?\n/g, '\r'));
    }
    realKeyDown = false;
  }, true);
  // Shift+Tab has no use in the line editor: it leaves the screen for the controls under it.
  terminal.attachCustomKeyEventHandler((event) => {
    if (event.key !== 'Tab' || !event.shiftKey) return true;
    if (event.type === 'keydown') {
      event.preventDefault();
      leave();
    }
    return false;
  });
  terminal.onData(send);
}
