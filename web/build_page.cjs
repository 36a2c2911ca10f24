// Makes kestrin.html: the page's markup with everything it needs inlined (its
// styles, the WebAssembly core and the decoder of the packed parts, the
// bundled script, the tool bar pictures and the samples), so that the one
// file is the whole program and asks no network for anything.
//
//   node build_page.cjs --core kestrin_core_web.js --wasm kestrin_core_web.wasm
//                       --unpacker kestrin_unpacker.wasm --samples DIR --icons DIR
//                       --xz PROGRAM --out FILE
//
// esbuild comes from the folders in NODE_PATH. The page must
// stay within its size, whole and gzip-compressed; a page over it fails the
// build and is not written.
'use strict';
const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');
const vm = require('vm');
const esbuild = require('esbuild');

const budget = { bytes: 400000, gzipped: 150000 };

function options(argv) {
  const given = {};
  for (let i = 2; i + 1 < argv.length; i += 2) given[argv[i].replace(/^--/, '')] = argv[i + 1];
  for (const name of ['core', 'wasm', 'unpacker', 'samples', 'icons', 'xz', 'out'])
    if (!given[name]) throw new Error(`build_page: --${name} is missing`);
  return given;
}

// Text inside <script> ends at the first "</script"; a "<!--" there can hide
// that end.
const scriptSafe = (text) => text.replace(/<\/(script)/gi, '<\\/$1').replace(/<!--/g, '<\\!--');

function readFolder(folder, extension) {
  const files = {};
  for (const name of fs.readdirSync(folder).filter((n) => n.endsWith(extension)).sort())
    files[name] = fs.readFileSync(path.join(folder, name), 'utf8');
  return files;
}

async function main() {
  const given = options(process.argv);
  const src = path.join(__dirname, 'src');
  const nodePaths = (process.env.NODE_PATH || '').split(path.delimiter).filter(Boolean);

  const script = (await esbuild.build({
    entryPoints: [path.join(src, 'main.js')],
    bundle: true, minify: true, format: 'iife', target: 'es2020',
    legalComments: 'none', write: false, nodePaths,
  })).outputFiles[0].text;
  const style = esbuild.buildSync({
    entryPoints: [path.join(src, 'page.css')], bundle: true, minify: true, write: false,
  }).outputFiles[0].text;

  // Emscripten leaves its glue's names as they are; esbuild shortens them.
  const core = esbuild.transformSync(fs.readFileSync(given.core, 'utf8'), { minify: true, legalComments: 'none' }).code;

  const icons = {};
  for (const [name, svg] of Object.entries(readFolder(given.icons, '.svg')))
    icons[name.replace(/\.svg$/, '')] = svg.trim();
  // The WebAssembly, then the scripts with the page's data (the tool bar's
  // pictures and the samples, in JSON after the scripts), come as one
  // LZMA-compressed stream, smaller than two (src/unpack.js unpacks it with
  // the decoder src/lzma.js runs); it is unpacked here with the page's own
  // decoder before it goes in. xz leaves the unpacked size unknown; the page's header tells it, so
  // that the decoder makes room for it at once.
  const unpacker = fs.readFileSync(given.unpacker);
  const decoder = fs.readFileSync(path.join(src, 'lzma.js'), 'utf8');
  const unpack = vm.runInThisContext(`(() => {\n${decoder}\nreturn lzmaDecoder;\n})()`)(unpacker);
  const packed = (bytes) => {
    // Neither bytecode nor text is aligned to words: no position bits.
    const lzma = execFileSync(given.xz, ['--format=lzma', '--lzma1=preset=9e,pb=0', '-c'],
      { input: bytes, maxBuffer: 1 << 30 });
    lzma.writeBigUInt64LE(BigInt(bytes.length), 5);
    if (!Buffer.from(unpack(new Uint8Array(lzma))).equals(bytes))
      throw new Error('build_page: the page could not unpack what was packed');
    return lzma.toString('base64');
  };
  const wasm = fs.readFileSync(given.wasm);
  const data = JSON.stringify({ icons, samples: readFolder(given.samples, '.txt') });
  const parts = packed(Buffer.concat([wasm, Buffer.from(core + script + data)]));
  // The WebAssembly's length in bytes, the scripts' in characters.
  const lengths = JSON.stringify([wasm.length, core.length, script.length]);
  const unpacking = esbuild.transformSync(decoder + fs.readFileSync(path.join(src, 'unpack.js'), 'utf8'),
    { minify: true, legalComments: 'none' }).code;

  // The markup's comments are for its readers; the placeholders stay until
  // replaced, as functions, so that "$" in the inlined text stays as it is.
  const page = fs.readFileSync(path.join(src, 'page.html'), 'utf8')
    .replace(/\s*<!--(?! (style|data|core|script) -->)[\s\S]*?-->/g, '')
    .replace('<!-- style -->', () => `<style>${style}</style>`)
    .replace('<!-- data -->', () =>
      `<script type="application/wasm" id="KestrinUnpacker">${unpacker.toString('base64')}</script>` +
      `<script type="application/x-lzma" id="KestrinParts" data-lengths="${lengths}">${parts}</script>`)
    .replace('<!-- core -->', '')
    .replace('<!-- script -->', () => `<script>${scriptSafe(unpacking)}</script>`);
  if (/<!-- (style|data|core|script) -->/.test(page)) throw new Error('build_page: a placeholder is left');

  // Measured as gzip -9 measures it.
  const size = { bytes: Buffer.byteLength(page), gzipped: execFileSync('gzip', ['-9c'], { input: page }).length };
  console.log(`${path.basename(given.out)}: ${size.bytes} bytes, ${size.gzipped} gzip-compressed ` +
    `(at most ${budget.bytes} and ${budget.gzipped})`);
  if (size.bytes > budget.bytes || size.gzipped > budget.gzipped)
    throw new Error(`build_page: the page is larger than its budget of ${budget.bytes} bytes ` +
      `and ${budget.gzipped} gzip-compressed`);

  // Written beside and renamed, so that a failed build leaves no half page.
  fs.writeFileSync(given.out + '.part', page);
  fs.renameSync(given.out + '.part', given.out);

}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
