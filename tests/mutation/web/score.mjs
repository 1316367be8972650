// The score of a mutation run of the page's scripts over its non-equivalent mutants: reads
// Stryker's report.json and the list of equivalent mutants beside this script, prints the
// counts per file, every mutant that survived and is not on the list, and every entry of the
// list that matched no mutant (stale). An equivalent mutant that a test caught is counted as
// equivalent and named, with the test that failed.
// Usage: node tests/mutation/web/score.mjs [build-mutation-web/report.json [later.json ...]]
// A later report, of a run over some of the same lines after tests were added, gives the
// status of each mutant it holds too (the same file, place, mutator and replacement).
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const [reportFile = 'build-mutation-web/report.json', ...laterFiles] = process.argv.slice(2);
const report = JSON.parse(fs.readFileSync(reportFile, 'utf8'));
const mutantKey = (file, mutant) => [path.basename(file), mutant.location.start.line,
  mutant.location.start.column, mutant.mutatorName, mutant.replacement].join(' ');
const later = new Map();
for (const laterFile of laterFiles) {
  for (const [file, { source, mutants }] of Object.entries(JSON.parse(fs.readFileSync(laterFile, 'utf8')).files)) {
    const laterLines = source.split('\n');
    for (const mutant of mutants) later.set(mutantKey(file, mutant), { mutant, lines: laterLines });
  }
}
let overridden = 0;

// Each entry: file | mutator | a piece of the mutant's line with the mutated code in [[ ]] |
// the replacement | why no input to the page can tell it apart.
const equivalents = fs.readFileSync(path.join(here, 'equivalent'), 'utf8').split('\n')
  .filter((line) => line.trim() !== '' && !line.startsWith('#'))
  .map((line) => {
    const [file, mutator, code, replacement, reason] = line.split(' | ').map((part) => part.trim());
    if (!reason) throw new Error(`an entry of tests/mutation/web/equivalent needs five fields: ${line}`);
    return { file, mutator, code, replacement, reason, matched: 0 };
  });

const detected = new Set(['Killed', 'Timeout']);
const rows = [];
const unexplained = [];
let misplaced = 0;
for (const [file, { source, mutants }] of Object.entries(report.files)) {
  const lines = source.split('\n');
  const counts = { file, mutants: mutants.length, caught: 0, equivalent: 0, survived: 0, other: 0 };
  for (const earlier of mutants) {
    const { mutant, lines: mutantLines } = later.get(mutantKey(file, earlier)) ?? { mutant: earlier, lines };
    if (mutant !== earlier && mutant.status !== earlier.status) overridden += 1;
    const { start, end } = mutant.location;
    const line = mutantLines[start.line - 1];
    const close = end.line === start.line ? end.column - 1 : line.length;
    const marked = line.slice(0, start.column - 1) + '[[' + line.slice(start.column - 1, close) +
      ']]' + line.slice(close);
    const entry = equivalents.find((candidate) => file.endsWith(candidate.file) &&
      candidate.mutator === mutant.mutatorName && candidate.replacement === mutant.replacement &&
      marked.includes(candidate.code));
    const where = `${file}:${start.line}:${start.column} ${mutant.mutatorName} -> ${mutant.replacement}`;
    if (detected.has(mutant.status) && entry) {
      // A test that failed for another reason (a loaded machine): the entry's reason stands,
      // but say so, as it may also be wrong.
      entry.matched += 1;
      counts.equivalent += 1;
      misplaced += 1;
      console.log(`listed as equivalent but caught: ${where}\n    ${mutant.statusReason?.split('\n')[0]}`);
    } else if (detected.has(mutant.status)) {
      counts.caught += 1;
    } else if (mutant.status === 'Survived' || mutant.status === 'NoCoverage') {
      if (entry) {
        entry.matched += 1;
        counts.equivalent += 1;
      } else {
        counts.survived += 1;
        unexplained.push(`${where}\n    ${line.trim()}`);
      }
    } else {
      counts.other += 1;  // compile or runtime errors, ignored mutants
      if (mutant.status !== 'Ignored') console.log(`${mutant.status}: ${where}`);
    }
  }
  rows.push(counts);
}

if (unexplained.length) console.log(`Survived, not equivalent:\n${unexplained.join('\n')}`);
for (const entry of equivalents.filter((candidate) => candidate.matched === 0)) {
  console.log(`equivalent entry that matched no survivor: ${entry.file} | ${entry.mutator} | ${entry.code}`);
}
const total = { file: 'all', mutants: 0, caught: 0, equivalent: 0, survived: 0, other: 0 };
for (const row of rows) for (const key of Object.keys(row)) if (key !== 'file') total[key] += row[key];
console.log('\nfile        mutants  caught  equivalent  survived  other  caught of non-equivalent');
for (const row of [...rows, total]) {
  const scored = row.caught + row.survived;
  const share = scored ? (100 * row.caught / scored).toFixed(1) + ' %' : '-';
  console.log(`${row.file.padEnd(12)}${String(row.mutants).padStart(7)}${String(row.caught).padStart(8)}` +
    `${String(row.equivalent).padStart(12)}${String(row.survived).padStart(10)}` +
    `${String(row.other).padStart(7)}  ${share}`);
}
process.exitCode = 0;
if (overridden) console.log(`${overridden} mutants have a new status from the later reports`);
if (misplaced) console.log(`${misplaced} listed as equivalent were caught: check them`);
