// Kestrin's page: the window of the desktop drawn in the browser over the
// same core, compiled to WebAssembly. The page only draws: every command is
// the core's, which says what to show; the page shows it, then redraws the
// machine and the available commands from the core's state.
import { chooseProgram, showMessage } from './dialogs.js';
import { createEditor, editorText, fileBytes, programText } from './editor.js';
import { programBytes, saveBytes, withTxtExtension } from './files.js';
import { createMachineView } from './machine_view.js';
import { createToolBar } from './tool_bar.js';

const byId = (id) => document.getElementById(id);

// The bytes that the page carries gzip-compressed in base64 (build_page.cjs).
async function inflate(id) {
  const packed = Uint8Array.from(atob(byId(id).textContent), (c) => c.charCodeAt(0));
  const stream = new Blob([packed]).stream().pipeThrough(new DecompressionStream('gzip'));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

async function start() {
  // The WebAssembly comes with the page, so the core fetches nothing.
  const [wasm, samples] = await Promise.all([inflate('KestrinWasm'), inflate('KestrinSamples')]);
  const core = await KestrinCore({ wasmBinary: wasm });
  const data = {
    icons: JSON.parse(byId('KestrinIcons').textContent),
    samples: JSON.parse(new TextDecoder().decode(samples)),
  };
  const session = new core.Session();

  // What the user would lose by leaving: a text that differs from the one
  // last opened or saved (an empty editor holds nothing to lose).
  let fileName = 'program.txt';
  let savedText = '';
  const unsaved = () => editor.text() !== '' && editor.text() !== savedText;

  const editor = createEditor(byId('TextRE'), () => {});
  const view = createMachineView(byId('RegistersSG'), byId('MemorySG'), byId('CurrentL'));
  let busy = false;

  function redraw() {
    const state = session.state();
    view.show(state);
    for (const [id, enabled] of Object.entries(state.enabled)) toolBar.buttons[id].disabled = !enabled;
    editor.setReadOnly(state.readOnly);
  }

  // A machine command of the core: its messages one after the other, the
  // view redrawn before them or, after a run-time error, once they are
  // closed.
  async function machineCommand(outcome) {
    if (!outcome.redrawAfterMessages) redraw();
    for (const message of outcome.messages) await showMessage(message.kind, message.text);
    if (outcome.redrawAfterMessages) redraw();
  }

  const text = () => programText(editor.text());
  const commands = {
    new: async () => editor.setText(''),
    open: async () => {
      const chosen = await chooseProgram(data.samples);
      if (!chosen) return;
      let bytes;
      try {
        bytes = await programBytes(chosen);
      } catch (error) {
        await showMessage('Error', error.message.endsWith('.') ? error.message : error.message + '.');
        return;
      }
      editor.setText(editorText(core.openedText(bytes)));
      fileName = chosen.name;
      savedText = editor.text();
    },
    save: async () => {
      const saving = editor.text();
      try {
        if (await saveBytes(fileBytes(saving), withTxtExtension(fileName))) savedText = saving;
      } catch (error) {
        await showMessage('Error', error.message.endsWith('.') ? error.message : error.message + '.');
      }
    },
    check: () => machineCommand(session.check(text())),
    load: () => machineCommand(session.load(text())),
    run: () => machineCommand(session.run(text())),
    step: () => machineCommand(session.step(text())),
    undo: () => machineCommand(session.undo()),
    reload: () => machineCommand(session.reload(text())),
    information: () => machineCommand(session.information()),
  };

  // One command at a time, each to its end, as on the desktop.
  async function run(name) {
    if (busy) return;
    busy = true;
    try {
      await commands[name]();
    } finally {
      busy = false;
    }
  }

  const toolBar = createToolBar(byId('TopTB'), data.icons, run, (scheme) => {
    byId('Main_Form').className = `scheme-${scheme}`;
    toolBar.menu.check(scheme);
  });

  window.addEventListener('beforeunload', (event) => {
    if (!unsaved()) return;
    event.preventDefault();
    event.returnValue = '';
  });

  redraw();
  editor.view.focus();
  document.body.dataset.ready = 'true';
}

start();
