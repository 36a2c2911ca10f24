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
import { Prec, StateEffect, StateField } from '@codemirror/state';
import { EditorView, ViewPlugin, keymap } from '@codemirror/view';
import { formWithAddress } from './instructions.js';

const ListId = 'CompletionL';
const optionId = (i) => `CompletionO${i}`;
const squeezed = (text) => text.replace(/\s+/g, '').toUpperCase();

const close = StateEffect.define();
const choose = StateEffect.define();  // the index of the form chosen

// What the cursor's line holds before the cursor, and the forms it is the
// start of: { from, to, rows, chosen }, or null for no list.
function offered(state, instructions) {
  const { main } = state.selection;
  if (state.readOnly || state.selection.ranges.length > 1 || !main.empty) return null;
  const line = state.doc.lineAt(main.head);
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

// instructions: the core's table, [{ written, does, transfer, ... }].
export function instructionCompletion(instructions) {
  const field = StateField.define({
    create: () => null,
    update(list, tr) {
      for (const effect of tr.effects) {
        if (effect.is(close)) return null;
        if (effect.is(choose) && list) list = { ...list, chosen: effect.value };
      }
      if (!tr.docChanged && !tr.selection) return list;
      // Typing opens it, and typing or deleting in it follows what is typed.
      if (tr.isUserEvent('input.type') || (list && tr.isUserEvent('delete.backward')))
        return offered(tr.state, instructions);
      return null;
    },
  });

  function accept(view, i) {
    const list = view.state.field(field);
    const { text, address } = formWithAddress(list.rows[i].written);
    const at = list.from;
    view.dispatch({
      changes: { from: list.from, to: list.to, insert: text },
      selection: address < 0 ? { anchor: at + text.length }
        : { anchor: at + address.from, head: at + address.to },
      effects: close.of(null), scrollIntoView: true, userEvent: 'input.complete',
    });
    return true;
  }
  const whenOpen = (act) => (view) => {
    const list = view.state.field(field);
    return list ? act(view, list) : false;
  };
  const move = (by) => whenOpen((view, list) => {
    view.dispatch({ effects: choose.of((list.chosen + by + list.rows.length) % list.rows.length) });
    return true;
  });
  // A form typed whole and chosen is left as it is: the key does what it
  // does without the list (Enter starts a line).
  const take = whenOpen((view, list) => {
    if (list.whole && list.chosen === 0) {
      view.dispatch({ effects: close.of(null) });
      return false;
    }
    return accept(view, list.chosen);
  });
  const keys = Prec.highest(keymap.of([
    { key: 'ArrowDown', run: move(1) },
    { key: 'ArrowUp', run: move(-1) },
    { key: 'Enter', run: take },
    { key: 'Tab', run: take },
    { key: 'Escape', run: whenOpen((view) => { view.dispatch({ effects: close.of(null) }); return true; }) },
  ]));

  // The list, drawn under the cursor's line while there is one.
  const drawn = ViewPlugin.fromClass(class {
    constructor(view) {
      this.view = view;
      this.shown = null;
      this.dom = document.createElement('ul');
      this.dom.id = ListId;
      this.dom.className = 'cm-completion';
      this.dom.setAttribute('role', 'listbox');
      this.dom.setAttribute('aria-label', 'Instructions that fit');
      this.dom.hidden = true;
      // Pressed, not clicked: the editor keeps the focus.
      this.dom.addEventListener('mousedown', (event) => {
        const option = event.target.closest('[role="option"]');
        event.preventDefault();
        if (option) accept(view, Number(option.dataset.index));
      });
      view.dom.append(this.dom);
      this.draw();
    }
    update(update) {
      if (update.state.field(field) !== update.startState.field(field) || update.geometryChanged) this.draw();
    }
    draw() {
      const list = this.view.state.field(field);
      this.dom.hidden = list === null;
      if (list === null) {
        this.shown = null;
        return;
      }
      if (this.shown?.rows !== list.rows) {
        this.dom.replaceChildren(...list.rows.map((row, i) => {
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
      }
      [...this.dom.children].forEach((option, i) => option.setAttribute('aria-selected', String(i === list.chosen)));
      this.dom.children[list.chosen].scrollIntoView({ block: 'nearest' });
      this.shown = list;
      this.view.requestMeasure({
        read: (view) => {
          const at = view.coordsAtPos(list.from);
          const box = view.dom.getBoundingClientRect();
          return at && { left: at.left - box.left, top: at.bottom - box.top, width: box.width };
        },
        write: (place) => {
          if (!place) return;
          const left = Math.max(0, Math.min(place.left, place.width - this.dom.offsetWidth));
          this.dom.style.left = `${left}px`;
          this.dom.style.top = `${place.top + 2}px`;
        },
      });
    }
    destroy() { this.dom.remove(); }
  });

  return [
    field, keys, drawn,
    // The editor is the list's text box: a screen reader reads the chosen form.
    EditorView.contentAttributes.compute([field], (state) => {
      const list = state.field(field);
      return list ? {
        'aria-autocomplete': 'list', 'aria-controls': ListId, 'aria-activedescendant': optionId(list.chosen),
      } : { 'aria-autocomplete': 'list' };
    }),
    EditorView.domEventHandlers({
      blur: (event, view) => {
        if (view.state.field(field)) view.dispatch({ effects: close.of(null) });
      },
    }),
  ];
}
