// The program editor: CodeMirror with line numbers, undo, word wrap and the
// scheme's colours, read-only while the machine is in execution mode.
//
// The program's lines are the editor's lines, except that a final empty line
// (the one after a last line break) is no line of its own, as on the
// desktop; so an empty editor has no lines. The core takes them as one text,
// every line followed by "\n".
import { Compartment, EditorState } from '@codemirror/state';
import { EditorView, drawSelection, keymap, lineNumbers } from '@codemirror/view';
import {
  cursorCharLeft, cursorCharRight, cursorDocEnd, cursorDocStart, cursorGroupLeft, cursorGroupRight,
  cursorLineBoundaryBackward, cursorLineBoundaryForward, cursorLineDown, cursorLineUp, cursorPageDown,
  cursorPageUp, deleteCharBackward, deleteCharForward, deleteGroupBackward, deleteGroupForward,
  history, historyKeymap, insertNewline, selectAll, selectCharLeft, selectCharRight, selectDocEnd,
  selectDocStart, selectGroupLeft, selectGroupRight, selectLineBoundaryBackward,
  selectLineBoundaryForward, selectLineDown, selectLineUp, selectPageDown, selectPageUp,
} from '@codemirror/commands';

// The keys of a plain text editor. Not CodeMirror's default keymap: its
// commands that know a language's syntax would bring a parser into the page
// for a language it does not have, and Enter starts a line without indenting
// it, as on the desktop.
const editingKeymap = [
  { key: 'ArrowLeft', run: cursorCharLeft, shift: selectCharLeft, preventDefault: true },
  { key: 'Mod-ArrowLeft', mac: 'Alt-ArrowLeft', run: cursorGroupLeft, shift: selectGroupLeft, preventDefault: true },
  { key: 'ArrowRight', run: cursorCharRight, shift: selectCharRight, preventDefault: true },
  { key: 'Mod-ArrowRight', mac: 'Alt-ArrowRight', run: cursorGroupRight, shift: selectGroupRight, preventDefault: true },
  { key: 'ArrowUp', run: cursorLineUp, shift: selectLineUp, preventDefault: true },
  { key: 'ArrowDown', run: cursorLineDown, shift: selectLineDown, preventDefault: true },
  { key: 'PageUp', run: cursorPageUp, shift: selectPageUp },
  { key: 'PageDown', run: cursorPageDown, shift: selectPageDown },
  { key: 'Home', run: cursorLineBoundaryBackward, shift: selectLineBoundaryBackward, preventDefault: true },
  { key: 'Mod-Home', mac: 'Cmd-ArrowUp', run: cursorDocStart, shift: selectDocStart },
  { key: 'End', run: cursorLineBoundaryForward, shift: selectLineBoundaryForward, preventDefault: true },
  { key: 'Mod-End', mac: 'Cmd-ArrowDown', run: cursorDocEnd, shift: selectDocEnd },
  { key: 'Enter', run: insertNewline, shift: insertNewline },
  { key: 'Mod-a', run: selectAll },
  { key: 'Backspace', run: deleteCharBackward, shift: deleteCharBackward, preventDefault: true },
  { key: 'Delete', run: deleteCharForward, preventDefault: true },
  { key: 'Mod-Backspace', mac: 'Alt-Backspace', run: deleteGroupBackward, preventDefault: true },
  { key: 'Mod-Delete', mac: 'Alt-Delete', run: deleteGroupForward, preventDefault: true },
];

// The editor's text for the core: every line followed by "\n".
export function programText(text) {
  return text === '' || text.endsWith('\n') ? text : text + '\n';
}

// The editor text whose program lines are the given ones (each followed by
// "\n"): the last line break goes, unless the last line is empty.
export function editorText(lines) {
  return lines === '\n' || lines.endsWith('\n\n') ? lines : lines.replace(/\n$/, '');
}

// The bytes Save writes: every line followed by CR LF, in UTF-8.
export function fileBytes(text) {
  return new TextEncoder().encode(programText(text).replace(/\n/g, '\r\n'));
}

export function createEditor(parent, onEdit) {
  const readOnly = new Compartment();
  let locked = false;
  const extensions = () => [
    lineNumbers(),
    history(),
    drawSelection(),
    keymap.of([...editingKeymap, ...historyKeymap]),
    EditorView.lineWrapping,
    EditorView.contentAttributes.of({ 'aria-label': 'Text of program' }),
    readOnly.of(EditorState.readOnly.of(locked)),
    EditorView.updateListener.of((update) => {
      if (update.docChanged) onEdit();
    }),
  ];
  const view = new EditorView({ parent, state: EditorState.create({ doc: '', extensions: extensions() }) });

  return {
    view,
    text: () => view.state.doc.toString(),
    // A new text, as New and Open give it: nothing of the old one can be
    // undone into it.
    setText(text) {
      view.setState(EditorState.create({ doc: text, extensions: extensions() }));
      onEdit();
    },
    setReadOnly(flag) {
      if (flag === locked) return;
      locked = flag;
      view.dispatch({ effects: readOnly.reconfigure(EditorState.readOnly.of(flag)) });
    },
  };
}
