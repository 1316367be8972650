// The plain view: the program's plain text route shown as HTML. Each line the program writes
// becomes a paragraph of the log (blank lines and centring blanks dropped); the line it waits on
// is the label of the answer form, which offers YES and NO for a number, Continue for a text
// line, and a field for any line. Lines the program writes in a colour stand out; a blinking one
// (the serious verdict) is an alert, with the page's help line beside it.
'use strict';

// eslint-disable-next-line no-unused-vars
class PlainView {
  constructor(root) {
    this.root = root;
    this.log = root.querySelector('#log');
    this.form = root.querySelector('#answer-form');
    this.prompt = root.querySelector('#prompt');
    this.field = root.querySelector('#answer-text');
    this.choices = [...root.querySelectorAll('.choice')];
    this.again = root.querySelector('#plain-again');
    this.send = null;  // the run's way to take a line
    this.form.addEventListener('submit', (event) => {
      event.preventDefault();
      this.sendLine(this.field.value);
    });
    for (const choice of this.choices) {
      choice.addEventListener('click', () => this.sendLine(choice.dataset.line));
    }
    // Virtual keyboards send Enter as a line break inserted into the field (keyCode 229 on
    // Android), which an <input> drops without submitting its form.
    this.field.addEventListener('beforeinput', (event) => {
      const text = event.data ?? '';
      if (event.inputType === 'insertLineBreak' || event.inputType === 'insertParagraph' ||
          /[\r\n]/.test(text)) {
        event.preventDefault();
        this.sendLine(this.field.value + text.split(/[\r\n]/)[0]);
      }
    });
  }

  // A fresh run: an empty log, nothing asked yet. Gives the run's side of the page.
  start(send, keepFocus = false) {
    this.send = send;
    this.asked = false;  // the form stays hidden until the program asks
    this.keepFocus = keepFocus;
    this.log.replaceChildren();
    this.alert = null;
    this.pending = '';
    this.pendingAttribute = null;
    this.attribute = PageBridge.attribute.start;
    this.decoder = new TextDecoder();
    this.form.hidden = true;
    this.again.hidden = true;
    this.root.setAttribute('aria-busy', 'true');
    return {
      plain: true,
      write: (bytes) => this.write(bytes),
      markAttribute: (attribute) => { this.attribute = attribute; },
      offerLine: (kind) => this.offerLine(kind),
    };
  }

  write(bytes) {
    const text = this.decoder.decode(bytes, { stream: true });
    // Lines end CR LF: the CR is white space, which the line's trim drops.
    for (const character of text) {
      if (character === '\n') {
        this.endLine();
        continue;
      }
      if (this.pending === '') this.pendingAttribute = this.attribute;
      this.pending += character;
    }
  }

  endLine() {
    const text = this.pending.trim();
    const attribute = this.pendingAttribute;
    this.pending = '';
    if (text === '') return;
    const line = document.createElement('p');
    line.className = 'line';
    appendWithPhoneLinks(line, text);
    if (attribute & PageBridge.attribute.blink) {
      this.alert = document.createElement('div');
      this.alert.setAttribute('role', 'alert');
      this.alert.className = 'alarm';
      line.classList.add('verdict');
      this.alert.append(line, helpLine());
      this.log.append(this.alert);
      return;
    }
    const foreground = PageBridge.attribute.foreground;
    if ((attribute & foreground) !== (PageBridge.attribute.start & foreground)) {
      line.classList.add('marked');
    }
    this.log.append(line);
  }

  // The program waits for a line of this kind (a PageBridge.lineKind) after its prompt.
  offerLine(kind) {
    const number = kind === PageBridge.lineKind.number;
    this.prompt.replaceChildren();
    appendWithPhoneLinks(this.prompt, this.pending.trim());
    for (const choice of this.choices) choice.hidden = number === (choice.dataset.line === '');
    this.form.hidden = false;
    this.asked = true;
    // The log grows above the form: the question and its buttons stay in sight.
    this.form.scrollIntoView({ block: 'nearest' });
    this.root.setAttribute('aria-busy', 'false');
    // A button that was pressed may have given way to the other kind: the focus stays in the
    // form, on the first answer button.
    if (this.keepFocus && !this.form.contains(document.activeElement)) {
      this.choices.find((choice) => !choice.hidden).focus();
    }
  }

  sendLine(line) {
    if (!this.send || !this.asked) return;
    this.asked = false;
    this.keepFocus = this.form.contains(document.activeElement);
    this.field.value = '';
    this.root.setAttribute('aria-busy', 'true');
    this.send(line + '\r');
  }

  // The run has ended: its last lines stay, and a fresh run is offered.
  ended() {
    this.endLine();
    this.send = null;
    const hadFocus = this.form.contains(document.activeElement);
    this.form.hidden = true;
    this.again.hidden = false;
    this.root.setAttribute('aria-busy', 'false');
    if (hadFocus) this.again.focus();
  }
}

// Phone numbers as the program writes them (1-800-273-8255) become links that call them.
function appendWithPhoneLinks(element, text) {
  const pattern = /\b1-\d{3}-\d{3}-\d{4}\b/g;
  let at = 0;
  for (const match of text.matchAll(pattern)) {
    element.append(text.slice(at, match.index));
    const link = document.createElement('a');
    link.href = 'tel:' + match[0].replace(/-/g, '');
    link.textContent = match[0];
    element.append(link);
    at = match.index + match[0].length;
  }
  element.append(text.slice(at));
}

// The help lines' panel (index.html's template, rendered from the help lines at build time).
function helpLine() {
  return document.getElementById('help-panel').content.cloneNode(true);
}
