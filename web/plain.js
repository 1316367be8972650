// The plain view: the program's plain text route shown as HTML. Each line the program writes
// becomes a paragraph of the log (blank lines and centring blanks dropped; a statement's line
// with its answer set apart); the line it waits on is the question of the answer form, with
// the statement's place in the test, which offers YES and NO for a number, Continue for a text
// line, and, behind a button, a field for any line. After each answer the focus follows the
// question. Lines the program writes in a colour stand out; the verdict, when the program says
// it shows one, stands with the help panel under it (help.js), and can be printed. "Change my
// last answer" starts the run afresh and gives it the answers kept so far but the last, so the
// program asks that statement again; the answers live only as long as the run.
'use strict';

// eslint-disable-next-line no-unused-vars
class PlainView {
  // restart(answers): a fresh run that this view feeds `answers` (its kept answers but the last).
  constructor(root, restart) {
    this.root = root;
    this.log = root.querySelector('#log');
    this.form = root.querySelector('#answer-form');
    this.question = root.querySelector('#question');
    this.hint = root.querySelector('#answer-hint');
    this.progress = root.querySelector('#progress');
    this.prompt = root.querySelector('#prompt');
    this.field = root.querySelector('#answer-text');
    this.typed = root.querySelector('#typed-answer');
    this.typeInstead = root.querySelector('#type-instead');
    this.choices = [...root.querySelectorAll('.choice')];
    this.enter = this.choices.find((choice) => choice.dataset.line === '');
    this.changeLast = root.querySelector('#change-last');
    this.news = root.querySelector('#asked-news');
    this.again = root.querySelector('#plain-again');
    this.print = root.querySelector('#print-result');
    this.printDate = root.querySelector('#print-date');
    this.print.addEventListener('click', () => window.print());
    this.send = null;  // the run's way to take a line
    this.replay = [];
    this.answers = [];
    this.form.addEventListener('submit', (event) => {
      event.preventDefault();
      // Firefox still submits the form after the line break it was asked to insert (which
      // sent the line already), with the field now empty.
      if (!this.lineBroken) this.sendLine(this.field.value);
    });
    for (const choice of this.choices) {
      choice.addEventListener('click', () => this.sendLine(choice.dataset.line));
    }
    this.changeLast.addEventListener('click', () => {
      if (this.send) restart(this.answers.slice(0, -1));
    });
    this.typeInstead.addEventListener('click', () => {
      this.typed.hidden = false;
      this.typeInstead.hidden = true;
      this.field.focus();
    });
    // Virtual keyboards send Enter as a line break inserted into the field (keyCode 229 on
    // Android), which an <input> drops without submitting its form; Firefox sends its Enter
    // key this way too.
    this.field.addEventListener('beforeinput', (event) => {
      const text = event.data ?? '';
      if (event.inputType === 'insertLineBreak' || event.inputType === 'insertParagraph' ||
          /[\r\n]/.test(text)) {
        event.preventDefault();
        this.lineBroken = true;
        setTimeout(() => { this.lineBroken = false; });
        this.sendLine(this.field.value + text.split(/[\r\n]/)[0]);
      }
    });
  }

  // A fresh run: an empty log, nothing asked yet; the view answers the program's first prompts
  // with the title's Enter and `answers`, as given before. Gives the run's side of the page.
  start(send, keepFocus = false, answers = []) {
    this.send = send;
    this.replay = answers.length ? ['', ...answers] : [];
    this.answers = [];      // the final answer to each statement so far, in order
    this.statement = 0;     // the statement being asked, 0 for none
    this.asking = null;     // the statement the next offer asks, with the count
    this.lastAsking = null;  // the one the last offer asked
    this.lastSent = '';
    this.askedText = null;  // the prompt an answer's echo follows
    this.redone = false;    // the program refused the last line
    this.asked = false;     // the form stays hidden until the program asks
    this.prompted = false;  // nothing asked yet in this run
    this.keepFocus = keepFocus;
    this.log.replaceChildren();
    this.verdict = null;       // the verdict the program is about to write
    this.result = null;        // its block in the log, once written
    this.resultInSight = false;
    this.pending = '';
    this.pendingAttribute = null;
    this.attribute = PageBridge.attribute.start;
    this.decoder = new TextDecoder();
    this.form.hidden = true;
    this.again.hidden = true;
    this.print.hidden = true;
    this.printDate.hidden = true;
    this.news.textContent = '';
    this.root.setAttribute('aria-busy', 'true');
    return {
      plain: true,
      write: (bytes) => this.write(bytes),
      markAttribute: (attribute) => { this.attribute = attribute; },
      offerLine: (kind) => this.offerLine(kind),
      statementAsked: (number, count) => this.statementAsked(number, count),
      verdictShown: (verdict) => this.verdictShown(verdict),
    };
  }

  // The page is left (it may come back from the browser's cache, on a shared device): the run,
  // its answers and its result go.
  clear() {
    this.send = null;
    this.replay = [];
    this.answers = [];
    this.log.replaceChildren();
    this.prompt.replaceChildren();
    this.progress.textContent = '';
    this.news.textContent = '';
    this.field.value = '';
    this.form.hidden = true;
    this.again.hidden = true;
    this.print.hidden = true;
    this.printDate.hidden = true;
    this.printDate.textContent = '';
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
    const written = this.pending;
    const text = written.trim();
    const attribute = this.pendingAttribute;
    const asked = this.askedText;
    this.pending = '';
    this.askedText = null;
    if (text === '') return;
    const line = document.createElement('p');
    line.className = 'line';
    // The answer as echoed (blanks it was typed with kept), without the line's end.
    const given = asked !== null && written.startsWith(asked) ? written.slice(asked.length).trimEnd() : '';
    if (given.trim() !== '' && asked.trim() !== '') {
      appendAnswered(line, asked.trimStart(), given);
    } else {
      appendWithPhoneLinks(line, text);
    }
    const foreground = PageBridge.attribute.foreground;
    if ((attribute & foreground) !== (PageBridge.attribute.start & foreground)) {
      line.classList.add('marked');
    }
    if (text === 'Redo from start') this.redone = true;
    this.log.append(line);
    if (this.verdict !== null && !this.result) this.placeResult(line);
  }

  // The program is about to ask statement `number` of `count` (again, after an answer that
  // asks it again). A new number means the line sent last was the answer to the one before.
  statementAsked(number, count) {
    if (this.statement !== 0 && number !== this.statement) this.answers.push(this.lastSent);
    this.statement = number;
    this.asking = { number, count };
  }

  // The program has just written the verdict's line (ended, or still waiting for its end).
  verdictShown(verdict) {
    if (this.statement !== 0) this.answers.push(this.lastSent);
    this.statement = 0;
    this.verdict = verdict;
    const line = this.log.lastElementChild;
    if (this.pending.trim() === '' && line) this.placeResult(line);
  }

  // The verdict's line, with the help under it; the result can be printed from now on.
  placeResult(line) {
    line.classList.add('verdict');
    this.result = ResultHelp.block(this.verdict);
    this.result.tabIndex = -1;  // the focus goes to it once it is shown
    line.replaceWith(this.result);
    this.result.prepend(line);
    this.print.hidden = false;
    this.printDate.textContent = 'Taken on ' + new Date().toLocaleDateString(undefined,
      { year: 'numeric', month: 'long', day: 'numeric' }) + '.';
    this.printDate.hidden = false;
  }

  // The program waits for a line of this kind (a PageBridge.lineKind) after its prompt.
  offerLine(kind) {
    this.askedText = this.pending;
    // A refused line is asked for again by the same prompt, which the program does not count
    // as a statement asked anew.
    const asking = this.asking ?? (this.redone ? this.lastAsking : null);
    this.asking = null;
    this.lastAsking = asking;
    if (this.replay.length) {
      this.deliver(this.replay.shift());
      return;
    }
    const number = kind === PageBridge.lineKind.number;
    this.prompt.replaceChildren();
    appendWithPhoneLinks(this.prompt, this.pending.trim());
    this.progress.textContent = asking ? `Statement ${asking.number} of ${asking.count}` : '';
    this.progress.hidden = !asking;
    this.hint.hidden = !this.redone;
    this.redone = false;
    for (const choice of this.choices) choice.hidden = number === (choice.dataset.line === '');
    // After the verdict the one line left is the exit prompt's.
    this.enter.textContent = this.result ? 'Finish (the result stays on this page)' : 'Continue';
    this.changeLast.hidden = this.answers.length === 0 || !(asking || this.result);
    this.form.hidden = false;
    this.asked = true;
    // The log grows above the form: the question and its buttons stay in sight; once the result
    // is written, the verdict and its help do, where the form follows. The title's prompt leaves
    // the page at its top.
    const resultFirstOffered = this.result && !this.resultInSight;
    if (resultFirstOffered) {
      this.resultInSight = true;
      ResultHelp.bringIntoSight(this.result);
    } else if (!this.result && this.prompted) {
      this.form.scrollIntoView({ block: 'nearest' });
    }
    this.prompted = true;
    this.root.setAttribute('aria-busy', 'false');
    if (this.keepFocus) this.guideFocus(resultFirstOffered);
  }

  // After an answer a screen reader reads what is asked now: the focus goes to the result just
  // shown or to the question (its progress and prompt), or, while the person types in the
  // field, stays there and the question is told politely.
  guideFocus(resultFirstOffered) {
    this.news.textContent = '';
    if (resultFirstOffered) {
      this.result.focus({ preventScroll: true });
    } else if (document.activeElement === this.field && !this.typed.hidden) {
      // Its parts as sentences: "Statement 2 of 10. 2. I don't enjoy ..."
      this.news.textContent = [...this.question.children]
        .map((part) => (part.hidden ? '' : part.textContent.trim()))
        .filter((text) => text !== '').map((text) => text.replace(/[^.!?:]$/, '$&.')).join(' ');
    } else {
      this.question.focus({ preventScroll: true });
    }
  }

  sendLine(line) {
    if (!this.send || !this.asked) return;
    this.asked = false;
    const focused = document.activeElement;
    // A button that was pressed keeps the focus, or gives it up to the page (as WebKit does).
    this.keepFocus = this.root.contains(focused) || !focused || focused === document.body;
    this.field.value = '';
    this.root.setAttribute('aria-busy', 'true');
    this.deliver(line);
  }

  deliver(line) {
    this.lastSent = line;
    this.send(line + '\r');
  }

  // The run has ended: its last lines stay, and a fresh run is offered.
  ended() {
    this.endLine();
    this.send = null;
    this.replay = [];
    // The focus goes on to the fresh run's button from the form, or from nothing after a line
    // sent (a browser that does not focus a tapped button).
    const focused = document.activeElement;
    const hadFocus = this.form.contains(focused) ||
      (this.keepFocus && (!focused || focused === document.body));
    this.form.hidden = true;
    this.again.hidden = false;
    this.news.textContent = '';
    this.root.setAttribute('aria-busy', 'false');
    if (hadFocus) this.again.focus();
  }
}

// A statement's line with its answer: the prompt as written, then the answer apart from it (a
// screen reader hears "needed. Your answer: 1", not "needed.1"). The page's own words are
// marked as such; the program's are the prompt and the answer as it echoed them.
function appendAnswered(element, asked, given) {
  const prompt = document.createElement('span');
  prompt.className = 'asked';
  appendWithPhoneLinks(prompt, asked);
  const answer = document.createElement('span');
  answer.className = 'given';
  const words = document.createElement('span');
  words.className = 'page-words visually-hidden';
  words.textContent = ' Your answer: ';
  answer.append(words, given);
  element.append(prompt, answer);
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
