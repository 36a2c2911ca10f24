// The instructions at hand: a list of the 22 written forms with their
// opcodes, what each does in words and in register-transfer notation and a
// line that uses it, all from the core's one instruction table. The list
// is searched as one types; a form chosen goes into the editor at the
// cursor (on a line of its own after the cursor's line when that holds
// text), its address "$000" selected for typing over.
import { showKeys } from './keys.js';
const byId = (id) => document.getElementById(id);
const Address = '$000';

// A written form as it goes into the text, "$000" for its X, and where that
// address stands in it ({ from, to }, or -1 for a form without one).
export function formWithAddress(written) {
  const text = written.replace('X', Address);
  const at = text.indexOf(Address);
  return { text, address: at < 0 ? -1 : { from: at, to: at + Address.length } };
}

// One part of an instruction's entry: an element of its kind and class.
function part(tag, className, text) {
  const element = document.createElement(tag);
  if (className !== '') element.className = className;
  element.textContent = text;
  return element;
}

// instructions: the core's table; editor: the program editor.
export function createInstructionList(instructions, editor) {
  const dialog = byId('InstructionsD');
  const search = byId('InstructionSearch');
  const list = byId('InstructionsL');
  const entries = instructions.map((instruction) => ({
    instruction,
    words: [instruction.written, instruction.opcode, instruction.does, instruction.transfer, instruction.example]
      .join(' ').toLowerCase(),
  }));

  function insert({ written }) {
    if (editor.readOnly()) return;
    const { text: form, address } = formWithAddress(written);
    const doc = editor.doc();
    let { from, to } = editor.selection();
    const line = doc.lineAt(from);
    let inserted = form;
    let start = from;
    if (line.text.trim() !== '' || to > line.to) {
      // The cursor's line holds text: the form goes on a new line after it.
      from = to = doc.lineAt(to).to;
      inserted = `\n${form}`;
      start = from + 1;
    }
    editor.change([{ from, to, insert: inserted }], {
      select: address < 0 ? { anchor: start + form.length, head: start + form.length }
        : { anchor: start + address.from, head: start + address.to },
    });
  }

  function draw() {
    const typed = search.value.trim().toLowerCase();
    const shown = entries.filter((entry) => typed === '' || entry.words.includes(typed));
    list.replaceChildren(...shown.map(({ instruction }) => {
      const item = document.createElement('li');
      const button = document.createElement('button');
      button.type = 'button';
      button.append(part('code', '', instruction.written), ' ',
        part('span', 'opcode', instruction.opcode), ' ',
        part('span', 'does', instruction.does), ' ',
        part('code', 'transfer', instruction.transfer), ' ',
        part('span', 'example', `For example ${instruction.example}`));
      // The editor takes the focus at once, so that the next key typed
      // goes over the address.
      button.addEventListener('click', () => {
        dialog.close();
        insert(instruction);
        editor.focus();
      });
      item.append(button);
      return item;
    }));
    byId('InstructionsNoneL').hidden = shown.length > 0;
  }
  search.addEventListener('input', draw);
  byId('InstructionsDCancel').addEventListener('click', () => dialog.close());
  dialog.addEventListener('close', () => editor.focus());

  function open() {
    search.value = '';
    draw();
    dialog.showModal();
    search.focus();
  }
  const key = { hint: 'List the instructions', key: 'Alt+I', act: open };
  const button = byId('InstructionsButton');
  showKeys(button, key);
  button.addEventListener('click', open);
  return { open, keys: [key] };
}
