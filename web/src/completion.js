// The editor's completion of an instruction: once what is typed at the
// start of a line (spaces and letter case aside) is the start of one or more
// written forms of the core's instruction table, a list under the cursor
// offers them, each with its effect in register-transfer notation and in
// words. Up and Down choose (the list is the editor's listbox, its chosen
// form the active one), Enter or Tab puts the chosen form in place of what
// was typed, its address "$000" selected for typing over, as the list of
// instructions puts it; Escape, a click elsewhere, moving the cursor or
// typing past every form closes the list. A typed form that is whole comes
// first, and Enter then starts a line as it would without the list.
import { formWithAddress } from './instructions.js';

const ListId = 'CompletionL';
const optionId = (i) => `CompletionO${i}`;
const squeezed = (text) => text.replace(/\s+/g, '').toUpperCase();

// What the cursor's line holds before the cursor, and the forms it is the
// start of: { from, to, rows, chosen }, or null for no list.
function offered(editor, instructions) {
  const main = editor.selection();
  if (editor.readOnly() || !main.empty) return null;
  const line = editor.doc().lineAt(main.head);
  const typed = line.text.slice(0, main.head - line.from).trimStart();
  const start = squeezed(typed);
  if (!/^[A-Z]/.test(start)) return null;
  const rows = instructions.filter((row) => squeezed(row.written).startsWith(start));
  const whole = rows.findIndex((row) => squeezed(row.written) === start);
  if (whole >= 0) {
    if (rows.length === 1) return null;
    rows.unshift(...rows.splice(whole, 1));
  }
  return rows.length === 0 ? null
    : { from: main.head - typed.length, to: main.head, rows, chosen: 0, whole: whole >= 0 };
}

// instructions: the core's table, [{ written, does, transfer, ... }];
// editor: the program editor, which the completion joins.
export function instructionCompletion(instructions, editor) {
  const area = editor.textArea;
  let list = null;
  const dom = document.createElement('ul');
  dom.id = ListId;
  dom.className = 'ed-completion';
  dom.setAttribute('role', 'listbox');
  dom.setAttribute('aria-label', 'Instructions that fit');
  dom.hidden = true;
  editor.box.append(dom);
  area.setAttribute('aria-autocomplete', 'list');
  let shownRows = null;

  // The list, drawn under the cursor's line while there is one; the editor
  // is the list's text box, so that a screen reader reads the chosen form.
  function draw() {
    dom.hidden = list === null;
    if (list === null) {
      shownRows = null;
      area.removeAttribute('aria-controls');
      area.removeAttribute('aria-activedescendant');
      return;
    }
    if (shownRows !== list.rows) {
      dom.replaceChildren(...list.rows.map((row, i) => {
        const option = document.createElement('li');
        option.id = optionId(i);
        option.dataset.index = i;
        option.setAttribute('role', 'option');
        const written = document.createElement('code');
        written.textContent = row.written;
        const transfer = document.createElement('code');
        transfer.className = 'transfer';
        transfer.textContent = row.transfer;
        const does = document.createElement('span');
        does.className = 'does';
        does.textContent = row.does;
        option.append(written, ' ', transfer, ' ', does);
        return option;
      }));
      shownRows = list.rows;
    }
    [...dom.children].forEach((option, i) => option.setAttribute('aria-selected', String(i === list.chosen)));
    dom.children[list.chosen].scrollIntoView({ block: 'nearest' });
    area.setAttribute('aria-controls', ListId);
    area.setAttribute('aria-activedescendant', optionId(list.chosen));
    const at = editor.coordsAt(list.from);
    const box = editor.box.getBoundingClientRect();
    if (!at) return;
    const left = Math.max(0, Math.min(at.left - box.left, box.width - dom.offsetWidth));
    dom.style.left = `${left}px`;
    dom.style.top = `${at.bottom - box.top + 2}px`;
  }
  const set = (next) => {
    if (next === list) return;
    list = next;
    draw();
  };

  function accept(i) {
    const { text, address } = formWithAddress(list.rows[i].written);
    const at = list.from;
    const to = list.to;
    set(null);
    editor.change([{ from: at, to, insert: text }], {
      select: address < 0 ? { anchor: at + text.length, head: at + text.length }
        : { anchor: at + address.from, head: at + address.to },
      kind: 'input.complete',
    });
  }

  editor.onUpdate((update) => {
    // Typing opens it, and typing or deleting in it follows what is typed.
    if (update.docChanged) {
      set(update.userEvent === 'input.type' || (list && update.userEvent === 'delete.backward')
        ? offered(editor, instructions) : null);
    } else if (update.selectionChanged || update.blurred || update.readOnlyChanged) {
      set(null);
    }
  });
  // Pressed, not clicked: the editor keeps the focus.
  dom.addEventListener('mousedown', (event) => {
    const option = event.target.closest('[role="option"]');
    event.preventDefault();
    if (option) accept(Number(option.dataset.index));
  });
  area.addEventListener('keydown', (event) => {
    if (!list || event.ctrlKey || event.metaKey || event.altKey) return;
    const move = { ArrowDown: 1, ArrowUp: -1 }[event.key];
    if (move) {
      list = { ...list, chosen: (list.chosen + move + list.rows.length) % list.rows.length };
      draw();
    } else if (event.key === 'Enter' || event.key === 'Tab') {
      // A form typed whole and chosen is left as it is: the key does what
      // it does without the list (Enter starts a line).
      if (list.whole && list.chosen === 0) {
        set(null);
        return;
      }
      accept(list.chosen);
    } else if (event.key === 'Escape') {
      set(null);
    } else {
      return;
    }
    event.preventDefault();
    event.stopPropagation();
  });
}
