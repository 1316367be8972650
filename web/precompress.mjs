// Writes a gzip (.gz) and a Brotli (.br) copy beside each named file of the page folder, the
// same copies that scripts/help-lines writes again for the index.html it changes.
//   node precompress.mjs DIR NAME...
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const { writeCompressedCopies } = createRequire(import.meta.url)(
  path.join(path.dirname(fileURLToPath(import.meta.url)), '../scripts/help-lines'));
const [dir, ...names] = process.argv.slice(2);
for (const name of names) writeCompressedCopies(path.join(dir, name));
