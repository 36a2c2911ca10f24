// The page's large parts (its scripts, the WebAssembly, the samples) come
// LZMA-compressed in base64, as xz --format=lzma writes them: so the page,
// even gzip-compressed as a whole, is some 10 KB smaller than with gzip
// inside, and browsers unpack no LZMA of their own. This script runs first,
// after lzma.js: it defines KestrinUnpack, then unpacks and runs the page's
// scripts in their order.

// The bytes packed in the element of that id.
function KestrinUnpack(id) {
  return lzmaUnpack(Uint8Array.from(atob(document.getElementById(id).textContent), (c) => c.charCodeAt(0)));
}

// The page's scripts, the core's first, each run as if it stood in the page
// here; their lengths (in characters) are the element's data-lengths.
{
  const scripts = new TextDecoder().decode(KestrinUnpack('KestrinScripts'));
  let start = 0;
  for (const length of JSON.parse(document.getElementById('KestrinScripts').dataset.lengths)) {
    const script = document.createElement('script');
    script.textContent = scripts.slice(start, start + length);
    document.body.append(script);
    start += length;
  }
}
