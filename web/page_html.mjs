// Writes the page's index.html as it is sent: page.css inline in place of the <link> to it, so
// that no request holds the first frame; each query that page.css names with
// `@custom-media --name QUERY;` put where `(--name)` stands in an @media rule of the style or a
// media attribute of the document, so that a query is written once; and the comments of both
// left out (they are for their readers, and the page is sent to phones) but the places that
// scripts/help-lines fills.
//   node web/page_html.mjs INDEX.html PAGE.css OUTPUT.html
import fs from 'node:fs';

const [indexFile, styleFile, output] = process.argv.slice(2);
if (!output) {
  console.error('usage: node web/page_html.mjs INDEX.html PAGE.css OUTPUT.html');
  process.exit(2);
}
const queries = new Map();
let style = fs.readFileSync(styleFile, 'utf8').replace(/^@custom-media (--[\w-]+) ([^;]+);\n/gm,
  (definition, name, query) => {
    queries.set(name, query);
    return '';
  });
const named = (text) => text.replace(/\((--[\w-]+)\)/g, (use, name) => {
  if (!queries.has(name)) throw new Error(`${name} is used but not defined in ${styleFile}`);
  return queries.get(name);
});
style = style.replace(/@media ([^{]*)\{/g, (rule, query) => `@media ${named(query)}{`)
  .replace(/\/\*[\s\S]*?\*\//g, '').replace(/\n\s*\n/g, '\n');
const link = '<link rel="stylesheet" href="page.css">';
const page = fs.readFileSync(indexFile, 'utf8');
if (!page.includes(link)) throw new Error(`${indexFile} has no ${link}`);
const html = page.replace(/<!--(?! help-lines: )[\s\S]*?-->\n?/g, '')
  .replace(link, () => `<style>\n${style}</style>`)
  .replace(/ media="([^"]*)"/g, (attribute, query) => ` media="${named(query)}"`);
fs.writeFileSync(output, html);
