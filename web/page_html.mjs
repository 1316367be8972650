// Writes the page's index.html as it is sent: page.css inline in place of the <link> to it, so
// that no request holds the first frame; the query of the window that opens the console, from
// the console's screen module, put where `(--console-fits)` stands in an @media rule of the
// style or a media attribute of the document; and the comments of both left out (they are for
// their readers, and the page is sent to phones) but the places that scripts/help-lines fills.
//   node web/page_html.mjs INDEX.html PAGE.css MODULE_DIR OUTPUT.html
import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const [indexFile, styleFile, moduleDir, output] = process.argv.slice(2);
if (!output) {
  console.error('usage: node web/page_html.mjs INDEX.html PAGE.css MODULE_DIR OUTPUT.html');
  process.exit(2);
}
const { ConsoleScreen } = await import(pathToFileURL(path.join(moduleDir, 'screen.js')).href);
const queries = new Map([['--console-fits', ConsoleScreen.fitsQuery()]]);
const named = (text) => text.replace(/\((--[\w-]+)\)/g, (use, name) => {
  if (!queries.has(name)) throw new Error(`no query named ${name}`);
  return queries.get(name);
});
const style = fs.readFileSync(styleFile, 'utf8').replace(/\/\*[\s\S]*?\*\//g, '')
  .replace(/@media ([^{]*)\{/g, (rule, query) => `@media ${named(query)}{`)
  .replace(/\n\s*\n/g, '\n');
const link = '<link rel="stylesheet" href="page.css">';
const page = fs.readFileSync(indexFile, 'utf8');
if (!page.includes(link)) throw new Error(`${indexFile} has no ${link}`);
const html = page.replace(/<!--(?! help-lines: )[\s\S]*?-->\n?/g, '')
  .replace(link, () => `<style>\n${style}</style>`)
  .replace(/ media="([^"]*)"/g, (attribute, query) => ` media="${named(query)}"`);
fs.writeFileSync(output, html);
