// The page's large parts (the WebAssembly, then its scripts with the page's
// data) come LZMA-compressed in base64, one stream, as xz --format=lzma
// writes it with the unpacked size in the header: so the page, even
// gzip-compressed as a whole, is some 10 KB smaller than with gzip inside,
// and browsers unpack no LZMA of their own. The decoder is a small
// WebAssembly module of its own (lzma.cpp), in base64 as it is.
//
// This script runs first, after lzma.js. It defines KestrinUnpack, unpacks
// the parts, compiles the core's WebAssembly (KestrinCoreModule), then runs
// the page's scripts in their order. A browser that cannot do this gets the
// reason (KestrinCannotStart) instead of a page that does nothing.

// The bytes in base64 in the element of that id.
function KestrinBytes(id) {
  const text = document.getElementById(id).textContent;
  if (Uint8Array.fromBase64) return Uint8Array.fromBase64(text);
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

// The bytes packed in the element of that id.
function KestrinUnpack(id) {
  if (!KestrinUnpack.decoder) KestrinUnpack.decoder = lzmaDecoder(KestrinBytes('KestrinUnpacker'));
  return KestrinUnpack.decoder(KestrinBytes(id));
}

// A message as a message box shows it: with a full stop at its end, as the
// core's are (files.js ends its own with it too).
function KestrinWithFullStop(message) {
  return message.endsWith('.') ? message : message + '.';
}

// The reason in the message box; main.js tells it too.
function KestrinCannotStart(error) {
  document.body.dataset.ready = 'false';
  const box = document.getElementById('MessageBox');
  box.className = 'Error';
  document.getElementById('MessageTitle').textContent = 'Error';
  document.getElementById('MessageText').textContent =
    KestrinWithFullStop(`Kestrin cannot start in this browser: ${error.message || error}`);
  const ok = document.getElementById('MessageOK');
  ok.onclick = () => box.close();
  box.showModal();
  ok.focus();
}

// The core's WebAssembly.Module: at once where the browser compiles it so
// (lazily, each function when first called), else a promise of it.
function KestrinCompile(bytes) {
  try {
    return new WebAssembly.Module(bytes);
  } catch {
    return WebAssembly.compile(bytes);
  }
}

let KestrinCoreModule;
let KestrinData;  // the tool bar's pictures (icons) and the samples
// The page's scripts, the core's first, each run as if it stood in the page
// here. The element's data-lengths are the WebAssembly's length in bytes,
// then the scripts' in characters; the page's data follows them, in JSON.
try {
  const lengths = JSON.parse(document.getElementById('KestrinParts').dataset.lengths);
  const parts = KestrinUnpack('KestrinParts');
  KestrinUnpack.decoder = null;  // and its memory with it; made again if needed
  const wasmLength = lengths.shift();
  KestrinCoreModule = KestrinCompile(parts.subarray(0, wasmLength));
  const scripts = new TextDecoder().decode(parts.subarray(wasmLength));
  let start = lengths.reduce((sum, length) => sum + length);
  KestrinData = JSON.parse(scripts.slice(start));
  start = 0;
  for (const length of lengths) {
    const script = document.createElement('script');
    script.textContent = scripts.slice(start, start + length);
    document.body.append(script);
    start += length;
  }
} catch (error) {
  KestrinCannotStart(error);
}
