// ESLint over the page's scripts and the JavaScript that builds, tests and measures it:
//   npx eslint        (the format stage of scripts/test runs it)
import js from '@eslint/js';
import globals from 'globals';

export default [
  { ignores: ['build*/', 'node_modules/'] },
  js.configs.recommended,
  { linterOptions: { reportUnusedDisableDirectives: 'error' } },
  {
    // The page's own modules, which the build bundles into one script; Terminal comes from
    // xterm.js, createTarvelo from the program's tarvelo.js.
    files: ['web/**/*.js'],
    languageOptions: {
      sourceType: 'module',
      globals: { ...globals.browser, Terminal: 'readonly', createTarvelo: 'readonly' },
    },
  },
  {
    // Put around the program's emscripten script: the WebAssembly compiled once for every run
    // (tarvelo.wasm.js holds it as base64 for the page opened as a file), and each run's use of it.
    files: ['src/browser/*.js'],
    languageOptions: {
      sourceType: 'script',
      globals: { ...globals.browser, tarveloWasmBase64: 'readonly' },
    },
  },
  {
    files: ['src/browser/*.pre.js'],
    languageOptions: {
      globals: { Module: 'writable', abort: 'readonly', tarveloWasmModule: 'readonly' },
    },
  },
  {
    // Node.js: the page build's scripts, the page tests (whose callbacks run in the page), the
    // benchmark and the mutation tests.
    files: ['**/*.mjs', 'tests/mutation/run'],
    languageOptions: {
      sourceType: 'module',
      globals: { ...globals.node, ...globals.browser },
    },
  },
  {
    files: ['scripts/help-lines'],
    languageOptions: { sourceType: 'commonjs', globals: globals.node },
  },
];
