// Programs shared by link: the text, compressed (deflate) and written in
// base64url, is the fragment of the page's address ("#program=..."). A
// fragment never leaves the browser, so the link works from file:// and from
// any static server alike and sends the program nowhere.

const Prefix = '#program=';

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

// The program's bytes in the address (as a file's, for the core to read);
// throws an Error when the fragment is no program of a link.
export async function programOfLink(address) {
  const { hash } = new URL(address);
  try {
    return await through(fromBase64url(hash.slice(Prefix.length)), new DecompressionStream('deflate-raw'));
  } catch {
    throw new Error('the link is incomplete or damaged');
  }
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
