// The program editor: CodeMirror with undo, word wrap and the scheme's
// colours, read-only while the machine is in execution mode, and the
// debugging aids of the desktop's editor: a gutter that shows for every line
// its number and the cell Load places it in, and a dot for a breakpoint; the
// next instruction's line highlighted; faulty lines underlined, their reasons
// as tooltips; lines with an address warning marked in the gutter, their
// reasons as the tooltips of the mark and the line. Where a line goes and why it is faulty are the core's; the
// editor only draws what it is given per line.
//
// The program's lines are the editor's lines, except that a final empty line
// (the one after a last line break) is no line of its own, as on the
// desktop; so an empty editor has no lines. The core takes them as one text,
// every line followed by "\n".
import {
  EditorSelection, EditorState, RangeSet, StateEffect, StateField, findClusterBreak,
} from '@codemirror/state';
import { Decoration, EditorView, GutterMarker, drawSelection, gutter, keymap } from '@codemirror/view';
import {
  cursorCharLeft, cursorCharRight, cursorDocEnd, cursorDocStart, cursorGroupLeft, cursorGroupRight,
  cursorLineBoundaryBackward, cursorLineBoundaryForward, cursorLineDown, cursorLineUp, cursorPageDown,
  cursorPageUp, history, historyKeymap, insertNewline, invertedEffects, isolateHistory, selectAll, selectCharLeft, selectCharRight, selectDocEnd,
  selectDocStart, selectGroupLeft, selectGroupRight, selectLineBoundaryBackward,
  selectLineBoundaryForward, selectLineDown, selectLineUp, selectPageDown, selectPageUp,
} from '@codemirror/commands';

// The editor's text for the core: every line followed by "\n".
export function programText(text) {
  return text === '' || text.endsWith('\n') ? text : text + '\n';
}

// The editor text whose program lines are the given ones (each followed by
// "\n"): the last line break goes, unless the last line is empty.
export function editorText(lines) {
  return lines === '\n' || lines.endsWith('\n\n') ? lines : lines.replace(/\n$/, '');
}

// Deletes the selection, or the character (the whole cluster a user sees as
// one) before or after the cursor; at a line's end the line break.
// CodeMirror's own deleting commands would bring its language support into
// the page, for the indentation units of a language the page does not have.
const deleteCharacter = (forward) => (view) => {
  const { state } = view;
  if (state.readOnly) return false;
  const edit = state.changeByRange((range) => {
    let { from, to } = range;
    if (from === to) {
      const line = state.doc.lineAt(from);
      const at = from - line.from;
      if (forward) to = at < line.length ? line.from + findClusterBreak(line.text, at, true) : Math.min(from + 1, state.doc.length);
      else from = at > 0 ? line.from + findClusterBreak(line.text, at, false) : Math.max(from - 1, 0);
    }
    return { changes: { from, to }, range: EditorSelection.cursor(from) };
  });
  if (!edit.changes.empty)
    view.dispatch(state.update(edit, { scrollIntoView: true, userEvent: forward ? 'delete.forward' : 'delete.backward' }));
  return true;
};

// The keys of a plain text editor. Not CodeMirror's default keymap: its
// commands that know a language's syntax would bring a parser into the page
// for a language it does not have, and Enter starts a line without indenting
// it, as on the desktop. Deleting a word (Ctrl+Backspace) is the browser's.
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
  { key: 'Backspace', run: deleteCharacter(false), shift: deleteCharacter(false), preventDefault: true },
  { key: 'Delete', run: deleteCharacter(true), preventDefault: true },
];

// The characters that the desktop's editor takes for the end of a line (a
// paragraph separator, U+FDD0 and U+FDD1) end one here too, wherever they
// come from (pasted, dropped), so both editors hold a text as the same lines
// and every text Save writes opens again.
const lineEnds = /[\u2029\uFDD0\uFDD1]/g;
const endLinesAsTheDesktopDoes = EditorState.transactionFilter.of((tr) => {
  if (!tr.docChanged) return tr;
  const changes = [];
  tr.changes.iterChangedRanges((fromA, toA, fromB, toB) => {
    for (const found of tr.newDoc.sliceString(fromB, toB).matchAll(lineEnds))
      changes.push({ from: fromB + found.index, to: fromB + found.index + 1, insert: '\n' });
  });
  return changes.length === 0 ? tr : [tr, { changes, sequential: true }];
});

// What the gutter shows beside each line, worked out by places(text) (the
// core) whenever the text changes: the cell ("000:L", "001" or "") and
// whether the line may hold a breakpoint.
function placesField(places) {
  const of = (doc) => places(programText(doc.toString()));
  return StateField.define({
    create: (state) => of(state.doc),
    update: (value, tr) => (tr.docChanged ? of(tr.newDoc) : value),
  });
}

// A faulty mark belongs to its line and moves with it as the text is
// edited; it covers its line and goes when the line is edited.
class LineMark extends GutterMarker {
  constructor(reason) {
    super();
    this.reason = reason;
  }
}
// Text inserted at the start of the line goes in front of the mark.
LineMark.prototype.startSide = LineMark.prototype.endSide = 1;

// The lines (from 1) that hold a breakpoint, in order. An edit moves them as
// afterEdit (the core) says: each goes with its line, and goes when its line
// is deleted; one whose line can hold none after the edit (places, the
// core's) goes for good.
const toggleBreakpoint = StateEffect.define();  // the line
const clearBreakpoints = StateEffect.define();
// The breakpoints of a whole new text (its lines), which its undo and redo
// bring back with the text before and after it.
const restoreBreakpoints = StateEffect.define();
const breakpointsUndone = (field) => invertedEffects.of((tr) =>
  (tr.effects.some((effect) => effect.is(restoreBreakpoints))
    ? [restoreBreakpoints.of(tr.startState.field(field))] : []));
function breakpointsField(places, afterEdit) {
  return StateField.define({
    create: () => [],
    update(lines, tr) {
      if (tr.docChanged && lines.length > 0) {
        const doc = tr.startState.doc;
        const edits = [];
        tr.changes.iterChanges((fromA, toA, fromB, toB, inserted) => {
          const from = doc.lineAt(fromA);
          const to = doc.lineAt(toA);
          edits.push({
            fromLine: from.number, fromLineStart: fromA === from.from,
            toLine: to.number, toLineStart: toA === to.from,
            insertedBreaks: inserted.lines - 1, insertedEndsLine: inserted.line(inserted.lines).length === 0,
          });
        });
        // The last edit first, so that the lines before it are still those
        // the earlier edits name.
        for (const edit of edits.reverse()) lines = afterEdit(lines, edit);
        if (lines.length > 0) {
          const { breakable } = places(programText(tr.newDoc.toString()));
          lines = lines.filter((n) => breakable[n - 1] === '1');
        }
      }
      for (const effect of tr.effects) {
        if (effect.is(clearBreakpoints)) lines = [];
        if (effect.is(restoreBreakpoints)) {
          lines = effect.value;
          if (lines.length > 0) {
            const { breakable } = places(programText(tr.newDoc.toString()));
            lines = lines.filter((n) => breakable[n - 1] === '1');
          }
        }
        if (effect.is(toggleBreakpoint)) {
          lines = lines.includes(effect.value) ? lines.filter((n) => n !== effect.value)
            : [...lines, effect.value].sort((a, b) => a - b);
        }
      }
      return lines;
    },
  });
}
const setFaults = StateEffect.define();  // [{ line, reason }]
const setWarnings = StateEffect.define();  // [{ line, reason }]
// The marks that set gives, each on its line with its reason as the line's
// tooltip and its class; several reasons of one line are one mark.
function lineMarksField(set, lineClass) {
  return StateField.define({
    create: () => RangeSet.empty,
    update(marks, tr) {
      if (tr.docChanged) {
        const edited = [];
        tr.changes.iterChangedRanges((fromA, toA, fromB, toB) => edited.push([fromB, toB]));
        const doc = tr.newDoc;
        marks = marks.map(tr.changes).update({
          filter: (from) => {
            const line = doc.lineAt(from);
            return !edited.some(([a, b]) => a <= line.to && b >= line.from);
          },
        });
      }
      for (const effect of tr.effects) {
        if (!effect.is(set)) continue;
        const doc = tr.newDoc;
        const reasons = new Map();
        for (const { line, reason } of effect.value)
          if (line >= 1 && line <= doc.lines) reasons.set(line, reasons.has(line) ? `${reasons.get(line)}\n${reason}` : reason);
        marks = RangeSet.of([...reasons].map(([line, reason]) => new LineMark(reason).range(doc.line(line).from)), true);
      }
      return marks;
    },
    provide: (field) => EditorView.decorations.compute(['doc', field], (state) => {
      const lines = [];
      state.field(field).between(0, state.doc.length, (from, to, mark) => {
        lines.push(Decoration.line({ class: lineClass, attributes: { title: mark.reason } }).range(from));
      });
      return Decoration.set(lines, true);
    }),
  });
}
const faultsField = lineMarksField(setFaults, 'cm-faulty');
// The addresses almost surely slips (the core's warnings), marked in amber.
const warningsField = lineMarksField(setWarnings, 'cm-addressWarning');
// Whether the editor is read-only: a field rather than a reconfiguration,
// which would rebuild the editor's whole configuration at every Load and Run.
const makeReadOnly = StateEffect.define();
const readOnlyField = StateField.define({
  create: () => false,
  update: (value, tr) => tr.effects.reduce((v, e) => (e.is(makeReadOnly) ? e.value : v), value),
  provide: (field) => EditorState.readOnly.from(field),
});
const setNextLine = StateEffect.define();  // from 1; 0 for none
const nextLineField = StateField.define({
  create: () => 0,
  update: (value, tr) => tr.effects.reduce((v, e) => (e.is(setNextLine) ? e.value : v), value),
  provide: (field) => EditorView.decorations.compute(['doc', field], (state) => {
    const n = state.field(field);
    if (n < 1 || n > state.doc.lines) return Decoration.none;
    return Decoration.set([Decoration.line({ class: 'cm-nextLine' }).range(state.doc.line(n).from)]);
  }),
});

const lineOfBlock = (state, block) => state.doc.lineAt(block.from).number;
// Whether a mark of the field stands at the start of the line at from.
const marked = (field) => (state, from) => {
  let held = false;
  state.field(field).between(from, from, () => { held = true; });
  return held;
};
const isFaulty = marked(faultsField);
// The reason of the mark of the field on the line at from, or ''.
const reasonAt = (field) => (state, from) => {
  let reason = '';
  state.field(field).between(from, from, (a, b, mark) => { reason = mark.reason; });
  return reason;
};
const warningAt = reasonAt(warningsField);

// One marker a line: the dot, the number (at least three digits wide, in the
// fault colour on a faulty line), a blank and the cell; on a line with an
// address warning the dot's place holds an amber triangle (round the dot of
// a breakpoint), its reasons as its tooltip.
class GutterLine extends GutterMarker {
  constructor(number, cell, breakpoint, faulty, width, warning = '') {
    super();
    Object.assign(this, { number, cell, breakpoint, faulty, width, warning });
  }
  eq(other) {
    return ['number', 'cell', 'breakpoint', 'faulty', 'width', 'warning'].every((k) => this[k] === other[k]);
  }
  toDOM() {
    const line = document.createElement('span');
    // The spacer only sizes the gutter; it is no line.
    line.className = this.number === 0 ? 'cm-gutterSpacerLine' : 'cm-gutterLine';
    const dot = document.createElement('span');
    dot.className = this.breakpoint ? 'cm-breakpoint' : 'cm-noBreakpoint';
    if (this.warning) {
      dot.classList.add('cm-warningMark');
      dot.title = this.warning;
    }
    const number = document.createElement('span');
    number.className = this.faulty ? 'cm-lineNumber cm-faultyNumber' : 'cm-lineNumber';
    number.style.width = `${this.width}ch`;
    number.textContent = this.number === 0 ? '999' : String(this.number);
    const cell = document.createElement('span');
    cell.className = 'cm-cell';
    cell.textContent = this.cell;
    line.append(dot, number, cell);
    return line;
  }
}

// Sets or clears the breakpoint of the line at from; false on a line that
// may hold none.
const toggleAt = (places) => (view, from) => {
  const state = view.state;
  const n = state.doc.lineAt(from).number;
  if (state.field(places).breakable[n - 1] !== '1') return false;
  view.dispatch({ effects: toggleBreakpoint.of(n) });
  return true;
};

// The gutter; F5 is the page's own key (keys.js), taken wherever the focus is.
function programGutter(places, breakpoints) {
  return [
    gutter({
      class: 'cm-programGutter',
      lineMarker(view, block) {
        const state = view.state;
        const n = lineOfBlock(state, block);
        const { cells } = state.field(places);
        const width = Math.max(3, String(state.doc.lines).length);
        return new GutterLine(n, cells[n - 1] || '', state.field(breakpoints).includes(n),
          isFaulty(state, block.from), width, warningAt(state, block.from));
      },
      lineMarkerChange: (update) => update.docChanged || update.transactions.some((tr) => tr.effects.length > 0),
      initialSpacer: () => new GutterLine(0, '000:L', false, false, 3),
      domEventHandlers: {
        mousedown: (view, block) => toggleAt(places)(view, block.from),
      },
    }),
  ];
}

// places(text) and breakpointsAfterEdit(lines, edit) are the core's; more:
// further extensions (the page's listeners of its updates).
export function createEditor(parent, places, breakpointsAfterEdit, more = []) {
  const placed = placesField(places);
  const breakpointLines = breakpointsField(places, breakpointsAfterEdit);
  const extensions = [
    endLinesAsTheDesktopDoes,
    placed, breakpointLines, faultsField, warningsField, nextLineField, readOnlyField,
    programGutter(placed, breakpointLines),
    history(), breakpointsUndone(breakpointLines),
    drawSelection(),
    keymap.of([...editingKeymap, ...historyKeymap]),
    EditorView.lineWrapping,
    EditorView.contentAttributes.of({ 'aria-label': 'Text of program' }),
    more,
  ];
  const view = new EditorView({ parent, state: EditorState.create({ doc: '', extensions }) });

  const editor = {
    view,
    element: parent,
    // A panel of the page (main.js): each picture gives the next line, the
    // faulty lines when it has them, and whether the text is read-only.
    update({ picture }) {
      if (!picture) return;
      editor.setNextLine(picture.nextLine);
      if (picture.faults) editor.setFaults(picture.faults);
      editor.setReadOnly(picture.readOnly);
    },
    text: () => view.state.doc.toString(),
    // A new text, as New and Open give it, with breakpoints on the given
    // lines (from 1) that may hold one: one edit, which the editor's undo
    // takes back, breakpoints and all, and its redo brings again.
    setText(text, breakpoints = []) {
      const lines = [...new Set(breakpoints)].filter(Number.isInteger).sort((a, b) => a - b);
      view.dispatch({
        changes: { from: 0, to: view.state.doc.length, insert: text },
        effects: restoreBreakpoints.of(lines),
        annotations: isolateHistory.of('full'),
      });
    },
    setReadOnly(flag) {
      if (flag !== view.state.readOnly) view.dispatch({ effects: makeReadOnly.of(flag) });
    },
    // Highlights line n (from 1) and scrolls it into view; 0 for none.
    // Only the editor scrolls: the page stays where the student put it (a
    // watched run on a phone would otherwise pull it to the editor at each
    // step).
    setNextLine(n) {
      if (view.state.field(nextLineField) === n) return;
      view.dispatch({ effects: setNextLine.of(n) });
      if (n < 1 || n > view.state.doc.lines) return;
      const from = view.state.doc.line(n).from;
      view.requestMeasure({
        read: () => {
          const block = view.lineBlockAt(from);
          const top = block.top + view.documentPadding.top;
          const { scrollTop, clientHeight } = view.scrollDOM;
          if (top >= scrollTop && top + block.height <= scrollTop + clientHeight) return null;
          return Math.max(0, top - clientHeight / 3);
        },
        write: (to) => { if (to !== null) view.scrollDOM.scrollTop = to; },
      });
    },
    // Replaces the faulty marks: [{ line, reason }].
    setFaults: (faults) => view.dispatch({ effects: setFaults.of(faults) }),
    // Replaces the address warnings' marks: [{ line, reason }].
    setWarnings: (warnings) => view.dispatch({ effects: setWarnings.of(warnings) }),
    // The lines (from 1) that hold a breakpoint, in order.
    breakpoints: () => [...view.state.field(breakpointLines)],
    clearBreakpoints: () => view.dispatch({ effects: clearBreakpoints.of(null) }),

    // For the page's aids around the editor (aids.js, storage.js, keys.js).
    // Sets or clears the breakpoint on the cursor's line.
    toggleBreakpoint: () => toggleAt(placed)(view, view.state.selection.main.head),
    // The faulty lines as marked now, which move with the text: [{ line, reason }].
    faults() {
      const found = [];
      view.state.field(faultsField).between(0, view.state.doc.length, (from, to, mark) => {
        found.push({ line: view.state.doc.lineAt(from).number, reason: mark.reason });
      });
      return found;
    },
    // The address warnings as marked now: [{ line, reason }].
    warnings() {
      const found = [];
      view.state.field(warningsField).between(0, view.state.doc.length, (from, to, mark) => {
        found.push({ line: view.state.doc.lineAt(from).number, reason: mark.reason });
      });
      return found;
    },
    // What the gutter and the highlights tell of line n (from 1): its cell,
    // whether it holds a breakpoint, its fault's and its address warnings'
    // reasons ('' for none) and whether it placed the next instruction.
    lineAids(n) {
      const { state } = view;
      const from = state.doc.line(n).from;
      let fault = '';
      state.field(faultsField).between(from, from, (a, b, mark) => { fault = mark.reason; });
      return {
        cell: state.field(placed).cells[n - 1] || '',
        breakpoint: state.field(breakpointLines).includes(n),
        fault,
        warning: warningAt(state, from),
        next: state.field(nextLineField) === n,
      };
    },
  };
  return editor;
}
