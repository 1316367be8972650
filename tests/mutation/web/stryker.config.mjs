// Mutation testing of the page's scripts: Stryker plants one change at a time in web/*.js (or in
// src/browser/*.js, which the build links into tarvelo.js) and runs the page tests (tests/web/,
// headless Chromium) against a page folder holding the mutated scripts. Started by
// tests/mutation/web/run from the repository's root.
const output = process.env.TARVELO_MUTATION_DIR ?? 'build-mutation-web';

export default {
  mutate: ['web/**/*.js', 'src/browser/*.js'],
  testRunner: 'command',
  commandRunner: { command: 'node tests/mutation/web/page-tests.mjs' },
  coverageAnalysis: 'off',
  // Each test run starts Chromium for every test file: three runs at once keep the machine's
  // other work going (fewer where TARVELO_JOBS allows fewer cores).
  concurrency: Number(process.env.TARVELO_MUTATION_JOBS ??
    Math.min(3, Number(process.env.TARVELO_JOBS) || 3)),
  // page-tests.mjs ends a run that hangs itself (and closes its browsers) after 480 s; Stryker's
  // own limit, the normal run's time times the factor plus this much, stays above it even when
  // the normal run was the runner's own, before the shards (and Stryker's took no time).
  timeoutMS: 540000,
  timeoutFactor: 1.5,
  // The sandbox needs the scripts (and the bundler beside them), the page tests, their recorded
  // sessions, the README's screenshots they compare with, and the help lines' renderer.
  ignorePatterns: ['/*', '!/web', '!/tests', '/tests/*', '!/tests/web', '!/tests/transcripts',
    '!/tests/mutation', '!/package.json', '!/docs', '!/scripts', '/scripts/*',
    '!/scripts/help-lines', '!/src', '/src/*', '!/src/browser'],
  tempDirName: `${output}/sandboxes`,
  reporters: ['clear-text', 'progress', 'html', 'json'],
  htmlReporter: { fileName: `${output}/report.html` },
  jsonReporter: { fileName: `${output}/report.json` },
  clearTextReporter: { allowColor: false, logTests: false, reportScoreTable: true },
  thresholds: { high: 90, low: 90, break: null },
};
