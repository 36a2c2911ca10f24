// The program editor: a text area that the browser edits, reads to a screen
// reader and types into on every keyboard, over a drawing of the same lines
// that the text area leaves to show through: the scheme's colours and the
// text's colours, and the debugging aids of the desktop's editor, a gutter
// that shows for every line its number and the cell Load places it in, and a
// dot for a breakpoint; the next instruction's line highlighted; faulty lines
// underlined, their reasons as tooltips; lines with an address warning
// marked in the gutter, their reasons as the tooltips of the mark and the
// line. Where a line goes and why it is faulty are the core's; the editor
// only draws what it is given per line. Its undo is its own, so that an edit
// is undone with the breakpoints it brought (New, Open) and the
// page's own edits (a mend, a form put in) are one step each; read-only
// while the machine is in execution mode.
//
// The program's lines are the editor's lines, except that a final empty line
// (the one after a last line break) is no line of its own, as on the
// desktop; so an empty editor has no lines. The core takes them as one text,
// every line followed by "\n".

// The editor's text for the core: every line followed by "\n".
export function programText(text) {
  return text === '' || text.endsWith('\n') ? text : text + '\n';
}

// The editor text whose program lines are the given ones (each followed by
// "\n"): the last line break goes, unless the last line is empty.
export function editorText(lines) {
  return lines === '\n' || lines.endsWith('\n\n') ? lines : lines.replace(/\n$/, '');
}

// A text as lines: line(n) (from 1) and lineAt(position) give
// { number, from, to, text, length }, from and to the positions of its first
// character and of its end (its line break).
class Doc {
  constructor(text) {
    this.text = text;
    this.starts = [0];
    for (let at = text.indexOf('\n'); at >= 0; at = text.indexOf('\n', at + 1)) this.starts.push(at + 1);
  }
  get lines() { return this.starts.length; }
  get length() { return this.text.length; }
  line(n) {
    const from = this.starts[n - 1];
    const to = n < this.starts.length ? this.starts[n] - 1 : this.text.length;
    return { number: n, from, to, text: this.text.slice(from, to), length: to - from };
  }
  lineAt(position) {
    let low = 0;
    let high = this.starts.length - 1;
    while (low < high) {
      const middle = (low + high + 1) >> 1;
      if (this.starts[middle] <= position) low = middle;
      else high = middle - 1;
    }
    return this.line(low + 1);
  }
}

// The characters that the desktop's editor takes for the end of a line (a
// paragraph separator, U+FDD0 and U+FDD1) end one here too, wherever they
// come from (pasted, dropped), so both editors hold a text as the same lines
// and every text Save writes opens again.
const lineEnd = /[\u2029\uFDD0\uFDD1]/;
const lineEnds = new RegExp(lineEnd.source, 'g');

// Typing and deleting that follow each other this closely are one step of
// the undo.
const GroupDelay = 500;

// What one edit did to the lines, as the core moves breakpoints by it: the
// lines (from 1) where it starts and ends and whether at their starts, the
// line breaks it put in and whether its text ends a line.
function lineEdit(doc, { from, to, insert }) {
  const first = doc.lineAt(from);
  const last = doc.lineAt(to);
  const breaks = insert.split('\n');
  return {
    fromLine: first.number, fromLineStart: from === first.from,
    toLine: last.number, toLineStart: to === last.from,
    insertedBreaks: breaks.length - 1, insertedEndsLine: breaks[breaks.length - 1].length === 0,
  };
}

// Line marks ({ line, reason }) after an edit: a mark on a line the edit
// touched goes, those below it move with their lines.
function marksAfter(marks, doc, change) {
  const edit = lineEdit(doc, change);
  const moved = edit.insertedBreaks - (edit.toLine - edit.fromLine);
  return marks.filter((m) => m.line < edit.fromLine || m.line > edit.toLine)
    .map((m) => (m.line > edit.toLine ? { ...m, line: m.line + moved } : m));
}

// Several reasons of one line are one mark.
function oneMarkALine(marks, lines) {
  const reasons = new Map();
  for (const { line, reason } of marks)
    if (line >= 1 && line <= lines) reasons.set(line, reasons.has(line) ? `${reasons.get(line)}\n${reason}` : reason);
  return [...reasons].sort((a, b) => a[0] - b[0]).map(([line, reason]) => ({ line, reason }));
}

const element = (tag, className, text) => {
  const made = document.createElement(tag);
  if (className) made.className = className;
  if (text !== undefined) made.textContent = text;
  return made;
};

// The nodes of text[from, to) with the marks among tokens ([from, to, kind,
// ...], sorted) as spans of the classes ed-token-<kind>.
function tokenNodes(text, from, to, tokens) {
  const nodes = [];
  let at = from;
  for (let i = 0; i + 2 < tokens.length; i += 3) {
    const start = Math.max(tokens[i], at);
    const end = Math.min(tokens[i + 1], to);
    if (end <= start) continue;
    if (start > at) nodes.push(text.slice(at, start));
    nodes.push(element('span', `ed-token-${tokens[i + 2]}`, text.slice(start, end)));
    at = end;
  }
  if (at < to) nodes.push(text.slice(at, to));
  return nodes;
}

// places(text) and breakpointsAfterEdit(lines, edit) are the core's: what
// the gutter shows beside each line ({ cells, breakable }), worked out
// whenever the text changes, and where an edit moves the breakpoints;
// limits, the most lines and characters of a program text ({ lines,
// characters }): a text beyond them, which is no program, is shown as plain
// text, without the lines drawn under it, which would take the browser
// seconds for every edit.
export function createEditor(parent, places, breakpointsAfterEdit, limits = { lines: Infinity, characters: Infinity }) {
  const root = element('div', 'ed-editor');
  const scroller = element('div', 'ed-scroller');
  const sizer = element('div', 'ed-sizer');
  const rows = element('div', 'ed-rows');
  rows.setAttribute('aria-hidden', 'true');
  const area = element('textarea', 'ed-content');
  area.setAttribute('aria-label', 'Text of program');
  for (const [name, value] of [['spellcheck', 'false'], ['autocomplete', 'off'], ['autocapitalize', 'off'],
    ['autocorrect', 'off'], ['wrap', 'soft']]) area.setAttribute(name, value);
  // The gutter's column, coloured from top to bottom.
  const gutters = element('div', 'ed-gutters');
  sizer.append(gutters, rows, area);
  scroller.append(sizer);
  root.append(scroller);
  parent.append(root);

  let doc = new Doc('');
  // Read-only, the text takes no edit, but the cursor moves as ever (which
  // a read-only text area of the browser would not let it).
  let readOnly = false;
  let placed = places('');
  let breakpoints = [];
  let faults = [];
  let warnings = [];
  let nextLine = 0;
  // What each row shows now, so that a row is drawn again only when it differs.
  let drawn = [];  // [{ row, gutter, dot, number, place, line, gutterKey, lineKey, ... }]
  let numberWidth = 0;
  let measured = null;
  const gutterWidth = new ResizeObserver(() => {
    const width = measured?.getBoundingClientRect().width;
    if (width) sizer.style.setProperty('--gutter-width', `${width}px`);
  });
  // Marks within lines: tokens(lines) gives each line's tokens (the text's
  // colours), marks(lines) each line's marks ({ from, to, className, title }),
  // lines being [{ number, text }].
  let tokensOf = () => [];
  let marksOf = () => [];

  const listeners = [];
  const tell = (update) => {
    for (const listener of listeners) listener({ editor, ...update });
  };

  // The undo's steps: { from, removed, inserted, selectionBefore,
  // selectionAfter, breakpointsBefore, breakpointsAfter, full, kind, group
  // (whether typing on may join it), time }.
  const done = [];
  const undone = [];

  function selection() {
    const backward = area.selectionDirection === 'backward';
    const from = area.selectionStart;
    const to = area.selectionEnd;
    return { from, to, anchor: backward ? to : from, head: backward ? from : to, empty: from === to };
  }
  let selected = selection();

  // The rows: each a gutter line (the dot, the number, at least three digits
  // wide, in the fault colour on a faulty line, and the cell) beside the
  // line's text.
  function drawGutter(at, n, { faultOf, warningOf, breakpointAt }) {
    const cell = placed.cells[n - 1] || '';
    const breakpoint = breakpointAt.has(n);
    const fault = faultOf.has(n);
    const warning = warningOf.get(n) || '';
    const key = `${n}|${cell}|${breakpoint}|${fault}|${warning}|${numberWidth}`;
    if (at.gutterKey === key) return;
    at.gutterKey = key;
    // Only what differs is written, so that a mark put on many lines lays
    // out only the marks.
    const { dot, number, place } = at;
    const dotClass = (breakpoint ? 'ed-breakpoint' : 'ed-noBreakpoint') + (warning ? ' ed-warningMark' : '');
    if (dot.className !== dotClass) dot.className = dotClass;
    if (dot.title !== warning) {
      if (warning) dot.title = warning;
      else dot.removeAttribute('title');
    }
    const numberClass = fault ? 'ed-lineNumber ed-faultyNumber' : 'ed-lineNumber';
    if (number.className !== numberClass) number.className = numberClass;
    if (number.textContent !== String(n)) number.textContent = String(n);
    if (number.style.width !== `${numberWidth}ch`) number.style.width = `${numberWidth}ch`;
    if (place.textContent !== cell) place.textContent = cell;
  }
  function drawLine(at, n, text, tokens, marks, { faultOf, warningOf }) {
    const fault = faultOf.get(n);
    const warning = warningOf.get(n);
    const classes = ['ed-line'];
    if (fault !== undefined) classes.push('ed-faulty');
    if (warning !== undefined) classes.push('ed-addressWarning');
    if (n === nextLine) classes.push('ed-nextLine');
    const className = classes.join(' ');
    const title = fault ?? warning ?? '';
    if (at.className !== className) at.line.className = at.className = className;
    if (at.title !== title) {
      at.title = title;
      if (title) at.line.title = title;
      else at.line.removeAttribute('title');
    }
    const key = marks.length === 0 ? text : `${text}\u0000${JSON.stringify(marks)}`;
    if (at.lineKey === key && at.tokens === tokens) return;
    at.lineKey = key;
    at.tokens = tokens;
    const nodes = [];
    let from = 0;
    for (const mark of marks) {
      if (mark.from < from || mark.to > text.length || mark.from >= mark.to) continue;
      nodes.push(...tokenNodes(text, from, mark.from, tokens));
      const span = element('span', mark.className);
      if (mark.title) span.title = mark.title;
      span.append(...tokenNodes(text, mark.from, mark.to, tokens));
      nodes.push(span);
      from = mark.to;
    }
    nodes.push(...tokenNodes(text, from, text.length, tokens));
    at.line.replaceChildren(...nodes);
  }
  // Draws every row that differs from what it shows; the rows from first
  // (from 0) on are new, the ones there before them from first on having
  // gone (an edit's lines).
  let plain = false;
  function draw(first = drawn.length, gone = 0) {
    const beyond = doc.lines > limits.lines || doc.length > limits.characters;
    if (beyond !== plain) {
      plain = beyond;
      root.classList.toggle('ed-plain', plain);
      rows.replaceChildren();
      drawn = [];
      first = gone = 0;
    }
    if (plain) return;
    numberWidth = Math.max(3, String(doc.lines).length);
    const fresh = doc.lines - (drawn.length - gone);
    const made = [];
    for (let i = 0; i < fresh; ++i) {
      const row = element('div', 'ed-row');
      const gutter = element('span', 'ed-gutterLine');
      const dot = element('span', 'ed-noBreakpoint');
      const number = element('span', 'ed-lineNumber');
      const place = element('span', 'ed-cell');
      gutter.append(dot, number, place);
      row.append(gutter, element('div', 'ed-line'));
      made.push({ row, gutter, dot, number, place, line: row.lastChild, className: 'ed-line', title: '' });
    }
    const removed = drawn.splice(first, gone, ...made);
    for (const at of removed) at.row.remove();
    // The text area stands beside the gutter, which is as wide on every row.
    if (drawn.length > 0 && drawn[0].gutter !== measured) {
      if (measured) gutterWidth.unobserve(measured);
      measured = drawn[0].gutter;
      gutterWidth.observe(measured);
    }
    const before = drawn[first + made.length]?.row ?? null;
    if (made.length) rows.insertBefore(made.reduce((f, at) => (f.append(at.row), f), new DocumentFragment()), before);

    const lines = drawn.map((_, i) => ({ number: i + 1, text: doc.line(i + 1).text }));
    const tokens = tokensOf(lines);
    const marks = marksOf(lines);
    const known = {
      faultOf: new Map(faults.map((m) => [m.line, m.reason])),
      warningOf: new Map(warnings.map((m) => [m.line, m.reason])),
      breakpointAt: new Set(breakpoints),
    };
    drawn.forEach((at, i) => {
      drawGutter(at, i + 1, known);
      drawLine(at, i + 1, lines[i].text, tokens[i] || [], marks[i] || [], known);
    });
  }

  // Takes the text area's text in as the editor's: the change it made
  // (one, from the selection before it), or the changes given.
  // before: the selection before them.
  function takeIn(changes, { before, kind = 'input', full = false, select, restore, group = false } = {}) {
    const startDoc = doc;
    const newText = area.value;
    doc = new Doc(newText);
    // Where the breakpoints and the marks go: the last change first, so that
    // the lines before it are still those the earlier ones name.
    let moved = breakpoints;
    for (const change of [...changes].reverse()) {
      if (moved.length > 0) moved = breakpointsAfterEdit(moved, lineEdit(startDoc, change));
      faults = marksAfter(faults, startDoc, change);
      warnings = marksAfter(warnings, startDoc, change);
    }
    placed = places(programText(newText));
    if (restore) moved = restore;
    const breakpointsBefore = breakpoints;
    breakpoints = moved.filter((n) => placed.breakable[n - 1] === '1');
    if (select) area.setSelectionRange(Math.min(select.from, select.to), Math.max(select.from, select.to),
      select.head < select.anchor ? 'backward' : 'forward');
    const selectionBefore = before;
    selected = selection();

    // The rows of the lines the changes touched are drawn anew.
    const firstLine = Math.min(...changes.map((c) => startDoc.lineAt(c.from).number));
    const lastLine = Math.max(...changes.map((c) => startDoc.lineAt(c.to).number));
    draw(firstLine - 1, lastLine - firstLine + 1);

    if (group !== null) remember({ changes, startDoc, selectionBefore, breakpointsBefore, full, kind, group });
    tell({ docChanged: true, selectionChanged: true, userEvent: kind, full });
  }

  // A step of the undo for the edit: what it replaced, where, by what
  // (its text before and after there, so that a step costs what it changed,
  // not the whole text); typing or deleting on from where the last step
  // left the cursor, soon after it, joins it.
  function remember({ changes, startDoc, selectionBefore, breakpointsBefore, full, kind, group }) {
    undone.length = 0;
    const now = Date.now();
    const one = changes.length === 1 ? changes[0] : difference(startDoc.text, doc.text);
    const edit = { from: one.from, removed: startDoc.text.slice(one.from, one.to), inserted: one.insert };
    const last = done[done.length - 1];
    if (group && last?.group && last.kind === kind && now - last.time < GroupDelay
        && last.selectionAfter.from === selectionBefore.from && last.selectionAfter.to === selectionBefore.to
        && joined(last, edit)) {
      last.selectionAfter = selected;
      last.breakpointsAfter = breakpoints;
      last.time = now;
      return;
    }
    done.push({
      ...edit, selectionBefore, selectionAfter: selected,
      breakpointsBefore, breakpointsAfter: breakpoints, full, kind, group, time: now,
    });
    if (done.length > 500) done.shift();
  }
  // Joins the edit to the step before it when it types on at the step's
  // end, or deletes backward from it: true if it did.
  function joined(step, edit) {
    const end = step.from + step.inserted.length;
    if (edit.removed === '' && edit.from === end) {
      step.inserted += edit.inserted;
      return true;
    }
    if (edit.inserted !== '' || edit.from + edit.removed.length !== end) return false;
    if (edit.from >= step.from) {
      step.inserted = step.inserted.slice(0, edit.from - step.from);
    } else {
      // It took the step's text and, before it, some the step found.
      step.removed = edit.removed.slice(0, step.from - edit.from) + step.removed;
      step.inserted = '';
      step.from = edit.from;
    }
    return true;
  }
  // The one change that turns text a into text b, found from the ends in.
  function difference(a, b, startBound = a.length) {
    let start = 0;
    const most = Math.min(a.length, b.length, startBound);
    while (start < most && a.charCodeAt(start) === b.charCodeAt(start)) ++start;
    let end = 0;
    while (end < a.length - start && end < b.length - start
      && a.charCodeAt(a.length - 1 - end) === b.charCodeAt(b.length - 1 - end)) ++end;
    return { from: start, to: a.length - end, insert: b.slice(start, b.length - end) };
  }

  // Undo and redo: the step's text put back (or again), its selection, and
  // for a whole new text (New, Open) its breakpoints.
  function travel(from, to, back) {
    if (readOnly || from.length === 0) return false;
    const step = from.pop();
    const change = back ? { from: step.from, to: step.from + step.inserted.length, insert: step.removed }
      : { from: step.from, to: step.from + step.removed.length, insert: step.inserted };
    const before = selection();
    area.value = doc.text.slice(0, change.from) + change.insert + doc.text.slice(change.to);
    takeIn([change], {
      before, kind: back ? 'undo' : 'redo', group: null,
      select: back ? step.selectionBefore : step.selectionAfter,
      restore: step.full ? (back ? step.breakpointsBefore : step.breakpointsAfter) : undefined,
    });
    to.push(step);
    reveal();
    return true;
  }
  const undo = () => travel(done, undone, true);
  const redo = () => travel(undone, done, false);

  // The browser's edits: the kind of each (typing, deleting backward) as
  // it announces it, the selection before it, and the change it made.
  let coming = { kind: 'input', selection: selected };
  area.addEventListener('beforeinput', (event) => {
    if (readOnly) {
      event.preventDefault();
      return;
    }
    const kinds = { insertText: 'input.type', deleteContentBackward: 'delete.backward',
      deleteContentForward: 'delete.forward', insertFromPaste: 'input.paste', insertFromDrop: 'input.drop' };
    if (event.inputType === 'historyUndo' || event.inputType === 'historyRedo') {
      event.preventDefault();
      if (event.inputType === 'historyUndo') undo(); else redo();
      return;
    }
    coming = { kind: kinds[event.inputType] || 'input', selection: selection() };
  });
  area.addEventListener('input', () => {
    // An edit the browser would not hold back (a composition) is undone.
    if (readOnly) {
      const at = selection();
      area.value = doc.text;
      area.setSelectionRange(Math.min(at.from, doc.length), Math.min(at.from, doc.length));
      return;
    }
    if (lineEnd.test(area.value)) {
      const at = area.selectionStart;
      area.value = area.value.replace(lineEnds, '\n');
      area.setSelectionRange(at, at);
    }
    const change = difference(doc.text, area.value, coming.selection.from);
    if (change.from === change.to && change.insert === '') return;
    const grouped = (coming.kind === 'input.type' && !/\n/.test(change.insert) && change.from === change.to)
      || (coming.kind === 'delete.backward' && change.insert === '');
    takeIn([change], { before: coming.selection, kind: coming.kind, group: grouped });
    coming = { kind: 'input', selection: selected };
  });
  // A paste is the editor's own edit, its line breaks made "\n".
  area.addEventListener('paste', (event) => {
    const pasted = event.clipboardData?.getData('text/plain');
    if (!pasted || readOnly) return;
    event.preventDefault();
    const { from, to } = selection();
    const insert = pasted.replace(/\r\n?/g, '\n').replace(lineEnds, '\n');
    change([{ from, to, insert }], { kind: 'input.paste' });
  });
  area.addEventListener('keydown', (event) => {
    const mod = event.ctrlKey || event.metaKey;
    if (!mod || event.altKey) return;
    const key = event.key.toLowerCase();
    if (key === 'z' || key === 'y') {
      event.preventDefault();
      if (key === 'z' && !event.shiftKey) undo(); else redo();
    }
  });
  // The selection as it now stands, told when it moved: the browser tells
  // of it late (selectionchange), so a key or the mouse let go tells too.
  function selectionMoved() {
    const now = selection();
    if (now.from === selected.from && now.to === selected.to && now.head === selected.head) return;
    selected = now;
    tell({ selectionChanged: true });
  }
  document.addEventListener('selectionchange', selectionMoved);
  area.addEventListener('mouseup', selectionMoved);
  // The scroller shows the cursor wherever the keys take it.
  area.addEventListener('keyup', () => {
    selectionMoved();
    reveal();
  });
  // The text area is as tall as its lines; scrolled, it would leave them.
  area.addEventListener('scroll', () => {
    if (plain) return;  // a plain text the text area may scroll itself
    area.scrollTop = 0;
    area.scrollLeft = 0;
  });
  // The focus given back (a dialog closing) keeps the selection where it was.
  area.addEventListener('focus', () => {
    if (area.selectionStart !== selected.from || area.selectionEnd !== selected.to)
      area.setSelectionRange(selected.from, selected.to, selected.head < selected.anchor ? 'backward' : 'forward');
    tell({ focusChanged: true });
  });
  area.addEventListener('blur', () => tell({ focusChanged: true, blurred: true }));

  // The gutter: pressing a line's dot or number sets or clears its breakpoint.
  rows.addEventListener('mousedown', (event) => {
    const gutter = event.target.closest('.ed-gutterLine');
    if (!gutter) return;
    event.preventDefault();
    toggleLine(drawn.findIndex((at) => at.gutter === gutter) + 1);
  });
  // The text area covers the lines: the tooltip of what lies under the
  // pointer (a stale address, a faulty line) is the text area's.
  area.addEventListener('mousemove', (event) => {
    const under = document.elementsFromPoint(event.clientX, event.clientY)
      .find((found) => found !== area && found.title && rows.contains(found));
    const title = under ? under.title : '';
    if (area.title !== title) area.title = title;
  });

  function toggleLine(n) {
    if (placed.breakable[n - 1] !== '1') return false;
    breakpoints = breakpoints.includes(n) ? breakpoints.filter((b) => b !== n) : [...breakpoints, n].sort((a, b) => a - b);
    draw();
    tell({ marksChanged: true });
    return true;
  }

  // Where position lies in the page ({ left, top, bottom }), from the
  // line drawn under the text area.
  function coordsAt(position) {
    const line = doc.lineAt(position);
    const at = drawn[line.number - 1];
    if (!at) return null;
    let offset = position - line.from;
    const walker = document.createTreeWalker(at.line, NodeFilter.SHOW_TEXT);
    const range = document.createRange();
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      if (offset <= node.length) {
        range.setStart(node, offset);
        range.setEnd(node, offset);
        const rect = range.getClientRects()[0] || range.getBoundingClientRect();
        return { left: rect.left, top: rect.top, bottom: rect.bottom };
      }
      offset -= node.length;
    }
    const rect = at.line.getBoundingClientRect();
    return { left: rect.left, top: rect.top, bottom: rect.bottom };
  }

  // Scrolls line n (from 1) into the scroller's view: where the scroller
  // would put it (center) or, when it is out of view, a third down.
  function scrollToLine(n, { center = false } = {}) {
    const at = drawn[n - 1];
    if (!at) return;
    const top = at.line.offsetTop;
    const height = at.line.offsetHeight;
    const { scrollTop, clientHeight } = scroller;
    if (!center && top >= scrollTop && top + height <= scrollTop + clientHeight) return;
    scroller.scrollTop = Math.max(0, top - (center ? (clientHeight - height) / 2 : clientHeight / 3));
  }
  // Keeps the cursor's line in view.
  function reveal() {
    const at = drawn[doc.lineAt(area.selectionEnd).number - 1];
    if (!at) return;
    const top = at.line.offsetTop;
    const bottom = top + at.line.offsetHeight;
    if (top < scroller.scrollTop) scroller.scrollTop = top;
    else if (bottom > scroller.scrollTop + scroller.clientHeight) scroller.scrollTop = bottom - scroller.clientHeight;
  }

  // The editor's own edits (a new text, a mend, a form put in): changes
  // [{ from, to, insert }] in the text as it is, none overlapping another,
  // one step of the undo; select, the selection after them ({ anchor, head }).
  function change(edits, { select, kind = 'input', full = false, breakpointsAfter } = {}) {
    if (edits.length === 0) return;
    const changes = [...edits].sort((x, y) => x.from - y.from);
    const before = selection();
    let text = '';
    let at = 0;
    for (const c of changes) {
      text += doc.text.slice(at, c.from) + c.insert;
      at = c.to;
    }
    area.value = text + doc.text.slice(at);
    let cursor = select;
    if (!cursor) {
      const last = changes[changes.length - 1];
      const end = area.value.length - (doc.text.length - last.to);
      cursor = { anchor: end, head: end };
    }
    takeIn(changes, {
      before, kind, full, restore: breakpointsAfter,
      select: { from: cursor.anchor, to: cursor.head, anchor: cursor.anchor, head: cursor.head },
    });
    reveal();
  }

  const editor = {
    element: parent,
    textArea: area,
    // The box the editor's own pop-ups stand in.
    box: root,
    // A panel of the page (main.js): each picture gives the next line, the
    // faulty lines when it has them, and whether the text is read-only.
    update({ picture }) {
      if (!picture) return;
      editor.setNextLine(picture.nextLine);
      if (picture.faults) editor.setFaults(picture.faults);
      editor.setReadOnly(picture.readOnly);
    },
    text: () => doc.text,
    doc: () => doc,
    selection,
    readOnly: () => readOnly,
    focus: () => area.focus({ preventScroll: true }),
    focused: () => document.activeElement === area,
    // Runs listener(update) after every change: of the text (docChanged,
    // with userEvent, the kind of edit, and full for a whole new text), of
    // the selection (selectionChanged), of the marks or breakpoints
    // (marksChanged) or of the focus (focusChanged, blurred).
    onUpdate: (listener) => listeners.push(listener),
    change,
    // Puts the cursor (or the selection) at anchor..head and shows it.
    select(anchor, head = anchor, { center = false } = {}) {
      area.setSelectionRange(Math.min(anchor, head), Math.max(anchor, head), head < anchor ? 'backward' : 'forward');
      selected = selection();
      scrollToLine(doc.lineAt(head).number, { center });
      tell({ selectionChanged: true });
    },
    coordsAt,
    // The sources of the marks within lines (see above), each drawn at once.
    setTokens(source) { tokensOf = source; draw(); },
    setMarks(source) { marksOf = source; draw(); tell({ marksChanged: true }); },
    setPlaceholder(text) { area.placeholder = text; },
    // A new text, as New and Open give it, with breakpoints on the given
    // lines (from 1) that may hold one: one edit, which the editor's undo
    // takes back, breakpoints and all, and its redo brings again.
    setText(text, lines = []) {
      const wanted = [...new Set(lines)].filter(Number.isInteger).sort((a, b) => a - b);
      const old = doc.text;
      const before = selection();
      area.value = text;
      takeIn([{ from: 0, to: old.length, insert: text }],
        { before, kind: 'set', full: true, restore: wanted, select: { from: 0, to: 0, anchor: 0, head: 0 } });
      scroller.scrollTop = 0;
    },
    setReadOnly(flag) {
      if (flag === readOnly) return;
      readOnly = flag;
      area.setAttribute('aria-readonly', String(flag));
      tell({ readOnlyChanged: true });
    },
    // Highlights line n (from 1) and scrolls it into view; 0 for none.
    // Only the editor scrolls: the page stays where the student put it (a
    // watched run on a phone would otherwise pull it to the editor at each
    // step).
    setNextLine(n) {
      if (nextLine === n) return;
      const old = drawn[nextLine - 1];
      nextLine = n;
      if (old) old.line.classList.remove('ed-nextLine');
      drawn[n - 1]?.line.classList.add('ed-nextLine');
      tell({ marksChanged: true });
      scrollToLine(n);
    },
    // Replaces the faulty marks: [{ line, reason }].
    setFaults(marks) {
      faults = oneMarkALine(marks, doc.lines);
      draw();
      tell({ marksChanged: true });
    },
    // Replaces the address warnings' marks: [{ line, reason }].
    setWarnings(marks) {
      warnings = oneMarkALine(marks, doc.lines);
      draw();
      tell({ marksChanged: true });
    },
    // The lines (from 1) that hold a breakpoint, in order.
    breakpoints: () => [...breakpoints],
    // For the page's aids around the editor (aids.js, storage.js, keys.js).
    // Sets or clears the breakpoint on the cursor's line.
    toggleBreakpoint: () => toggleLine(doc.lineAt(selection().head).number),
    // The faulty lines as marked now, which move with the text: [{ line, reason }].
    faults: () => faults.map((m) => ({ ...m })),
    // The address warnings as marked now: [{ line, reason }].
    warnings: () => warnings.map((m) => ({ ...m })),
    // What the gutter and the highlights tell of line n (from 1): its cell,
    // whether it holds a breakpoint, its fault's and its address warnings'
    // reasons ('' for none) and whether it placed the next instruction.
    lineAids: (n) => ({
      cell: placed.cells[n - 1] || '',
      breakpoint: breakpoints.includes(n),
      fault: faults.find((m) => m.line === n)?.reason || '',
      warning: warnings.find((m) => m.line === n)?.reason || '',
      next: nextLine === n,
    }),
  };
  draw();
  return editor;
}
