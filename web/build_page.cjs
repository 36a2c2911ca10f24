// Makes kestrin.html: the page's markup with everything it needs inlined (its
// styles, the WebAssembly core, the bundled script, the tool bar pictures and
// the samples), so that the one file is the whole program and asks no
// network for anything.
//
//   node build_page.cjs --core kestrin_core_web.js --wasm kestrin_core_web.wasm
//                       --samples DIR --icons DIR --xz PROGRAM --out FILE
//
// esbuild and the editor come from the folders in NODE_PATH. The page must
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
  for (const name of ['core', 'wasm', 'samples', 'icons', 'xz', 'out'])
    if (!given[name]) throw new Error(`build_page: --${name} is missing`);
  return given;
}

// Text inside <script> ends at the first "</script"; JSON also at "<!--".
const scriptSafe = (text) => text.replace(/<\/(script)/gi, '<\\/$1').replace(/<!--/g, '<\\!--');
const jsonSafe = (value) => JSON.stringify(value).replace(/</g, '\\u003c');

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

  // The Lezer parser's tree types come in with CodeMirror's commands; the
  // page parses no language, and their module only defines things, so what
  // nothing uses may go.
  const lezerUnused = {
    name: 'lezer-without-side-effects',
    setup(build) {
      build.onResolve({ filter: /^@lezer\// }, (args) => ({
        path: require.resolve(args.path, { paths: [args.resolveDir, ...nodePaths] }),
        sideEffects: false,
      }));
    },
  };
  const script = (await esbuild.build({
    entryPoints: [path.join(src, 'main.js')],
    bundle: true, minify: true, format: 'iife', target: 'es2020',
    legalComments: 'none', write: false, nodePaths, plugins: [lezerUnused],
  })).outputFiles[0].text;
  const style = esbuild.buildSync({
    entryPoints: [path.join(src, 'page.css')], bundle: true, minify: true, write: false,
  }).outputFiles[0].text;

  // Emscripten leaves its glue's names as they are; esbuild shortens them.
  const core = esbuild.transformSync(fs.readFileSync(given.core, 'utf8'), { minify: true, legalComments: 'none' }).code;

  const icons = {};
  for (const [name, svg] of Object.entries(readFolder(given.icons, '.svg')))
    icons[name.replace(/\.svg$/, '')] = svg.trim();
  // The scripts, the WebAssembly and the samples come LZMA-compressed
  // (src/unpack.js unpacks them); each is unpacked here with the page's own
  // decoder before it goes in.
  const decoder = fs.readFileSync(path.join(src, 'lzma.js'), 'utf8');
  const context = vm.createContext({});
  vm.runInContext(`${decoder}\nthis.lzmaUnpack = lzmaUnpack;`, context);
  const packed = (bytes) => {
    const lzma = execFileSync(given.xz, ['--format=lzma', '-9e', '-c'], { input: bytes, maxBuffer: 1 << 30 });
    if (!Buffer.from(context.lzmaUnpack(new Uint8Array(lzma))).equals(bytes))
      throw new Error('build_page: the page could not unpack what was packed');
    return lzma.toString('base64');
  };
  const samples = packed(Buffer.from(JSON.stringify(readFolder(given.samples, '.txt'))));
  const wasm = packed(fs.readFileSync(given.wasm));
  const scripts = packed(Buffer.from(core + script));
  const lengths = JSON.stringify([core.length, script.length]);
  const unpack = esbuild.transformSync(decoder + fs.readFileSync(path.join(src, 'unpack.js'), 'utf8'),
    { minify: true, legalComments: 'none' }).code;

  // Replaced as functions, so that "$" in the inlined text stays as it is.
  const page = fs.readFileSync(path.join(src, 'page.html'), 'utf8')
    .replace('<!-- style -->', () => `<style>${style}</style>`)
    .replace('<!-- data -->', () =>
      `<script type="application/json" id="KestrinIcons">${jsonSafe(icons)}</script>` +
      `<script type="application/x-lzma" id="KestrinSamples">${samples}</script>` +
      `<script type="application/x-lzma" id="KestrinWasm">${wasm}</script>` +
      `<script type="application/x-lzma" id="KestrinScripts" data-lengths="${lengths}">${scripts}</script>`)
    .replace('<!-- core -->', '')
    .replace('<!-- script -->', () => `<script>${scriptSafe(unpack)}</script>`);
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
