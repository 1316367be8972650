// The README's and the man page's crisis text say what the page says: the help lines of
// web/help-lines.json as scripts/help-lines writes them out as text, block by block (the primary
// line, the heading of the others, each other line, the last resort). And the README's header
// for hosting the page is the page's own content security policy.
//   node tests/help_lines/docs_check.mjs README.md tarvelo.1 web/help-lines.json \
//     scripts/help-lines web/index.html
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { test } from 'node:test';

const [readme, manPage, linesFile, script, page] = process.argv.slice(2).map((file) => path.resolve(file));
const helpLines = createRequire(import.meta.url)(script);
const expected = helpLines.textBlocks(helpLines.readLines(linesFile));

const joined = (lines) => lines.map((line) => line.trim()).join(' ').trim();

// From "**If you are in crisis now:**" to the next heading: paragraphs and list items, in plain
// text (bold marks dropped, wrapped lines joined).
function readmeBlocks(text) {
  const start = text.indexOf('**If you are in crisis now:**');
  assert.notEqual(start, -1, 'README.md: no "**If you are in crisis now:**"');
  const end = text.indexOf('\n#', start);
  const blocks = [];
  for (const paragraph of text.slice(start, end === -1 ? undefined : end).split(/\n\s*\n/)) {
    const lines = paragraph.replace(/\*\*/g, '').split('\n').filter((line) => line.trim() !== '');
    if (lines.length === 0) continue;
    if (!lines[0].startsWith('- ')) {
      blocks.push(joined(lines));
      continue;
    }
    let item = null;
    for (const line of lines) {
      if (line.startsWith('- ')) {
        if (item) blocks.push(joined(item));
        item = [line.slice(2)];
      } else {
        item.push(line);
      }
    }
    blocks.push(joined(item));
  }
  return blocks;
}

// The HELP section up to the next section: each paragraph (.PP) and item (.IP) in plain text.
function manBlocks(text) {
  const start = text.indexOf('\n.SH HELP\n');
  assert.notEqual(start, -1, 'tarvelo.1: no HELP section');
  const blocks = [];
  let block = [];
  const end = () => {
    if (block.length) blocks.push(joined(block));
    block = [];
  };
  for (const line of text.slice(start + '\n.SH HELP\n'.length).split('\n')) {
    if (line.startsWith('.SH')) break;
    if (line.startsWith('.PP') || line.startsWith('.IP')) {
      end();
    } else if (line.startsWith('.')) {
      assert.fail(`tarvelo.1: a request the check does not read in HELP: ${line}`);
    } else {
      block.push(line.replace(/\\-/g, '-').replace(/\\&/g, ''));
    }
  }
  end();
  return blocks;
}

test('the README\'s crisis text is the help lines\' text', () => {
  assert.deepEqual(readmeBlocks(fs.readFileSync(readme, 'utf8')), expected);
});

test('the man page\'s HELP section is the help lines\' text', () => {
  assert.deepEqual(manBlocks(fs.readFileSync(manPage, 'utf8')), expected);
});

test('the README\'s policy header for a server is the page\'s own policy', () => {
  const policy = fs.readFileSync(page, 'utf8')
    .match(/<meta http-equiv="Content-Security-Policy" content="([^"]*)">/)?.[1];
  assert.ok(policy, 'index.html: no policy');
  const header = fs.readFileSync(readme, 'utf8').match(/add_header Content-Security-Policy "([^"]*)"/)?.[1];
  assert.equal(header, `${policy}; frame-ancestors 'none'`);
});
