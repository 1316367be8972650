// The page folder as a server takes it: beside each file but the icon, a gzip and a Brotli copy
// that unpack to that file's bytes as they are now, and no copy without its file.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import zlib from 'node:zlib';

import { pageDir } from './harness.mjs';

test('every file of the page folder but the icon has .gz and .br copies of its bytes', () => {
  const names = fs.readdirSync(pageDir);
  const files = names.filter((name) => !/\.(gz|br)$/.test(name));
  const copies = names.filter((name) => /\.(gz|br)$/.test(name));
  assert.ok(files.includes('tarvelo.wasm'), files.join(' '));
  for (const name of files.filter((file) => file !== 'icon.png')) {
    const bytes = fs.readFileSync(path.join(pageDir, name));
    for (const [suffix, unpack] of [['.gz', zlib.gunzipSync], ['.br', zlib.brotliDecompressSync]]) {
      const copy = path.join(pageDir, name + suffix);
      assert.ok(fs.existsSync(copy), `no ${name + suffix}`);
      assert.ok(unpack(fs.readFileSync(copy)).equals(bytes), `${name + suffix} is not ${name}`);
    }
  }
  assert.deepEqual(copies.filter((copy) => !files.includes(copy.replace(/\.(gz|br)$/, ''))), []);
});
