// A data word entered by its value: Value beside the editor (Alt+V) asks for
// a signed decimal, a fraction or instructions, and the core writes the word
// as the language writes a data line, with the value in a comment line
// above it. On a data line or an empty one the two lines take its place; on
// any other they go after it. A value the core refuses is told in the
// dialog, which keeps what was typed; in execution mode nothing is written.
import { showKeys } from './keys.js';
const byId = (id) => document.getElementById(id);

// valueLines(typed) is the core's: { comment, data } or { error }.
export function createValueEntry(valueLines, editor) {
  const dialog = byId('ValueD');
  const input = byId('ValueE');
  const error = byId('ValueErrorL');
  const refused = (reason) => {
    error.textContent = reason;
    if (reason) input.setAttribute('aria-invalid', 'true');
    else input.removeAttribute('aria-invalid');
  };

  function write() {
    const written = valueLines(input.value);
    if (written.error !== undefined) {
      refused(written.error);
      input.focus();
      return;
    }
    close();
    if (editor.readOnly()) return;
    const line = editor.doc().lineAt(editor.selection().head);
    const lines = `${written.comment}\n${written.data}`;
    const inPlace = /^\s*(\$.*)?$/.test(line.text);
    const from = inPlace ? line.from : line.to;
    const insert = inPlace ? lines : `\n${lines}`;
    editor.change([{ from, to: line.to, insert }],
      { select: { anchor: from + insert.length, head: from + insert.length } });
  }
  input.addEventListener('keydown', (event) => {
    if (event.key !== 'Enter') return;
    event.preventDefault();
    write();
  });
  byId('ValueDOK').addEventListener('click', write);
  // The editor takes the focus back at once, so that a key pressed right
  // after goes to it, not to the Value button the dialog would give it to;
  // Escape closes the dialog by itself.
  const close = () => {
    dialog.close();
    editor.focus();
  };
  byId('ValueDCancel').addEventListener('click', close);
  dialog.addEventListener('close', () => editor.focus());

  function open() {
    input.value = '';
    refused('');
    dialog.showModal();
    input.focus();
  }
  const key = { hint: 'Enter a data word by its value', key: 'Alt+V', act: open };
  const button = byId('ValueButton');
  showKeys(button, key);
  button.addEventListener('click', open);
  return { open, keys: [key] };
}
