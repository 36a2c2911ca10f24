// The picture of the machine: the register grid, the current-cell label and
// the memory grid, whose column heading and row heading together give a
// word's address (the cell under "2" in row "1A" is word $21A). The grid
// frames the next instruction's word; the registers and words the last
// command changed are bold. A picture holds only the words whose text
// differs from the picture before it (web/exports.cpp), so that a step
// rewrites the few cells it changed, not 1024. A cell's tooltip reads its word in every way
// (reading(word), the core's), worked out when the pointer comes to it.
// It and the Last step box are panels of the page (main.js), drawn from
// each picture.
import { writeText } from './dom.js';
import { shownText } from './dialogs.js';

// The forms the memory grid shows the words in (the core's TWordForm).
export const WordForms = ['hex', 'decimal', 'instructions'];
const Rows = 256;
const Columns = 4;
const WordLength = 14;  // "00 00 00 00 00"

const hex = (value, digits) => value.toString(16).toUpperCase().padStart(digits, '0');
// The grid's numbering: the word of row r, column c (the registers follow
// the memory's words, AC then MQ), and the address in three hexadecimal
// digits at position at of a picture's text.
const wordOf = (r, c) => c * Rows + r;
const addressAt = (text, at) => parseInt(text.substr(at, 3), 16);

function element(tag, text, attributes = {}) {
  const e = document.createElement(tag);
  if (text !== undefined) e.textContent = text;
  for (const [name, value] of Object.entries(attributes)) e.setAttribute(name, value);
  return e;
}

export function createMachineView(registersGrid, memoryGrid, label, reading) {
  const registers = element('table');
  const registerBody = element('tbody');
  const registerCells = ['AC', 'MQ'].map((name, i) => {
    const row = element('tr');
    const cell = element('td', '00 00 00 00 00', { 'data-word': wordOf(i, Columns) });
    row.append(element('th', name, { scope: 'row' }), cell);
    registerBody.append(row);
    return cell;
  });
  registers.append(registerBody);
  registersGrid.append(registers);

  // Word c * 256 + r is in row r, column c. The rows come in groups of
  // sixteen (rows 00 to 0F, 10 to 1F, ...), each a tbody that the browser
  // neither styles nor lays out while it is scrolled out of sight (page.css).
  const memory = element('table');
  const head = element('thead');
  const headRow = element('tr');
  headRow.append(element('th', '', { scope: 'col' }));
  for (let c = 0; c < Columns; ++c) headRow.append(element('th', String(c), { scope: 'col' }));
  head.append(headRow);
  memory.append(head);
  const cells = new Array(Rows * Columns);
  let body;
  for (let r = 0; r < Rows; ++r) {
    if (r % 16 === 0) memory.append(body = element('tbody'));
    const row = element('tr');
    row.append(element('th', hex(r, 2), { scope: 'row' }));
    for (let c = 0; c < Columns; ++c) {
      const address = wordOf(r, c);
      const cell = element('td', '00 00 00 00 00', { 'data-word': address });
      cells[address] = cell;
      row.append(cell);
    }
    body.append(row);
  }
  memoryGrid.append(memory);

  for (const grid of [registersGrid, memoryGrid]) {
    grid.addEventListener('mouseover', (event) => {
      const cell = event.target.closest('td[data-word]');
      if (cell) cell.title = shownText(reading(Number(cell.dataset.word)));
    });
  }

  let framed = -1;
  let bold = new Set();  // the words shown bold
  let form = 'hex';  // the form of the words (session.wordForm)
  const view = {
    element: memoryGrid,
    // The form the pictures from now on give the memory's words in: 'hex',
    // 'decimal' or 'instructions'.
    set form(name) {
      form = name;
      memoryGrid.dataset.form = name;
    },
    update({ picture }) {
      if (!picture) return;
      if (picture.machine) view.show(picture.machine);
      view.mark(picture.nextWord, picture.changed);
    },
    // The registers, the label and the words a picture's machine gives: the
    // words whose text differs from the picture drawn before it, each as
    // its address (three hexadecimal digits) and its text: in hexadecimal
    // 14 characters, in another form ended by a line break.
    show(machine) {
      writeText(registerCells[0], machine.ac);
      writeText(registerCells[1], machine.mq);
      const words = machine.words;
      if (form === 'hex') {
        for (let at = 0; at < words.length; at += 3 + WordLength)
          writeText(cells[addressAt(words, at)], words.substr(at + 3, WordLength));
      } else {
        for (let at = 0; at < words.length;) {
          const end = words.indexOf('\n', at);
          writeText(cells[addressAt(words, at)], words.slice(at + 3, end));
          at = end + 1;
        }
      }
      writeText(label, machine.cell);
    },
    // The frame of the next instruction's word (-1 for none), and bold for
    // what the last command changed (the words' addresses, three
    // hexadecimal digits each), the grid's own font elsewhere.
    mark(word, changed) {
      if (word !== framed) {
        if (framed >= 0) cells[framed].classList.remove('next');
        if (word >= 0) cells[word].classList.add('next');
        framed = word;
      }
      registerCells[0].classList.toggle('changed', changed.ac);
      registerCells[1].classList.toggle('changed', changed.mq);
      const now = new Set();
      for (let at = 0; at < changed.words.length; at += 3) now.add(addressAt(changed.words, at));
      for (const address of bold) if (!now.has(address)) cells[address].classList.remove('changed');
      for (const address of now) if (!bold.has(address)) cells[address].classList.add('changed');
      bold = now;
    },
  };
  return view;
}

// The Last step box: the last step explained (or the failing one) in box,
// and what the last command changed in changed; shown(text) is the text as
// a box shows it.
export function createLastStep(box, step, changed, shown) {
  return {
    element: box,
    update({ picture }) {
      if (!picture) return;
      step.textContent = shown(picture.lastStep);
      changed.textContent = picture.changes;
    },
  };
}
