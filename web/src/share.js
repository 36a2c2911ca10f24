// Programs shared by link: the text, compressed (deflate) and written in
// base64url, is the fragment of the page's address ("#program=..."). A
// fragment never leaves the browser, so the link works from file:// and from
// any static server alike and sends the program nowhere.

const Prefix = '#program=';
// The longest address a browser is known to open: Chromium's limit of a URL
// (2 MB, url::kMaxURLChars); a longer link would open an empty page.
export const MaxLinkLength = 2 * 1024 * 1024;

async function through(bytes, transform) {
  const stream = new Blob([bytes]).stream().pipeThrough(transform);
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

function base64url(bytes) {
  let text = '';
  for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(text).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

function fromBase64url(text) {
  const binary = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
  return Uint8Array.from(binary, (c) => c.charCodeAt(0));
}

// The page's address with the program text in its fragment.
export async function linkOf(text) {
  const packed = await through(new TextEncoder().encode(text), new CompressionStream('deflate-raw'));
  return location.href.replace(/#.*$/, '') + Prefix + base64url(packed);
}

// Whether the address holds a program.
export const holdsProgram = (address) => new URL(address).hash.startsWith(Prefix);

// Compressed bytes handed to the inflater at a time: a deflate stream
// inflates at most about a thousandfold, so no piece makes more than a few
// megabytes before the reader has seen it.
const Piece = 4096;

// The program's bytes in the address (as a file's, for the core to read):
// { bytes, more }, inflated no further than limit bytes; more tells that
// the text goes on beyond them (bytes is then empty). Throws an Error when
// the fragment is no program of a link.
export async function programOfLink(address, limit) {
  const { hash } = new URL(address);
  const parts = [];
  let size = 0;
  try {
    const packed = fromBase64url(hash.slice(Prefix.length));
    let at = 0;
    const source = new ReadableStream({
      pull(controller) {
        if (at >= packed.length) controller.close();
        else controller.enqueue(packed.subarray(at, at += Piece));
      },
    }, { highWaterMark: 0 });
    const reader = source.pipeThrough(new DecompressionStream('deflate-raw')).getReader();
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      size += value.length;
      if (size > limit) {
        await reader.cancel();
        return { bytes: new Uint8Array(0), more: true };
      }
      parts.push(value);
    }
  } catch {
    throw new Error('the link is incomplete or damaged');
  }
  const bytes = new Uint8Array(size);
  let at = 0;
  for (const part of parts) {
    bytes.set(part, at);
    at += part.length;
  }
  return { bytes, more: false };
}

// Puts the link into the address bar (without a new entry of the history and
// without opening it) and copies it; resolves to whether it was copied.
export async function shareLink(link) {
  try {
    history.replaceState(history.state, '', link);
  } catch {
    // Some browsers refuse to rewrite a file:// address; the copy still goes.
  }
  try {
    await navigator.clipboard.writeText(link);
    return true;
  } catch {
    // Without the clipboard interface (or its permission): the older way.
    const before = document.activeElement;
    const field = document.createElement('textarea');
    field.value = link;
    field.setAttribute('readonly', '');
    field.style.position = 'fixed';
    field.style.opacity = '0';
    document.body.append(field);
    field.select();
    const copied = document.execCommand('copy');
    field.remove();
    before?.focus();
    return copied;
  }
}

// Takes the program out of the address once it is in the editor, or once
// the text is changed after sharing, so that a reload brings back the kept
// work instead of the link's text.
export function forgetLink() {
  try {
    history.replaceState(history.state, '', location.href.replace(/#.*$/, ''));
  } catch {
    // The address keeps the link; the kept work still comes back by undo.
  }
}
