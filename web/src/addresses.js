// Addresses that follow their lines: the core marks each address whose
// line went elsewhere since the last Load, correct Check or mend (and the
// text New or Open put in the editor), with a tooltip that says where the
// line now goes or why no mend can follow it; the mend rewrites every stale
// address in one edit of the editor, which one undo takes back. Its
// key is the core's; its button stands beside the marks while there are
// stale addresses to mend.
import { showKeys } from './keys.js';
import { programText } from './editor.js';

// session: the core's (addressMarks, addressMend); button: the mend's
// button; mendKey: the core's key of the mend and what it does ({ key,
// what }). Gives the keymap's entry, the panel that refreshes the marks
// after commands, and attach(editor), which puts the marks in the editor.
export function createAddressAids(session, button, mendKey) {
  // A command's reply brings the marks after it.
  session.watch({ addressMarks: true });
  let editor = null;
  let marks = [];
  const item = { hint: mendKey.what, key: mendKey.key };
  button.textContent = 'Mend addresses';
  showKeys(button, item);
  button.hidden = true;

  const showButton = () => {
    button.hidden = marks.length === 0;
    button.disabled = !marks.every((m) => m.mendable) || marks.length === 0 || editor.readOnly();
  };
  // Each stale address a mark with its tooltip, in the editor's lines.
  let shown = '[]';
  function show(found) {
    marks = found;
    const text = JSON.stringify(found);
    if (text === shown) return showButton();
    shown = text;
    const ofLine = new Map();
    for (const mark of marks) {
      if (!ofLine.has(mark.line)) ofLine.set(mark.line, []);
      ofLine.get(mark.line).push({
        from: mark.from, to: mark.to, title: mark.text,
        className: mark.mendable ? 'ed-staleAddress' : 'ed-staleAddress ed-unmendable',
      });
    }
    editor.setMarks((lines) => lines.map((line) => ofLine.get(line.number) || []));
    showButton();
  }

  // One edit, so that one undo takes the whole mend back.
  function mend() {
    if (!editor || editor.readOnly()) return;
    const edits = session.addressMend(programText(editor.text()));
    if (edits.length === 0) return;
    const doc = editor.doc();
    editor.change(edits.map((e) => ({ from: doc.line(e.line).from + e.from, to: doc.line(e.line).from + e.to, insert: e.text })),
      { kind: 'input.mend' });
    editor.focus();
  }
  button.addEventListener('click', mend);

  return {
    keys: [{ ...item, act: mend }],
    // A panel: after each command, the marks against what the command left
    // the addresses to follow.
    panel: {
      update({ settled, told }) {
        // Only Check, Load and Reload set what the addresses follow; their
        // replies bring the marks after them.
        const found = told?.addressMarks?.marks;
        if (settled === 'command' && editor && found) show(found);
      },
    },
    // The marks follow every edit; a whole new text (New, Open, the work
    // kept) is what the addresses follow from then on.
    attach(programEditor) {
      editor = programEditor;
      editor.onUpdate((update) => {
        if (update.docChanged) show(session.addressMarks(programText(editor.text()), update.full === true));
        else if (update.readOnlyChanged) showButton();
      });
      show([]);
    },
  };
}
