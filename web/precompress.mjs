// Writes a gzip (.gz) and a Brotli (.br) copy beside each named file of the page folder, at the
// strongest settings, for a server that sends a file's compressed copy in its place.
//   node precompress.mjs DIR NAME...
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

const [dir, ...names] = process.argv.slice(2);
for (const name of names) {
  const file = path.join(dir, name);
  const bytes = fs.readFileSync(file);
  fs.writeFileSync(`${file}.gz`, zlib.gzipSync(bytes, { level: zlib.constants.Z_BEST_COMPRESSION }));
  fs.writeFileSync(`${file}.br`, zlib.brotliCompressSync(bytes, {
    params: {
      [zlib.constants.BROTLI_PARAM_QUALITY]: zlib.constants.BROTLI_MAX_QUALITY,
      [zlib.constants.BROTLI_PARAM_MODE]: name.endsWith('.wasm')
        ? zlib.constants.BROTLI_MODE_GENERIC : zlib.constants.BROTLI_MODE_TEXT,
      [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length,
    },
  }));
}
