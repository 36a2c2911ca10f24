// The cycle panel: the IAS's registers as the textbook draws them (main
// memory; the arithmetic-logic unit with AC, MQ and MBR; the program control
// unit with MAR, PC, IBR and IR) and the paths between them, in SVG, with the
// register transfers of the last step lit one at a time. Every text is the
// core's (session.cycle(), a reply's failedCycle); the panel only chooses
// which transfer is lit. The transfers are also an ordered list, the one
// lit marked aria-current, for screen readers.
import { writeText } from './dom.js';
import { NextPhaseKeys, PreviousPhaseKeys, showKeys } from './keys.js';

const Svg = 'http://www.w3.org/2000/svg';

// Where each box stands: x, y, width (all 34 high); the registers in the
// order of the core's register texts come from names. A word's box holds
// its 14 characters at 12 units, so that they are 12 pixels or more once
// the picture is as wide as its viewBox (page.css).
const Boxes = {
  'M(MAR)': [4, 4, 352, 26],
  MBR: [62, 54, 108], AC: [4, 138, 108], MQ: [118, 138, 108],
  MAR: [244, 54, 52], PC: [302, 54, 52], IBR: [244, 138, 52], IR: [302, 138, 52],
};
// The paths between two boxes, as SVG path data.
const Wires = {
  'M(MAR)-MBR': 'M100 30V54', 'MAR-M(MAR)': 'M270 54V30',
  'AC-MBR': 'M80 88V138', 'MBR-MQ': 'M150 88V138', 'AC-MQ': 'M112 155H118',
  'MAR-MBR': 'M170 64H244', 'IBR-MBR': 'M170 78H236V150H244', 'IR-MBR': 'M170 82H232V184H328V172',
  'IBR-IR': 'M296 155H302', 'IBR-MAR': 'M270 138V88', 'MAR-PC': 'M296 71H302',
};
// A word that goes from AC to memory goes through MBR; MAR, read for MBR,
// addresses memory.
const Routes = { 'AC>M(MAR)': ['AC-MBR', 'M(MAR)-MBR'], 'MAR>MBR': ['MAR-M(MAR)'] };
const route = (from, to) => Routes[`${from}>${to}`] || [[from, to].sort().join('-')];

function svg(tag, attributes, parent) {
  const e = document.createElementNS(Svg, tag);
  for (const [name, value] of Object.entries(attributes)) e.setAttribute(name, value);
  parent.append(e);
  return e;
}
// The core's text of a cycle (wire.cpp, CycleText) taken apart; null
// for none.
function parse(text) {
  if (!text) return null;
  const [head, notes, before, ...transfers] = text.split('\n');
  const [instruction, cell, error] = head.split('\t');
  return {
    instruction, cell, error,
    notes: notes ? notes.split('\t') : [],
    before: before.split('\t'),
    transfers: transfers.map((line) => {
      const [phase, text, written, read, value, shown, ...registers] = line.split('\t');
      return { phase, text, written, read: read ? read.split(',') : [], value, line: shown, registers };
    }),
  };
}

const html = (tag, attributes, parent) => parent.appendChild(Object.assign(document.createElement(tag), attributes));
// The children of parent, elements of tag, made to hold texts: the ones
// there rewritten, the missing added, the extra taken away.
function fill(parent, tag, texts) {
  while (parent.childElementCount > texts.length) parent.lastElementChild.remove();
  while (parent.childElementCount < texts.length) html(tag, {}, parent);
  const children = [...parent.children];
  children.forEach((child, i) => writeText(child, texts[i]));
  return children;
}

// Builds the panel inside container; names are the core's register names
// (PC, IR, IBR, MAR, MBR, AC, MQ, joined by tabs), in the order of a
// cycle's texts.
export function createCyclePanel(container, registerNames) {
  const names = registerNames.split('\t');
  const heading = html('p', { id: 'CycleStep' }, container);
  // On a column narrower than the picture's viewBox it scrolls sideways,
  // and then takes the focus, for the arrow keys.
  const figure = html('div', { id: 'CycleFigure' }, container);
  new ResizeObserver(() => {
    if (figure.scrollWidth > figure.clientWidth) figure.tabIndex = 0;
    else figure.removeAttribute('tabindex');
  }).observe(figure);
  const picture = svg('svg', { id: 'CycleSVG', viewBox: '0 0 360 210', role: 'img',
    'aria-label': 'The registers of the IAS computer and the paths between them' }, figure);
  svg('rect', { class: 'unit', x: 2, y: 42, width: 226, height: 164 }, picture);
  svg('rect', { class: 'unit', x: 240, y: 42, width: 118, height: 164 }, picture);
  svg('text', { class: 'caption', x: 115, y: 202 }, picture).textContent = 'Arithmetic-logic unit';
  svg('text', { class: 'caption', x: 299, y: 202 }, picture).textContent = 'Program control unit';
  const wires = {};
  for (const [id, d] of Object.entries(Wires)) wires[id] = svg('path', { class: 'wire', d }, picture);
  const boxes = {};
  const values = {};
  for (const [name, [x, y, width, height = 34]] of Object.entries(Boxes)) {
    const group = svg('g', { class: 'box', 'data-register': name }, picture);
    svg('rect', { x, y, width, height, rx: 3 }, group);
    const memory = name === 'M(MAR)';
    svg('text', { class: 'name', x: x + 4, y: y + (memory ? 17 : 12) }, group).textContent = memory ? 'Main memory' : name;
    values[name] = svg('text', { class: 'value', x: x + width - 3, y: y + (memory ? 18 : 29) }, group);
    boxes[name] = group;
  }

  const controls = html('div', { id: 'CycleControls' }, container);
  const previous = html('button', { id: 'CyclePrevious', type: 'button', textContent: 'Previous phase' }, controls);
  const next = html('button', { id: 'CycleNext', type: 'button', textContent: 'Next phase' }, controls);
  showKeys(previous, { ...PreviousPhaseKeys, hint: 'Previous phase' });
  showKeys(next, { ...NextPhaseKeys, hint: 'Next phase' });
  const where = html('span', { id: 'CyclePhase' }, controls);
  // A move through the phases is told to screen readers, the transfer lit
  // with its value; a step's own cycle is not, the step being told already.
  const said = html('p', { id: 'CycleSaid', className: 'spoken' }, container);
  said.setAttribute('aria-live', 'polite');
  const list = html('ol', { id: 'CycleList' }, container);
  list.setAttribute('aria-label', 'Register transfers of the step');
  const notes = html('div', { id: 'CycleNotes' }, container);

  let cycle = null;
  let at = 0;  // 0: before the step; k: after transfer k, which is lit
  let items = [];

  function light() {
    const transfer = cycle && at > 0 ? cycle.transfers[at - 1] : null;
    const registers = !cycle ? [] : transfer ? transfer.registers : cycle.before;
    names.forEach((name, i) => writeText(values[name], registers[i] || ''));
    // M(MAR) shows the word that went to or from memory, while it goes.
    const moved = transfer && (transfer.written === 'M(MAR)' || transfer.read.includes('M(MAR)'));
    writeText(values['M(MAR)'], moved ? transfer.value : '');
    for (const [name, box] of Object.entries(boxes)) {
      box.classList.toggle('written', !!transfer && transfer.written === name);
      box.classList.toggle('read', !!transfer && transfer.read.includes(name));
    }
    const lit = new Set();
    if (transfer && transfer.written)
      for (const from of transfer.read) for (const id of route(from, transfer.written)) lit.add(id);
    for (const [id, wire] of Object.entries(wires)) wire.classList.toggle('lit', lit.has(id));
    items.forEach((item, i) => {
      if (i === at - 1) item.setAttribute('aria-current', 'step');
      else if (item.hasAttribute('aria-current')) item.removeAttribute('aria-current');
    });
    const count = cycle ? cycle.transfers.length : 0;
    writeText(where, !cycle ? '' : transfer ? `${transfer.phase}, transfer ${at} of ${count}` : 'Before the step');
    previous.disabled = !cycle || at === 0;
    next.disabled = !cycle || at === count;
  }

  previous.addEventListener('click', () => panel.move(-1));
  next.addEventListener('click', () => panel.move(1));
  function tell() {
    writeText(said, at === 0 ? where.textContent : `${where.textContent}: ${cycle.transfers[at - 1].line}`);
  }

  const panel = {
    element: container,
    // A panel of the page (main.js): a reply's cycle, when it has one.
    update({ cycle }) {
      if (cycle !== null && cycle !== undefined) panel.show(cycle);
    },
    // A cycle as the core's text, "" for none; shown at its end.
    // The list's items and the notes are kept and rewritten where they
    // differ.
    show(text) {
      cycle = parse(text);
      writeText(heading, !cycle ? 'No step yet' :
        `${cycle.instruction} at ${cycle.cell}` + (cycle.error ? `: ${cycle.error}` : ''));
      items = fill(list, 'li', cycle ? cycle.transfers.map((t) => `${t.phase}: ${t.line}`) : []);
      fill(notes, 'p', cycle ? cycle.notes : []);
      writeText(said, '');
      panel.at(items.length);
    },
    at(position) {
      at = Math.max(0, Math.min(position, items.length));
      light();
    },
    move(by) {
      const was = at;
      panel.at(at + by);
      if (cycle && at !== was) tell();
    },
    get count() { return items.length; },
  };
  panel.show('');

  // F2 and Shift+F2 (Alt+N, Alt+P), the keymap's entries (keys.js); the
  // second keys only while there is a cycle, as Option with a letter types
  // a character on a Mac.
  const taken = (event) => !event.altKey || items.length > 0;
  panel.keys = [
    { ...NextPhaseKeys, act: () => panel.move(1), taken },
    { ...PreviousPhaseKeys, act: () => panel.move(-1), taken },
  ];
  return panel;
}
