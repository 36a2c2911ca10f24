// The history as a time machine: for the chosen cell, the last step that
// wrote its value and the chain of steps that made it, back to the load,
// each link a button back to its step; back to the step that wrote the
// value; Run back to the previous stop at a breakpoint; back to step N; and
// who changed what over the run. Every text is the session's, and going
// back is the session's Undo after Undo, run as a command of the page (so
// that it ends a watched run first); the reply is drawn as any command's.
import { showKeys } from './keys.js';

const byId = (id) => document.getElementById(id);
// Links of a chain shown at a time.
export const ChainPage = 3;
const Page = ChainPage;

// The page's keys for the history: the window's where it has the command
// (the core's table of the history's keys, by the name of the window's
// action: Shift+F9, Alt+Shift+W, Alt+C), else Alt with a letter, which no
// browser keeps for itself on Windows, macOS or ChromeOS and no key of the
// page uses. table: core.historyKeys().
export function historyKeys(table) {
  const key = (action) => table.find((item) => item.name === action).key;
  return [
    { id: 'RunBackButton', hint: 'Run back to the previous stop at a breakpoint', key: key('RunBackAction'), secondKey: 'Alt+R' },
    { id: 'WriteBackButton', hint: 'Back to the step that wrote the chosen value', key: key('BackToLineWriteAction') },
    { id: 'GoToStepInput', hint: 'Go to the step of a number', key: 'Alt+G' },
    { id: 'WrittenButton', hint: 'Who changed what', key: key('WrittenAction') },
  ];
}

// session: the page's; keys: historyKeys(); run(task) runs a command of the
// page, show(reply) shows a reply; breakpoints() gives the lines that hold one.
export function createHistory({ session, keys, run, show: showReply, breakpoints }) {
  const [runBack, writeBack, stepInput, written] = keys.map((item) => {
    const element = byId(item.id);
    showKeys(element, item);
    return element;
  });
  const stepButton = byId('GoToStepButton');
  const box = byId('LastWriteGB');
  const chain = byId('ChainL');
  const more = byId('ChainMoreButton');
  let place = 0;
  let shown = null;  // the place and last write the box shows

  // A command of the session's, whose reply is shown.
  const command = (reply) => run(() => showReply(reply()));
  const back = (step) => command(() => session.goBackToStep(step));
  // Links first to first + Page - 1 of the chain, after those shown (known:
  // the first ones, as the session told them).
  function addLinks(first, known) {
    const page = known ?? session.chain(place, first, Page);
    const buttons = page.links.map(({ step, text }) => {
      const item = document.createElement('li');
      const button = Object.assign(document.createElement('button'),
        { type: 'button', textContent: text, title: `Back to step ${step}, its instruction next` });
      button.addEventListener('click', () => back(step));
      item.append(button);
      chain.append(item);
      return button;
    });
    more.hidden = !page.more;
    return buttons;
  }

  // The chosen cell: word 0 to 1023, AC 1024, MQ 1025. Told again after
  // every command and every frame of a watched run; between frames a last
  // write that stays keeps its chain as shown (a run only adds steps), the
  // links under More among them. known: its last write and first links,
  // as the session told them after a command.
  function show(word, known) {
    place = word;
    const hadFocus = box.contains(document.activeElement);
    const last = known ?? session.lastWrite(place);
    const now = `${place} ${last.step} ${last.text}`;
    if (now === shown) return;
    shown = now;
    box.hidden = last.text === '';
    byId('LastWriteL').textContent = last.text;
    writeBack.disabled = last.step === 0;
    chain.replaceChildren();
    const buttons = box.hidden ? [] : addLinks(0, known);
    // A link that went back is gone: the keys go on from the new first one.
    if (hadFocus && !box.contains(document.activeElement)) (buttons[0] || stepInput).focus();
  }

  runBack.addEventListener('click', () => command(() => session.runBack(breakpoints())));
  writeBack.addEventListener('click', () => command(() => session.goBackToWrite(place)));
  more.addEventListener('click', () => {
    const [first] = addLinks(chain.children.length, undefined);
    first?.focus();
  });
  byId('GoToStepF').addEventListener('submit', (event) => {
    event.preventDefault();
    command(() => session.goToTypedStep(stepInput.value));
  });

  const dialog = byId('WrittenD');
  written.addEventListener('click', () => run(async () => {
    const places = session.writtenPlaces();
    byId('WrittenL').replaceChildren(...places.map((text) =>
      Object.assign(document.createElement('li'), { textContent: text })));
    byId('WrittenNoneL').hidden = places.length > 0;
    const before = document.activeElement;
    dialog.showModal();
    byId('WrittenDOK').focus();
    await new Promise((closed) => dialog.addEventListener('close', closed, { once: true }));
    before?.focus();
  }));
  byId('WrittenDOK').addEventListener('click', () => dialog.close());

  // The keymap's entries (keys.js), taken while their control is
  // available; a key whose control is not is left alone (Option with a
  // letter types a character on a Mac).
  const controls = [runBack, writeBack, stepInput, written];
  const actions = [() => runBack.click(), () => writeBack.click(), () => { stepInput.focus(); stepInput.select(); }, () => written.click()];
  const entries = keys.map((item, i) => ({
    ...item, act: actions[i], taken: () => !controls[i].disabled && controls[i].getClientRects().length > 0,
  }));

  return {
    element: byId('HistoryTB'),
    keys: entries,
    show,
    // A panel of the page (main.js): the commands are there in execution
    // mode, as Undo is; after a command, which may have made another
    // history, the chain is drawn anew when the chosen cell is told again.
    update({ picture, settled }) {
      if (picture) {
        const executing = picture.enabled.UndoButton;
        for (const element of [runBack, stepInput, stepButton, written]) element.disabled = !executing;
      }
      if (settled === 'command') shown = null;
    },
  };
}
