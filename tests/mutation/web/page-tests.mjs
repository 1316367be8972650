// One test run of a mutant: the built page folder copied with the sandbox's mutated scripts in
// place of its own, then the page tests against that folder, stopped at the first failing test.
// Stryker names the mutant to switch on in __STRYKER_ACTIVE_MUTANT__ (none for the first,
// unmutated run); the page's scripts run in the browser, so the name is written into each module
// just before Stryker's own header.
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import readline from 'node:readline';

const builtPage = process.env.TARVELO_BUILT_PAGE;
if (!builtPage || !fs.existsSync(path.join(builtPage, 'index.html'))) {
  console.error('TARVELO_BUILT_PAGE must name the page folder built by scripts/build-web');
  process.exit(2);
}
const jobs = process.env.TARVELO_MUTATION_TEST_JOBS ?? '3';
// Well above a normal run's time: a mutant that makes a test wait that long has hung the page.
const limitSeconds = Number(process.env.TARVELO_MUTATION_RUN_LIMIT ?? 480);
const verbose = Boolean(process.env.TARVELO_MUTATION_VERBOSE);

const active = process.env.__STRYKER_ACTIVE_MUTANT__;
// The runner tested the unmutated page already, before its first shard.
if (active === undefined && process.env.TARVELO_MUTATION_PAGE_PASSED) process.exit(0);
const switchOn = active === undefined ? '' :
  `globalThis.__stryker__ = { activeMutant: ${JSON.stringify(active)} };\n`;
const strykerHeader = 'function stryNS_9fa48(';

// The page in a folder of its own, so the screenshots the tests take beside it go with it; its
// modules beside it as the build gathers them, the sandbox's mutated ones in place of their own,
// bundled into its page.js as the build does.
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'tarvelo-mutant-'));
const page = path.join(scratch, 'page');
const modules = path.join(scratch, 'page-modules');
fs.cpSync(builtPage, page, { recursive: true });
fs.cpSync(path.join(builtPage, '../page-modules'), modules, { recursive: true });
const mutated = new Set();
for (const name of fs.readdirSync('web').filter((file) => file.endsWith('.js'))) {
  if (!fs.existsSync(path.join(modules, name))) continue;  // not part of the page
  const script = fs.readFileSync(path.join('web', name), 'utf8');
  const header = script.indexOf(strykerHeader);
  if (header >= 0) mutated.add(name);
  fs.writeFileSync(path.join(modules, name),
    header < 0 ? script : script.slice(0, header) + switchOn + script.slice(header));
}
execFileSync(process.execPath, ['web/bundle.mjs', modules, 'page.js', path.join(page, 'page.js')]);
// The page's own scripts that the build links into tarvelo.js (src/browser/): compiled_wasm.js
// at its top as written, shared_wasm.pre.js inside the module with its blanks taken out. A
// mutated one takes the place of its linked text in the copy's tarvelo.js; the run leaves the
// scripts as linked beside the page folder, in page-linked/.
const linkedPlaces = {
  'compiled_wasm.js': (program, linked) => [program.indexOf(linked), linked.length],
  'shared_wasm.pre.js': (program) => {
    const start = program.indexOf('Module["instantiateWasm"]=');
    return [start, program.indexOf('return{}};', start) + 'return{}};'.length - start];
  },
};
const linkedDir = path.join(builtPage, '../page-linked');
for (const [name, place] of Object.entries(linkedPlaces)) {
  const source = path.join('src/browser', name);
  if (!fs.existsSync(source)) continue;
  const script = fs.readFileSync(source, 'utf8');
  const header = script.indexOf(strykerHeader);
  if (header < 0) continue;
  mutated.add(name);
  const programFile = path.join(page, 'tarvelo.js');
  const program = fs.readFileSync(programFile, 'utf8');
  const [start, length] = place(program, fs.readFileSync(path.join(linkedDir, name), 'utf8'));
  if (start < 0 || length <= 0) throw new Error(`${name} not found in tarvelo.js`);
  fs.writeFileSync(programFile, program.slice(0, start) + script.slice(0, header) + switchOn +
    script.slice(header) + '\n' + program.slice(start + length));
}

// The console's screen module gives the build the query that chooses the view, in index.html:
// a mutant of it makes that page again as the build does, with the help lines filled in.
if (mutated.has('screen.js')) {
  execFileSync(process.execPath, ['web/page_html.mjs', 'web/index.html', 'web/page.css', modules,
    path.join(page, 'index.html')]);
  execFileSync(process.execPath, ['scripts/help-lines', page, 'web/help-lines.json'], { stdio: 'ignore' });
}

// Every test file but the one of the other browser engines (Firefox and WebKit run the same
// scripts as Chromium, and starting them, WebKit under Xvfb, takes a third of a run's time) and
// the one of the folder's compressed copies, which are of the built scripts, not the mutated.
// The screen reader's test (a desktop with Orca, two minutes or more) runs only once the others
// have passed: most mutants fail one of those within seconds. TARVELO_MUTATION_SCREEN_READER=0
// leaves it out, for a first run over many mutants whose survivors then run again with it.
const slowFiles = ['screen-reader.test.mjs'];
const withSlow = process.env.TARVELO_MUTATION_SCREEN_READER !== '0';
// The test files that drive most of a script's lines go first, so that most mutants fail
// within seconds; the rest follow in the order of their names.
const firstFor = {
  'blink.js': ['help', 'screens'],
  'controls.js': ['views', 'accessibility', 'typing'],
  'help.js': ['help', 'accessibility', 'document'],
  'keys.js': ['typing', 'phone', 'views'],
  'page.js': ['views', 'first-frame', 'guide'],
  'plain.js': ['guide', 'views', 'accessibility', 'phone'],
  'run.js': ['typing', 'transcripts', 'bridge'],
  'screen.js': ['screens', 'typing', 'bell'],
  'compiled_wasm.js': ['privacy', 'views', 'first-frame'],
  'shared_wasm.pre.js': ['views', 'privacy', 'typing'],
};
const first = [...mutated].flatMap((name) => firstFor[name] ?? [])
  .map((name) => `${name}.test.mjs`);
const rank = (file) => (first.includes(file) ? first.indexOf(file) : first.length);
const testFiles = fs.readdirSync('tests/web').filter((file) => file.endsWith('.test.mjs') &&
  !['engines.test.mjs', 'folder.test.mjs'].includes(file)).sort()
  .sort((a, b) => rank(a) - rank(b));
const phases = [testFiles.filter((file) => !slowFiles.includes(file)),
  testFiles.filter((file) => withSlow && slowFiles.includes(file))]
  .map((files) => files.map((file) => path.join('tests/web', file)));

let failed = false;
let run = null;
// The first failure as the runner reports it, which Stryker keeps as the reason of the kill.
const failure = [];
const stop = (why) => {
  if (failed) return;
  failed = true;
  if (failure.length === 0) failure.push(why);
  if (verbose) console.error(`stopping the page tests: ${why}`);
  try {
    if (run) process.kill(-run.pid, 'SIGTERM');
  } catch {
    // Already gone.
  }
};
// Stryker ends a run it gives up on, or all of them when it stops: the tests go with it.
for (const signal of ['SIGTERM', 'SIGINT', 'SIGHUP']) {
  process.on(signal, () => {
    stop(signal);
    fs.rmSync(scratch, { recursive: true, force: true });
    process.exit(1);
  });
}
const timer = setTimeout(() => stop(`no end after ${limitSeconds} s`), limitSeconds * 1000);
// A test file stopped with the others reports itself as failed; the first failing test inside a
// file (an indented line) names the reason better.
let failedTest = null;
let status = 0;
for (const files of phases) {
  if (failed || status !== 0 || files.length === 0) break;
  // The test runner leads a process group of its own with the test files' processes, so one
  // signal reaches them all; each closes its Chromium on SIGTERM.
  run = spawn(process.execPath,
    ['--test', `--test-concurrency=${jobs}`, '--test-reporter=tap', ...files],
    { detached: true, stdio: ['ignore', 'pipe', verbose ? 'inherit' : 'ignore'],
      env: { ...process.env, TARVELO_PAGE_DIR: page } });
  readline.createInterface({ input: run.stdout }).on('line', (line) => {
    if (verbose) console.log(line);
    if (/^\s*not ok /.test(failure[0]) && failure.length < 12 && !failure.at(-1).endsWith('...')) {
      failure.push(line.trim());
    }
    if (/^\s+not ok /.test(line)) failedTest ??= line.trim();
    if (/^\s*not ok /.test(line)) {
      if (failure.length === 0) failure.push(line.trim());
      stop(line.trim());
    }
  });
  status = await new Promise((resolve) => run.on('close', (code) => resolve(code)));
}
clearTimeout(timer);

// Any browser of this run that outlived its test process.
for (const pid of fs.readdirSync('/proc').filter((entry) => /^\d+$/.test(entry))) {
  try {
    const environment = fs.readFileSync(`/proc/${pid}/environ`, 'latin1').split('\0');
    if (environment.includes(`TARVELO_PAGE_DIR=${page}`)) process.kill(Number(pid), 'SIGKILL');
  } catch {
    // Ended meanwhile, or not ours to read.
  }
}
fs.rmSync(scratch, { recursive: true, force: true });
if (failedTest && /\.test\.mjs$/.test(failure[0])) failure.splice(0, failure.length, failedTest);
if (failure.length > 0) console.log(failure.join('\n'));
process.exitCode = failed || status !== 0 ? 1 : 0;
