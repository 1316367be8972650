// A seeded share of the lines of the page's scripts, as Stryker's --mutate ranges: a run over a
// sample of the mutants, which repeats with the same seed on the same sources. Lines that hold
// only a comment or nothing are left out; --whole names scripts to take every line of; --rest
// gives the lines the same sample leaves, so that the two runs together take every line.
// Usage: node tests/mutation/web/sample.mjs [--seed N] [--share 0.5] [--whole web/a.js,web/b.js]
//                                           [--rest]
import fs from 'node:fs';
import path from 'node:path';

const options = { seed: 20, share: 0.5, whole: '', rest: false };
for (let i = 2; i < process.argv.length; i += 1) {
  const name = process.argv[i].replace(/^--/, '');
  if (name === 'rest') options.rest = true;
  else if (name in options) options[name] = process.argv[++i];
  else {
    console.error('usage: sample.mjs [--seed N] [--share 0.5] [--whole web/a.js,web/b.js] [--rest]');
    process.exit(2);
  }
}
const whole = new Set(options.whole.split(',').filter(Boolean));

// mulberry32, as the C++ driver uses.
let state = Number(options.seed) >>> 0;
const random = () => {
  state = (state + 0x6d2b79f5) >>> 0;
  let t = state;
  t = Math.imul(t ^ (t >>> 15), t | 1);
  t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
  return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
};

const ranges = [];
for (const name of fs.readdirSync('web').filter((file) => file.endsWith('.js')).sort()) {
  const file = path.posix.join('web', name);
  const lines = fs.readFileSync(file, 'utf8').split('\n');
  let first = null;
  lines.forEach((line, index) => {
    const code = line.trim() !== '' && !line.trim().startsWith('//');
    // Every line draws, so that a script's sample does not depend on the others'.
    const sampled = code && (random() < Number(options.share) || whole.has(file));
    const taken = options.rest ? code && !sampled : sampled;
    if (taken && first === null) first = index + 1;
    if (!taken && first !== null) {
      ranges.push(`${file}:${first}-${index}`);
      first = null;
    }
  });
  if (first !== null) ranges.push(`${file}:${first}-${lines.length}`);
}
console.log(ranges.join(','));
