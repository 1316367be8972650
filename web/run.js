// One run of the program at a time: a fresh module instance per run, the bytes sent to it (its
// keys, or the plain view's lines) queued until it takes them, and its end. A run that stops
// before it wrote anything could not instantiate its WebAssembly.
'use strict';

// eslint-disable-next-line no-unused-vars
class ProgramRuns {
  // noWasm: called when a run could not start for want of WebAssembly.
  constructor(noWasm) {
    this.noWasm = noWasm;
    this.current = null;  // the keys of the run in progress
  }

  // The keys end up nowhere from now on; the run's instance is dropped once it waits.
  forget() {
    this.current = null;
  }

  // Starts a run on a view's side (write, and the plain view's marks and answer controls; in
  // either view statementAsked(number, count) and verdictShown(verdict), a PageBridge.verdict);
  // ended(status) follows its end. Gives back its keys: send(text).
  start(side, ended) {
    const typed = [];  // byte arrays, oldest first
    let wake = null;
    const keys = {
      send(data) {
        typed.push(new TextEncoder().encode(data));
        if (wake) wake();
      },
    };
    this.current = keys;
    const page = Object.assign({
      takeKeys: (capacity) => takeBytes(typed, capacity),
      waitForKeys(timeoutMilliseconds) {
        if (typed.length) return Promise.resolve();
        if (side.waiting) side.waiting(true);
        return new Promise((resolve) => {
          let timer = null;
          wake = () => {
            wake = null;
            if (side.waiting) side.waiting(false);
            if (timer !== null) clearTimeout(timer);
            resolve();
          };
          if (timeoutMilliseconds >= 0) timer = setTimeout(wake, timeoutMilliseconds);
        });
      },
      discardKeys() {
        typed.length = 0;
      },
      // Where the program is, for a side that shows more than its text.
      statementAsked() {},
      verdictShown() {},
    }, side);
    let written = false;
    const write = page.write;
    page.write = (bytes) => {
      written = true;
      write(bytes);
    };
    const end = (status) => {
      if (this.current !== keys) return;
      this.current = null;
      ended(status);
    };
    const abort = () => {
      if (this.current === keys && !written) {
        this.current = null;
        this.noWasm();
      } else {
        end(null);
      }
    };
    createTarvelo({ page: page, onExit: end, onAbort: abort }).catch(abort);
    return keys;
  }
}

// Up to `capacity` bytes from the front of the queue of byte arrays, as one array.
function takeBytes(typed, capacity) {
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
}
