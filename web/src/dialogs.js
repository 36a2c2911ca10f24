// The message box ("Information" or "Error", one OK button) and the open
// dialog with the built-in samples. Both are modal <dialog>s; each returns a
// promise that settles when the user has closed it.

// The core joins the lines of a message with LF CR; the box shows one line
// break for each.
export const shownText = (text) => text.replace(/\n\r/g, '\n');

// Shows the dialog; close(value) closes it. The promise settles at once
// when the dialog is closed through close, so that a key pressed right
// after it finds the page ready, and otherwise (Escape) on its close event.
// The page's selection (a label's text, say) is put aside while the dialog
// is open and comes back with the focus: left in the inert page, it would
// have the browser search the whole page for a place to show it at each
// move of the focus. A text box's own selection (the editor's caret) stays
// in the box, which gives it back as it takes the focus again.
function modal(dialog, focus, body) {
  const before = document.activeElement;
  const selection = getSelection();
  const ownSelection = before instanceof HTMLTextAreaElement || before instanceof HTMLInputElement;
  const ranges = ownSelection ? [] : Array.from({ length: selection.rangeCount }, (_, i) => selection.getRangeAt(i));
  // A text box keeps its selection unfocused (the editor gives its own back
  // as it takes the focus); left in it, the page's selection would have
  // Chromium go through all its text at each move of the focus.
  if (ownSelection) before.blur();
  selection.removeAllRanges();
  return new Promise((resolve) => {
    let done = false;
    const finish = () => {
      if (done) return;
      done = true;
      if (!ownSelection) {
        selection.removeAllRanges();
        for (const range of ranges) selection.addRange(range);
      }
      if (before && before.isConnected) before.focus();
      resolve();
    };
    body((value) => {
      dialog.close(value);
      finish();
    });
    dialog.addEventListener('close', finish, { once: true });
    dialog.showModal();
    focus.focus();
  });
}

// A text of more lines than a block holds is laid out only where it is
// scrolled into view: its lines go into blocks that the browser lays out
// as they come near the box's visible part (content-visibility), each as
// tall as its lines until then. The element's text stays the text,
// character for character, for the screen reader and the search alike; a
// shorter text is one text node. Gives whether the text was that long.
const LinesPerBlock = 100;
export function setLongText(element, text) {
  const lines = text.split('\n');
  if (lines.length <= LinesPerBlock) {
    element.textContent = text;
    return false;
  }
  const blocks = [];
  for (let first = 0; first < lines.length; first += LinesPerBlock) {
    const part = lines.slice(first, first + LinesPerBlock);
    const block = document.createElement('span');
    block.className = 'lines';
    block.style.containIntrinsicBlockSize = `auto ${part.length}lh`;
    // Each line break stays with the line before it: one at the end of a
    // block starts no line of its own.
    block.textContent = part.join('\n') + (first + LinesPerBlock < lines.length ? '\n' : '');
    blocks.push(block);
  }
  element.replaceChildren(...blocks);
  return true;
}

export function showMessage(kind, text) {
  const box = document.getElementById('MessageBox');
  box.className = kind;
  document.getElementById('MessageTitle').textContent = kind;
  // A long report takes the box's whole width at once, so that the lines
  // laid out later do not widen it as they are scrolled to.
  box.classList.toggle('long', setLongText(document.getElementById('MessageText'), shownText(text)));
  const ok = document.getElementById('MessageOK');
  return modal(box, ok, (close) => { ok.onclick = () => close('ok'); });
}

// Resolves to { name, bytes } of the chosen file or sample, or null when the
// user cancels.
export function chooseProgram(samples) {
  const dialog = document.getElementById('FileOD');
  const list = document.getElementById('SamplesList');
  const input = document.getElementById('FileInput');
  let chosen = null;

  if (list.childElementCount === 0) {
    for (const name of Object.keys(samples)) {
      const option = document.createElement('div');
      option.id = `Sample-${name}`;
      option.setAttribute('role', 'option');
      option.textContent = name;
      list.append(option);
    }
  }
  const options = [...list.children];
  const select = (option) => {
    for (const o of options) o.setAttribute('aria-selected', String(o === option));
    list.setAttribute('aria-activedescendant', option.id);
    option.scrollIntoView({ block: 'nearest' });
  };
  const selected = () => options.find((o) => o.getAttribute('aria-selected') === 'true');
  return modal(dialog, list, (close) => {
    const take = (option) => {
      chosen = { name: option.textContent, bytes: new TextEncoder().encode(samples[option.textContent]) };
      close('open');
    };
    select(selected() || options[0]);

    list.onclick = (event) => {
      const option = event.target.closest('[role="option"]');
      if (option) take(option);
    };
    list.onkeydown = (event) => {
      const at = options.indexOf(selected());
      const moves = { ArrowDown: at + 1, ArrowUp: at - 1, Home: 0, End: options.length - 1 };
      if (event.key in moves) {
        event.preventDefault();
        select(options[Math.max(0, Math.min(options.length - 1, moves[event.key]))]);
      } else if (event.key === 'Enter' || event.key === ' ') {
        event.preventDefault();
        take(selected());
      }
    };
    document.getElementById('ChooseFile').onclick = () => input.click();
    input.onchange = async () => {
      const file = input.files[0];
      input.value = '';
      if (!file) return;
      chosen = { name: file.name, file };
      close('open');
    };
    document.getElementById('FileODCancel').onclick = () => close('cancel');
  }).then(() => chosen);
}
