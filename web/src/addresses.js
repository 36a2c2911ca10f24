// Addresses that follow their lines: the core marks each address whose
// line went elsewhere since the last Load, correct Check or mend (and the
// text New or Open put in the editor), with a tooltip that says where the
// line now goes or why no mend can follow it; the mend rewrites every stale
// address in one transaction of the editor, which one undo takes back. Its
// key is the core's; its button stands beside the marks while there are
// stale addresses to mend.
import { StateEffect, StateField, Annotation } from '@codemirror/state';
import { Decoration, EditorView } from '@codemirror/view';
import { isolateHistory } from '@codemirror/commands';
import { hintWithKeys } from './keys.js';

const programText = (text) => (text === '' || text.endsWith('\n') ? text : text + '\n');

// The marks again, the text unchanged: after a command that set what the
// addresses follow (Load, Check).
const refreshMarks = StateEffect.define();
// The mend's own transaction, which is no new text of New or Open.
const mending = Annotation.define();

// session: the core's (addressMarks, addressMend); button: the mend's
// button; mendKey: the core's key of the mend and what it does ({ key,
// what }). Gives the editor's extension, the keymap's entry and the panel
// that refreshes the marks after commands.
export function createAddressAids(session, button, mendKey) {
  const marksOf = (doc, opened) => session.addressMarks(programText(doc.toString()), opened);
  // A command's reply brings the marks after it.
  session.watch({ addressMarks: true });
  const field = StateField.define({
    create: () => [],
    update(marks, tr) {
      // A whole new text (New, Open, the work kept): the addresses follow it.
      const opened = tr.docChanged && tr.annotation(isolateHistory) === 'full' && !tr.annotation(mending);
      // After a command, the marks its reply brought.
      const told = tr.effects.find((e) => e.is(refreshMarks));
      if (told && !tr.docChanged) return told.value ?? marksOf(tr.newDoc, opened);
      if (tr.docChanged || told) return marksOf(tr.newDoc, opened);
      return marks;
    },
    provide: (f) => EditorView.decorations.compute([f], (state) => {
      const ranges = [];
      for (const mark of state.field(f)) {
        if (mark.line < 1 || mark.line > state.doc.lines) continue;
        const line = state.doc.line(mark.line);
        if (mark.to > line.length || mark.from >= mark.to) continue;
        const cls = mark.mendable ? 'cm-staleAddress' : 'cm-staleAddress cm-unmendable';
        ranges.push(Decoration.mark({ class: cls, attributes: { title: mark.text } })
          .range(line.from + mark.from, line.from + mark.to));
      }
      return Decoration.set(ranges, true);
    }),
  });

  let view = null;
  const mendable = (state) => {
    const marks = state.field(field);
    return marks.length > 0 && marks.every((m) => m.mendable);
  };
  const showButton = (state) => {
    button.hidden = state.field(field).length === 0;
    button.disabled = !mendable(state) || state.readOnly;
  };
  const item = { hint: mendKey.what, key: mendKey.key };
  button.textContent = 'Mend addresses';
  button.title = hintWithKeys(item);
  button.hidden = true;

  // One transaction, so that one undo takes the whole mend back.
  function mend() {
    if (!view || view.state.readOnly) return;
    const edits = session.addressMend(programText(view.state.doc.toString()));
    if (edits.length === 0) return;
    const { doc } = view.state;
    view.dispatch({
      changes: edits.map((e) => ({ from: doc.line(e.line).from + e.from, to: doc.line(e.line).from + e.to, insert: e.text })),
      annotations: [isolateHistory.of('full'), mending.of(true)],
      userEvent: 'input.mend',
    });
    view.focus();
  }
  button.addEventListener('click', mend);

  const extension = [
    field,
    EditorView.updateListener.of((update) => {
      view = update.view;
      showButton(update.state);
    }),
  ];
  return {
    extension,
    keys: [{ ...item, act: mend }],
    // A panel: after each command, the marks against what the command left
    // the addresses to follow.
    panel: {
      update({ settled, told }) {
        // Only Check, Load and Reload set what the addresses follow; their
        // replies bring the marks after them.
        const marks = told?.addressMarks?.marks;
        if (settled === 'command' && view && marks) view.dispatch({ effects: refreshMarks.of(marks) });
      },
    },
    attach(editorView) {
      view = editorView;
      showButton(view.state);
    },
  };
}
