// Kestrin's page: the window of the desktop drawn in the browser over the
// same core, compiled to WebAssembly. The page only draws: every command is
// the session's, whose reply says what to show and when to redraw; the page
// shows it, then draws the machine, the aids and the available commands from
// the session's state.
import { chooseProgram, showMessage, shownText } from './dialogs.js';
import { createEditor, editorText, programText } from './editor.js';
import { programBytes, saveBytes } from './files.js';
import { createMachineView } from './machine_view.js';
import { createToolBar } from './tool_bar.js';
import { createCyclePanel } from './cycle_panel.js';
import { createWatchedRun } from './watched_run.js';

const byId = (id) => document.getElementById(id);

// The bytes that the page carries gzip-compressed in base64 (build_page.cjs).
async function inflate(id) {
  const packed = Uint8Array.from(atob(byId(id).textContent), (c) => c.charCodeAt(0));
  const stream = new Blob([packed]).stream().pipeThrough(new DecompressionStream('gzip'));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

const withFullStop = (message) => (message.endsWith('.') ? message : message + '.');

async function start() {
  // The WebAssembly comes with the page, so the core fetches nothing.
  const [wasm, samples] = await Promise.all([inflate('KestrinWasm'), inflate('KestrinSamples')]);
  const core = await KestrinCore({ wasmBinary: wasm });
  const session = new core.Session();
  const icons = JSON.parse(byId('KestrinIcons').textContent);
  const sampleTexts = JSON.parse(new TextDecoder().decode(samples));

  // What the user would lose by leaving: a text that differs from the one
  // last opened or saved (an empty editor holds nothing to lose).
  let fileName = 'program.txt';
  let savedText = '';
  const unsaved = () => editor.text() !== '' && editor.text() !== savedText;

  const editor = createEditor(byId('TextRE'), (text) => {
    const places = core.linePlaces(text);
    return { cells: places.places.split('\n'), breakable: places.breakable };
  });
  const view = createMachineView(byId('RegistersSG'), byId('MemorySG'), byId('CurrentL'),
    (word) => session.reading(word));
  const showStep = (text) => { byId('StepL').textContent = shownText(text); };

  // The machine, the aids and the commands, from the state after a command;
  // the cycle of the last step unless told otherwise.
  function redraw(state, withCycle = true) {
    view.show(state);
    showStep(state.lastStep);
    editor.setNextLine(state.nextLine);
    for (const [id, enabled] of Object.entries(state.enabled)) toolBar.buttons[id].disabled = !enabled;
    editor.setReadOnly(state.readOnly);
    if (withCycle) cyclePanel.show(session.cycle());
    watched.update();
  }

  // A reply of the session: redraw, then its messages one after the other;
  // or, after a run-time error or a failed load, the messages over the view
  // as it was and the redraw once they are closed. Check and Load mark the
  // faulty lines they found.
  async function show(reply, { marksFaults = false } = {}) {
    const state = session.state();
    if (marksFaults) editor.setFaults(state.faults);
    if (reply.redraw && reply.redrawFirst) redraw(state);
    // The view behind an error box stays as it was; only the last-step box
    // tells which step failed, and why.
    if (reply.failedStep) showStep(reply.failedStep);
    if (reply.failedCycle) cyclePanel.show(reply.failedCycle);
    for (const message of reply.messages) await showMessage(message.kind, message.text);
    if (reply.redraw && !reply.redrawFirst) redraw(state);
    view.showChanges(state.changed);
  }
  // The front-end's own commands leave the machine alone; what the last step
  // changed is past.
  const ownCommand = () => {
    session.otherCommand();
    view.showChanges(session.state().changed);
  };

  const text = () => programText(editor.text());
  const commands = {
    new: async () => {
      ownCommand();
      editor.setText('');
    },
    open: async () => {
      ownCommand();
      const chosen = await chooseProgram(sampleTexts);
      if (!chosen) return;
      let opened;
      try {
        opened = core.openedText(await programBytes(chosen));
      } catch (error) {
        opened = { error: error.message };
      }
      if (opened.error !== undefined) {
        await showMessage('Error', withFullStop(`Cannot open ${chosen.name}: ${opened.error}`));
        return;
      }
      editor.setText(editorText(opened.text));
      fileName = chosen.name;
      savedText = editor.text();
    },
    save: async () => {
      ownCommand();
      const saving = editor.text();
      try {
        // The bytes the desktop writes: the core's text of the file, in UTF-8.
        const bytes = new TextEncoder().encode(core.fileText(programText(saving)));
        if (await saveBytes(bytes, core.savedName(fileName))) savedText = saving;
      } catch (error) {
        await showMessage('Error', withFullStop(error.message));
      }
    },
    check: () => show(session.check(text()), { marksFaults: true }),
    load: () => show(session.load(text()), { marksFaults: true }),
    run: () => show(session.run(text(), editor.breakpoints())),
    step: () => show(session.step(text())),
    undo: () => show(session.undo()),
    reload: () => show(session.reload(text())),
    information: () => show(session.information()),
  };

  // One command at a time, each to its end, as on the desktop.
  let busy = false;
  async function exclusive(work) {
    if (busy) return;
    busy = true;
    try {
      await work();
    } finally {
      busy = false;
    }
  }
  // A tool bar command ends a watched run where it stands first.
  const run = (name) => {
    watched.stop();
    return exclusive(commands[name]);
  };

  const schemes = core.schemes();
  document.head.append(schemeStyle(schemes));
  const schemeNames = schemes.schemes.map((scheme) => scheme.name);
  const toolBar = createToolBar(byId('TopTB'), core.toolBar(), schemeNames, icons, run, (scheme) => {
    byId('Main_Form').className = `scheme-${scheme}`;
    toolBar.menu.check(scheme);
  });

  // The cycle panel and the watched run (cycle_panel.js, watched_run.js).
  const cyclePanel = createCyclePanel(byId('CycleView'), core.cycleRegisterNames());
  const watched = createWatchedRun(byId('WatchControls'), {
    session, panel: cyclePanel,
    args: () => ({ text: text(), breakpoints: editor.breakpoints() }),
    draw: (withCycle) => {
      const state = session.state();
      redraw(state, withCycle);
      view.showChanges(state.changed);
    },
    finish: (reply) => exclusive(() => show(reply)),
    enabled: () => !toolBar.buttons.RunButton.disabled,
    busy: () => busy,
  });

  window.addEventListener('beforeunload', (event) => {
    if (!unsaved()) return;
    event.preventDefault();
    event.returnValue = '';
  });

  redraw(session.state());
  editor.view.focus();
  document.body.dataset.ready = 'true';
  performance.mark('kestrin-ready');
}

// The colour schemes as CSS rules: .scheme-Classic and so on, each setting
// the variables that page.css paints with.
function schemeStyle({ schemes, gridLines }) {
  const style = document.createElement('style');
  style.id = 'Schemes';
  style.textContent = [
    `:root { --grid-lines: ${gridLines}; }`,
    ...schemes.map((s) => `.scheme-${s.name} {` +
      ` --editor-background: ${s.editorBackground}; --editor-text: ${s.editorText};` +
      ` --cell-background: ${s.cellBackground}; --heading-background: ${s.headingBackground};` +
      ` --cell-text: ${s.cellText}; --label-text: ${s.labelText}; --next-line: ${s.nextLine}; }`),
  ].join('\n');
  return style;
}

// A browser that cannot run the core (no WebAssembly, or too old to inflate
// the page's parts) gets the reason instead of a window that does nothing.
start().catch((error) => {
  document.body.dataset.ready = 'false';
  showMessage('Error', `Kestrin cannot start in this browser: ${error.message || error}.`);
});
