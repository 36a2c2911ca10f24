// The aids of the page beyond the window's tooltips, for the keyboard, touch
// and screen readers alike: a cell cursor in each grid (click, tap or the
// arrow keys) whose cell's readings stand in a panel of their own; the list
// of faulty lines with their reasons, each taking the editor's cursor to its
// line; and a line under the editor that tells what the gutter and the
// highlights tell of the cursor's line. Every text comes from the core (a
// word's reading) or from the editor's marks; nothing is worked out here.
import { fillList, writeText } from './dom.js';
import { shownText } from './dialogs.js';

// Once typing pauses (for pause milliseconds), the faulty lines are marked
// with their reasons as Check marks them: faults() is the core's reading of
// the text now. An edited line's mark goes at once (editor.js), and comes
// back at the next pause if the line is still faulty.
export function markFaultsWhenTypingPauses(editor, faults, pause = 600) {
  let timer = 0;
  editor.onUpdate((update) => {
    if (!update.docChanged) return;
    clearTimeout(timer);
    timer = setTimeout(() => {
      if (!editor.readOnly()) editor.setFaults(faults());
    }, pause);
  });
}

// Likewise the address warnings, the core's warnings(): marked in the
// gutter once typing pauses, gone from a line as it is edited.
export function markWarningsWhenTypingPauses(editor, warnings, pause = 600) {
  let timer = 0;
  editor.onUpdate((update) => {
    if (!update.docChanged) return;
    clearTimeout(timer);
    timer = setTimeout(() => editor.setWarnings(warnings()), pause);
  });
}

// Moves the editor's cursor to the start of line n (from 1) and gives it the focus.
export function goToLine(editor, n) {
  const doc = editor.doc();
  if (n < 1 || n > doc.lines) return;
  editor.focus();
  editor.select(doc.line(n).from, doc.line(n).from, { center: true });
}

// The grid's cells as rows of columns, with the grid roles that let a screen
// reader walk it; the container keeps the focus and names the cell under the
// cursor as its active descendant.
function gridCells(grid) {
  grid.setAttribute('role', 'grid');
  grid.setAttribute('aria-readonly', 'true');
  const table = grid.querySelector('table');
  table.setAttribute('role', 'presentation');
  for (const group of table.querySelectorAll('thead, tbody')) group.setAttribute('role', 'rowgroup');
  const rows = [];
  for (const row of table.rows) {
    row.setAttribute('role', 'row');
    const cells = [];
    for (const cell of row.cells) {
      if (cell.dataset.word !== undefined) {
        cell.setAttribute('role', 'gridcell');
        cells.push(cell);
      } else {
        // The blank corner heads nothing.
        cell.setAttribute('role', cell.textContent === '' ? 'gridcell'
          : cell.getAttribute('scope') === 'col' ? 'columnheader' : 'rowheader');
      }
    }
    if (cells.length) rows.push(cells);
  }
  return rows;
}

// One grid's cursor. choose(cell) is told of every cell it moves to.
function cellCursor(grid, choose) {
  const rows = gridCells(grid);
  const cursorId = `${grid.id}Cursor`;
  let row = 0;
  let column = 0;
  let at = null;
  const put = (r, c, { scroll = true } = {}) => {
    row = Math.max(0, Math.min(rows.length - 1, r));
    column = Math.max(0, Math.min(rows[row].length - 1, c));
    const cell = rows[row][column];
    if (at && at !== cell) {
      at.classList.remove('cursor');
      at.removeAttribute('id');
      at.removeAttribute('aria-selected');
      at.removeAttribute('aria-label');
      at.removeAttribute('aria-describedby');
    }
    at = cell;
    cell.id = cursorId;
    cell.classList.add('cursor');
    cell.setAttribute('aria-selected', 'true');
    grid.setAttribute('aria-activedescendant', cursorId);
    if (scroll) cell.scrollIntoView({ block: 'nearest', inline: 'nearest' });
    choose(cell);
  };
  grid.addEventListener('keydown', (event) => {
    if (event.altKey) return;
    // A page: the rows the grid shows, less the heading.
    const page = Math.max(1, Math.floor(grid.clientHeight / (rows[0][0].offsetHeight || 20)) - 2);
    const ctrl = event.ctrlKey || event.metaKey;
    const moves = {
      ArrowUp: [row - 1, column], ArrowDown: [row + 1, column],
      ArrowLeft: [row, column - 1], ArrowRight: [row, column + 1],
      PageUp: [row - page, column], PageDown: [row + page, column],
      Home: ctrl ? [0, 0] : [row, 0], End: ctrl ? [rows.length - 1, Infinity] : [row, Infinity],
    };
    if (!(event.key in moves) || (ctrl && !['Home', 'End'].includes(event.key)) || event.shiftKey) return;
    event.preventDefault();
    put(...moves[event.key]);
  });
  grid.addEventListener('click', (event) => {
    const cell = event.target.closest('td[data-word]');
    if (!cell) return;
    const r = rows.findIndex((cells) => cells.includes(cell));
    put(r, rows[r].indexOf(cell), { scroll: false });
    grid.focus({ preventScroll: true });
  });
  grid.tabIndex = 0;
  put(0, 0, { scroll: false });
  return { cell: () => at, show: () => choose(at) };
}

// The cursors of both grids and the panel with the readings of the cell
// chosen last; reading(word) is the core's; told(word, lastWrite) hears of
// each cell chosen; watch(words, chosen) tells the session the cursors'
// words and the chosen one, whose readings and last write it then tells
// after each command. A panel of the page (main.js): it draws the cells
// anew once a command or a frame of a watched run has settled, since the
// cell's value, the next instruction and what changed move on.
export function createCellAids({ registersGrid, memoryGrid, panel, reading, told, watch }) {
  let chosen = null;
  let cursors = [];
  const wordOf = (cell) => Number(cell.dataset.word);
  const shownReading = (cell, known) => shownText(known ?? reading(wordOf(cell)));
  // The cell's name for a screen reader: its reading's first line, its
  // value, and what the view marks on it.
  const describe = (cell, text) => {
    const marks = [];
    if (cell.classList.contains('next')) marks.push('next instruction');
    if (cell.classList.contains('changed')) marks.push('changed');
    cell.setAttribute('aria-label', [`${text.split('\n')[0]}: ${cell.textContent}`, ...marks].join(', '));
    cell.setAttribute('aria-describedby', panel.id);
  };
  // known: the cell's reading and its last write, as the session told them.
  const choose = (cell, known = {}) => {
    chosen?.classList.remove('chosen');
    cell.classList.add('chosen');
    chosen = cell;
    const text = shownReading(cell, known.reading);
    writeText(panel, text);
    describe(cell, text);
    if (cursors.length) watch(cursors.map((cursor) => wordOf(cursor.cell())), wordOf(cell));
    told(wordOf(cell), known.lastWrite);
  };
  // Each cursor starts on its first cell; the memory's is chosen.
  cursors = [cellCursor(registersGrid, choose), cellCursor(memoryGrid, choose)];
  watch(cursors.map((cursor) => wordOf(cursor.cell())), wordOf(chosen));

  let next = null;
  return {
    element: panel,
    update({ settled, told: known = {} }) {
      if (!settled) return;
      // The next instruction's word, as the view frames it.
      const framed = memoryGrid.querySelector('td.next');
      if (framed !== next) {
        next?.removeAttribute('aria-current');
        framed?.setAttribute('aria-current', 'step');
        next = framed;
      }
      cursors.forEach((cursor, i) => {
        const cell = cursor.cell();
        const reading = known.readings?.cells[i].text;
        if (cell === chosen) choose(cell, { reading, lastWrite: known.lastWrite });
        else describe(cell, shownReading(cell, reading));
      });
    },
  };
}

// The faulty lines as the editor marks them (or the lines marked() gives,
// the address warnings' as well), listed with their reasons in the list
// element (hidden, with its box, while there are none); choosing one takes
// the editor's cursor to its line.
export function createFaultList(editor, box, list, marked = () => editor.faults()) {
  let shown = '[]';
  const draw = () => {
    const faults = marked();
    const text = JSON.stringify(faults);
    if (text === shown) return;
    shown = text;
    // Shown first, so that a long list finds the height of its entries.
    box.hidden = faults.length === 0;
    fillList(list, faults.length, (i) => {
      const { line, reason } = faults[i];
      const item = document.createElement('li');
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = `Line ${line}: ${reason}`;
      button.addEventListener('click', () => goToLine(editor, line));
      item.append(button);
      return item;
    });
  };
  editor.onUpdate((update) => {
    if (update.docChanged || update.marksChanged) draw();
  });
  draw();
}

// The line under the editor: the cursor's line, its cell, and whether it
// holds a breakpoint, placed the next instruction, is faulty or has an
// address warning, and why.
export function createLineStatus(editor, status) {
  const draw = () => {
    const n = editor.doc().lineAt(editor.selection().head).number;
    const aids = editor.lineAids(n);
    const parts = [`Line ${n}`];
    if (aids.cell) parts.push(`cell ${aids.cell}`);
    if (aids.breakpoint) parts.push('breakpoint');
    if (aids.next) parts.push('next instruction');
    if (aids.fault) parts.push(`faulty: ${aids.fault}`);
    if (aids.warning) parts.push(`address warning: ${aids.warning}`);
    const text = parts.join(', ');
    writeText(status, text);
  };
  editor.onUpdate((update) => {
    if (!update.focusChanged) draw();
  });
  draw();
}
