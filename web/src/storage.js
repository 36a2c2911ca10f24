// The student's work kept in the browser's storage (per page origin): the
// editor's text, its breakpoints and the colour scheme, written a moment
// after each change and at once when the page is hidden or left, so that a
// reload, a closed tab or a discarded one loses nothing. One tab keeps its
// work at a time: once another tab of the page writes its own, this one
// holds (writes nothing over it) until the student chooses to keep this
// tab's work. Saving to a file is a matter of its own (files.js).
const Key = 'kestrin.work';
const Delay = 400;  // milliseconds after the last change

// The work kept by an earlier visit: { text, breakpoints, scheme, words (the
// form of the memory's words) }, or null
// when there is none (or the browser keeps nothing).
export function keptWork() {
  try {
    const work = JSON.parse(localStorage.getItem(Key));
    if (!work || typeof work.text !== 'string') return null;
    return {
      text: work.text,
      breakpoints: Array.isArray(work.breakpoints) ? work.breakpoints.filter(Number.isInteger) : [],
      scheme: typeof work.scheme === 'string' ? work.scheme : '',
      words: typeof work.words === 'string' ? work.words : 'hex',
    };
  } catch {
    return null;
  }
}

// Keeps the editor's work from now on, with the scheme given by scheme(name)
// and the form of the memory's words by words(form).
// onFailure(reason) is told once when the browser refuses to keep it (no
// storage, or full); onHeld() when another tab's work came in and this tab
// holds.
export function keepWork(editor, scheme, onFailure, onHeld) {
  let kept = localStorageText();
  let words = 'hex';
  let timer = 0;
  let failed = false;
  let held = false;
  const write = () => {
    clearTimeout(timer);
    timer = 0;
    if (held) return;
    const text = JSON.stringify({ text: editor.text(), breakpoints: editor.breakpoints(), scheme, words });
    if (text === kept) return;
    try {
      localStorage.setItem(Key, text);
      kept = text;
    } catch (error) {
      if (!failed) onFailure(error.message);
      failed = true;
    }
  };
  const later = () => {
    clearTimeout(timer);
    timer = setTimeout(write, Delay);
  };
  editor.onUpdate((update) => {
    if (update.docChanged || update.marksChanged) later();
  });
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') write();
  });
  window.addEventListener('pagehide', write);
  // Another tab wrote its work (or the storage was cleared: key null).
  window.addEventListener('storage', (event) => {
    if (event.key !== Key && event.key !== null) return;
    kept = event.newValue;
    if (held) return;
    held = true;
    onHeld();
  });
  return {
    scheme(name) {
      scheme = name;
      later();
    },
    words(form) {
      words = form;
      later();
    },
    flush: write,
    // Writes nothing until resume(), which keeps this tab's work at once.
    hold() { held = true; },
    resume() {
      held = false;
      write();
    },
  };
}

function localStorageText() {
  try {
    return localStorage.getItem(Key);
  } catch {
    return null;
  }
}
