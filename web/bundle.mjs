// Bundles the page's ES modules into one classic script: a page opened as a file runs no module
// script in Chromium, and one file is one request. Each module's body becomes a function of its
// own, run once in the order of the imports (a module before those that import it), its imports
// taken from the exports of those it names; the whole is then minified.
//   node web/bundle.mjs MODULE_DIR ENTRY OUTPUT
// MODULE_DIR holds every module (the page's own and the ones the build writes); ENTRY is the
// module to start from (page.js). Only what the page's modules use is understood: named imports
// from a relative file ('./run.js'), and `export` before a declaration or as a list.
import fs from 'node:fs';
import path from 'node:path';

import { parse } from 'acorn';
import { minify } from 'terser';

const [moduleDir, entry, output] = process.argv.slice(2);
if (!output) {
  console.error('usage: node web/bundle.mjs MODULE_DIR ENTRY OUTPUT');
  process.exit(2);
}

function fail(file, node, why) {
  throw new Error(`${path.join(moduleDir, file)}:${node.loc.start.line}: ${why}`);
}

// One module: its body with the import and export syntax taken out, what it imports from which
// file, and the names it exports.
function readModule(file) {
  const text = fs.readFileSync(path.join(moduleDir, file), 'utf8');
  const tree = parse(text, { ecmaVersion: 'latest', sourceType: 'module', locations: true });
  const imports = [];  // { from, bindings: [[exported, local]] }
  const exports = [];
  const cuts = [];     // [start, end, replacement]
  for (const node of tree.body) {
    if (node.type === 'ImportDeclaration') {
      const from = node.source.value;
      if (!/^\.\/[\w.-]+\.js$/.test(from)) fail(file, node, `an import from '${from}'`);
      const bindings = node.specifiers.map((specifier) => {
        if (specifier.type !== 'ImportSpecifier') fail(file, node, 'an import other than { name }');
        return [specifier.imported.name, specifier.local.name];
      });
      imports.push({ from: from.slice(2), bindings });
      cuts.push([node.start, node.end, '']);
    } else if (node.type === 'ExportNamedDeclaration') {
      if (node.source) fail(file, node, 'an export from another module');
      if (node.declaration) {
        const declaration = node.declaration;
        if (declaration.type === 'VariableDeclaration') {
          for (const declarator of declaration.declarations) {
            if (declarator.id.type !== 'Identifier') fail(file, node, 'an exported pattern');
            exports.push(declarator.id.name);
          }
        } else {
          exports.push(declaration.id.name);
        }
        cuts.push([node.start, declaration.start, '']);
      } else {
        for (const specifier of node.specifiers) {
          const renamed = specifier.local.name !== specifier.exported.name;
          if (renamed) fail(file, node, 'a renamed export');
          exports.push(specifier.local.name);
        }
        cuts.push([node.start, node.end, '']);
      }
    } else if (/^Export/.test(node.type)) {
      fail(file, node, 'a default or star export');
    }
  }
  let body = text;
  for (const [start, end, replacement] of cuts.reverse()) {
    body = body.slice(0, start) + replacement + body.slice(end);
  }
  return { file, body: body.trim(), imports, exports };
}

// The modules from the entry down, each after every module it imports.
const ordered = [];
const state = new Map();  // file: 'reading' | 'done'
function visit(file, importer) {
  if (state.get(file) === 'done') return;
  if (state.get(file) === 'reading') throw new Error(`${file} imports itself through ${importer}`);
  if (!fs.existsSync(path.join(moduleDir, file))) {
    throw new Error(`${importer ?? 'the entry'} imports ${file}, which is not in ${moduleDir}`);
  }
  state.set(file, 'reading');
  const module = readModule(file);
  for (const { from } of module.imports) visit(from, file);
  state.set(file, 'done');
  ordered.push(module);
}
visit(entry, null);

const exportsOf = new Map(ordered.map((module) => [module.file, new Set(module.exports)]));
const parts = ordered.map((module) => {
  const taken = module.imports.map(({ from, bindings }) => {
    for (const [exported] of bindings) {
      if (!exportsOf.get(from).has(exported)) {
        throw new Error(`${module.file} imports ${exported}, which ${from} does not export`);
      }
    }
    const names = bindings.map(([exported, local]) =>
      (exported === local ? local : `${exported}: ${local}`));
    return `const { ${names.join(', ')} } = modules['${from}'];\n`;
  }).join('');
  return `// ${module.file}\nmodules['${module.file}'] = (function () {\n${taken}${module.body}\n` +
    `return { ${module.exports.join(', ')} };\n})();\n`;
});
const bundle = `(function () {\n'use strict';\nconst modules = {};\n\n${parts.join('\n')}})();\n`;
// Sent to phones on slow connections: minified (a third fewer bytes, compressed).
const { code } = await minify(bundle, { ecma: 2020, compress: { passes: 2 }, mangle: true });
fs.writeFileSync(output,
  `// The page's scripts, bundled by the page build from its modules (web/bundle.mjs).\n${code}\n`);
