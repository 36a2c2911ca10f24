// Kestrin's page: the window of the desktop drawn in the browser over the
// same core, compiled to WebAssembly. The page only draws: every command is
// the session's, whose reply holds the picture to draw behind its messages,
// the messages, and the picture to draw after them (session/view.h); a
// picture gives the machine (when it is redrawn), the aids and the available
// commands.
import { chooseProgram, showMessage, shownText } from './dialogs.js';
import { createEditor, editorText, programText } from './editor.js';
import { programBytes, saveBytes } from './files.js';
import { createMachineView } from './machine_view.js';
import { createToolBar } from './tool_bar.js';
import { takeKeys } from './keys.js';
// The page's own aids and commands around the window.
import { createCellAids, createFaultList, createLineStatus, editorUpdates } from './aids.js';
import { startWork } from './work.js';
import { createCyclePanel } from './cycle_panel.js';
import { createWatchedRun } from './watched_run.js';
import { createChecks } from './checks.js';
import { createHistory, historyKeys } from './history.js';

const byId = (id) => document.getElementById(id);

// The core, instantiated from the WebAssembly that src/unpack.js compiled:
// at once when it could, so that nothing is drawn before the window is
// whole.
function startCore() {
  return new Promise((resolve, reject) => {
    KestrinCore({
      instantiateWasm(imports, receive) {
        if (KestrinCoreModule instanceof WebAssembly.Module) {
          receive(new WebAssembly.Instance(KestrinCoreModule, imports));
        } else {
          KestrinCoreModule.then((module) => WebAssembly.instantiate(module, imports))
            .then((instance) => receive(instance), reject);
        }
        return {};
      },
    }).then(resolve, reject);
  });
}

const withFullStop = (message) => (message.endsWith('.') ? message : message + '.');

async function start() {
  // The WebAssembly comes with the page, so the core fetches nothing.
  const core = await startCore();
  // Step and Run read the text only for the reload after a run-time error.
  const session = new core.Session(() => text());

  // What the user would lose by leaving: a text that differs from the one
  // last opened or saved (an empty editor holds nothing to lose).
  let fileName = 'program.txt';
  let savedText = '';
  const unsaved = () => editor.text() !== '' && editor.text() !== savedText;

  const editor = createEditor(byId('TextRE'), (text) => {
    // Called as the editor takes an edit in: what the edit took away is
    // drawn once the edit is in.
    const edited = session.textEdited();
    if (edited) queueMicrotask(() => draw(edited));
    const places = core.linePlaces(text);
    return { cells: places.places.split('\n'), breakable: places.breakable };
  }, (lines, edit) => core.breakpointsAfterEdit(lines, edit), [editorUpdates]);
  const view = createMachineView(byId('RegistersSG'), byId('MemorySG'), byId('CurrentL'),
    (word) => session.reading(word));
  // The exercise's checks and the history's aids (checks.js, history.js).
  const checks = createChecks(editor, byId('ChecksGB'), byId('ChecksSummaryL'), byId('ChecksL'),
    () => session.checks(programText(editor.text())));
  const history = createHistory({ session, keys: historyKeys(core.historyKeys()), run: (task) => run(task), show, breakpoints: () => editor.breakpoints() });
  // The page's aids: the cells' cursors and readings, the faulty lines, the
  // cursor's line (aids.js).
  // The panel leaves the last write to the history's line under it.
  const aids = createCellAids({
    registersGrid: byId('RegistersSG'), memoryGrid: byId('MemorySG'), panel: byId('ReadingL'),
    reading: (word) => session.reading(word, false), told: (word) => history.show(word),
  });
  createFaultList(editor, byId('FaultsGB'), byId('FaultsL'));
  createLineStatus(editor, byId('LineL'));

  // A picture of the session, as it comes; the cycle of the last step
  // unless told otherwise. Every picture the session gives is drawn, in
  // order: each holds only the words that differ from the one before.
  function draw(picture, withCycle = true) {
    if (picture.machine) view.show(picture.machine);
    view.mark(picture.nextWord, picture.changed);
    byId('StepL').textContent = shownText(picture.lastStep);
    byId('ChangedL').textContent = picture.changes;
    editor.setNextLine(picture.nextLine);
    if (picture.faults) editor.setFaults(picture.faults);
    for (const [id, enabled] of Object.entries(picture.enabled)) toolBar.buttons[id].disabled = !enabled;
    editor.setReadOnly(picture.readOnly);
    if (withCycle) cyclePanel.show(session.cycle());
    watched.update();
    history.draw(picture);  // the history's commands
  }

  // A reply of the session: the picture behind its messages, the messages
  // one after the other, and the picture after them. Behind a run-time
  // error's message the cycle panel shows the step that failed.
  async function show(reply) {
    if (reply.behind) draw(reply.behind);
    if (reply.failedCycle) cyclePanel.show(reply.failedCycle);
    for (const message of reply.messages) await showMessage(message.kind, message.text);
    if (reply.after) draw(reply.after);
  }
  // The front-end's own commands leave the machine alone; what the last step
  // changed is past.
  const ownCommand = () => draw(session.otherCommand());

  const text = () => programText(editor.text());
  // New and Open leave the keys with the editor, as on the desktop, so that
  // Ctrl+Z takes the replaced text back at once.
  const thenEditing = (command) => async () => {
    try {
      await command();
    } finally {
      editor.view.focus();
    }
  };
  const commands = {
    new: thenEditing(async () => {
      ownCommand();
      editor.setText('');
    }),
    open: thenEditing(async () => {
      ownCommand();
      const chosen = await chooseProgram(KestrinData.samples);
      if (!chosen) return;
      let opened;
      try {
        opened = core.openedText(await programBytes(chosen, core.fileSizeError));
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
    }),
    save: async () => {
      ownCommand();
      const saving = editor.text();
      try {
        // The bytes the desktop writes; a text that Open would refuse is not
        // written, and the editor keeps it.
        const file = core.fileBytes(programText(saving));
        if (file.error !== undefined) throw new Error(`Cannot save ${core.savedName(fileName)}: ${file.error}`);
        if (await saveBytes(file.bytes, core.savedName(fileName))) savedText = saving;
      } catch (error) {
        await showMessage('Error', withFullStop(error.message));
      }
    },
    check: () => show(session.check(text())),
    load: () => show(session.load(text())),
    run: () => show(session.run(editor.breakpoints())),
    step: () => show(session.step()),
    undo: () => show(session.undo()),
    reload: () => show(session.reload(text())),
    information: () => show(session.information()),
  };

  // One command at a time, each to its end, as on the desktop.
  let busy = false;
  async function exclusive(task) {
    if (busy) return;
    busy = true;
    try {
      await task();
    } finally {
      busy = false;
      history.forget();
      aids.refresh();
      checks.refresh();
    }
  }
  // A command is a name of the table above or a function (the page's own
  // commands); it ends a watched run where it stands first.
  const run = (name) => {
    watched.stop();
    return exclusive(typeof name === 'function' ? name : commands[name]);
  };

  const schemes = core.schemes();
  document.head.append(schemeStyle(schemes));
  const schemeNames = schemes.schemes.map((scheme) => scheme.name);
  const chooseScheme = (scheme) => {
    byId('Main_Form').className = `scheme-${scheme}`;
    toolBar.menu.check(scheme);
    work.keepScheme(scheme);
  };
  const toolBar = createToolBar(byId('TopTB'), core.toolBar(), schemeNames, KestrinData.icons, run, chooseScheme);

  // The cycle panel and the watched run (cycle_panel.js, watched_run.js).
  const cyclePanel = createCyclePanel(byId('CycleView'), core.cycleRegisterNames());
  const watched = createWatchedRun(byId('WatchControls'), {
    session, panel: cyclePanel,
    breakpoints: () => editor.breakpoints(),
    // The chosen cell's readings and the cells' names follow every frame.
    draw: (withCycle) => {
      draw(session.redrawn(), withCycle);
      aids.refresh();
    },
    finish: (reply) => exclusive(() => show(reply)),
    enabled: () => !toolBar.buttons.RunButton.disabled,
    busy: () => busy,
  });

  // The page's one keymap (keys.js), in the order of the key list.
  const keys = [
    ...toolBar.keys,
    { hint: 'Set or clear the breakpoint on the line of the cursor', ...core.breakpointKeys(),
      act: () => editor.toggleBreakpoint() },
    ...watched.keys, ...cyclePanel.keys, ...history.keys,
  ];
  takeKeys(keys);
  // The work kept, links, the key list (work.js).
  const work = startWork({
    core, editor, toolBar, keys, schemes: schemeNames, chooseScheme, run, ownCommand, showMessage,
  });

  window.addEventListener('beforeunload', (event) => {
    if (!unsaved()) return;
    event.preventDefault();
    event.returnValue = '';
  });

  draw(session.view());
  await work.open();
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

// A browser that cannot run the core (no WebAssembly, or one too old for
// its exceptions) gets the reason instead of a window that does nothing.
start().catch(KestrinCannotStart);
