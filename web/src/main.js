// Kestrin's page: the window of the desktop drawn in the browser over the
// same core, compiled to WebAssembly. The page only draws: every command is
// the session's, whose reply holds the picture to draw behind its messages,
// the messages, and the picture to draw after them (session/view.h); a
// picture gives the machine (when it is redrawn), the aids and the available
// commands. Each part of the page wires itself; start() composes them: the
// panels that draw the replies, the commands, the one keymap.
import { showMessage, shownText } from './dialogs.js';
import { createEditor, programText } from './editor.js';
import { createFileCommands } from './files.js';
import { createMachineView, createLastStep } from './machine_view.js';
import { createToolBar } from './tool_bar.js';
import { hintWithKeys, takeKeys } from './keys.js';
// The page's own aids and commands around the window.
import {
  createCellAids, createFaultList, createLineStatus, markFaultsWhenTypingPauses, markWarningsWhenTypingPauses,
} from './aids.js';
import { startWork } from './work.js';
import { createCyclePanel } from './cycle_panel.js';
import { createWatchedRun } from './watched_run.js';
import { createChecks } from './checks.js';
import { ChainPage, createHistory, historyKeys } from './history.js';
import { textColours } from './colours.js';
import { createInstructionList } from './instructions.js';
import { createAddressAids } from './addresses.js';
import { instructionCompletion } from './completion.js';
import { createValueEntry } from './value_entry.js';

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

async function start() {
  // The WebAssembly comes with the page, so the core fetches nothing.
  const core = await startCore();
  // Step and Run read the text only for the reload after a run-time error.
  const session = new core.Session(() => text());
  // The cycle panel is always there: every reply brings the cycle.
  session.watch({ cycle: true });
  const toolBarItems = core.toolBar();
  // The addresses that follow their lines: marks, mend, its key and button.
  const addresses = createAddressAids(session, byId('MendAddressesButton'), core.mendKey());
  const instructions = core.instructions();
  const editor = createEditor(byId('TextRE'), (text) => {
    // Called as the editor takes an edit in: what the edit took away is
    // drawn once the edit is in.
    const edited = session.textEdited(text);
    const cycle = session.told.cycle?.text;
    if (edited) queueMicrotask(() => draw(edited, cycle));
    const places = core.linePlaces(text);
    return { cells: places.places.split('\n'), breakable: places.breakable };
  }, (lines, edit) => core.breakpointsAfterEdit(lines, edit), core.programLimits());
  // The text's colours as the core reads each line, the first steps in an
  // empty editor, the instructions that fit what is typed, and the marks of
  // the addresses that follow their lines.
  editor.setTokens(textColours(core.lineTokens));
  editor.setPlaceholder(firstSteps(toolBarItems));
  instructionCompletion(instructions, editor);
  addresses.attach(editor);
  // While the editor has the focus and a long text, nothing of the page is
  // skipped out of sight (page.css says why).
  editor.onUpdate(({ docChanged, focusChanged, blurred }) => {
    if (!docChanged && !focusChanged) return;
    const long = editor.doc().lines > 2000 || editor.doc().length > 60000;
    // (On the grid, not the page, which would restyle the whole text.)
    byId('MemorySG').classList.toggle('allRows', long && (focusChanged ? !blurred : editor.focused()));
  });
  const text = () => programText(editor.text());

  // The panels, each { element, update(reply) }: element is where it
  // stands, update(reply) draws what the reply tells it. Every panel is told
  // every reply, in the order below, which is the order they draw in (the
  // watched run's button follows the tool bar's Run; the history forgets
  // its chain before the chosen cell tells it the cell again). A reply, as
  // the panels are told it, holds any of:
  //   picture  a picture of the session, each one it gives, in order (behind
  //            a command's messages, after them, of an edit, of a redraw);
  //   cycle    the cycle's text for the cycle panel (null: it keeps its own);
  //   settled  'frame' once a frame of the watched run is drawn, 'command'
  //            once a command has ended, its messages shown: the panels
  //            that show what the session tells after it (session.told:
  //            the chosen cells' readings; after a command the history's
  //            chain and the checks too) then draw it;
  //   told     with settled, what the session told with its last reply
  //            (those it did not tell, a panel asks for).
  let panels = [];
  function update(reply) {
    for (const panel of panels) panel.update(reply);
  }
  // A picture of the session, as it comes; the cycle of the last step, as
  // the reply that gave the picture told it, unless told otherwise. Every
  // picture the session gives is drawn, in order: each holds only the words
  // that differ from the one before.
  const toldCycle = () => session.told.cycle?.text ?? session.cycle();
  function draw(picture, cycle = toldCycle()) {
    update({ picture, cycle });
  }
  // A reply of the session: the picture behind its messages, the messages
  // one after the other, and the picture after them. Behind a run-time
  // error's message the cycle panel shows the step that failed.
  async function show(reply) {
    const cycle = toldCycle();
    if (reply.behind) draw(reply.behind, reply.failedCycle || cycle);
    else if (reply.failedCycle) update({ cycle: reply.failedCycle });
    for (const message of reply.messages) await showMessage(message.kind, message.text);
    if (reply.after) draw(reply.after, cycle);
  }
  // The front-end's own commands leave the machine alone; what the last step
  // changed is past.
  const ownCommand = () => draw(session.otherCommand());

  const commands = {
    ...createFileCommands({ core, editor, ownCommand }),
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
      update({ settled: 'command', told: session.told });
    }
  }
  // A command is a name of the table above or a function (the page's own
  // commands); it ends a watched run where it stands first.
  function run(name) {
    watched.stop();
    return exclusive(typeof name === 'function' ? name : commands[name]);
  }

  const schemes = core.schemes();
  document.head.append(schemeStyle(schemes));
  const schemeNames = schemes.schemes.map((scheme) => scheme.name);
  function chooseScheme(scheme) {
    byId('Main_Form').className = `scheme-${scheme}`;
    toolBar.menu.check(scheme);
    work.keepScheme(scheme);
  }
  // The program text's colours are drawn while the editor has this class.
  const showColours = (on) => byId('TextRE').classList.toggle('syntax-colors', on);
  showColours(true);
  const toolBar = createToolBar(byId('TopTB'), toolBarItems, schemeNames, KestrinData.icons, run, chooseScheme,
    showColours);
  const view = createMachineView(byId('RegistersSG'), byId('MemorySG'), byId('CurrentL'),
    (word) => session.reading(word));
  // The memory's words as numbers or as instructions, the whole grid
  // redrawn in that form and the choice kept with the work.
  function chooseWords(form) {
    byId('WordFormCB').value = form;
    view.form = form;
    draw(session.wordForm(form));
    work.keepWords(form);
  }
  byId('WordFormCB').addEventListener('change', (event) => run(() => chooseWords(event.target.value)));
  const lastStep = createLastStep(byId('StepGB'), byId('StepL'), byId('ChangedL'), shownText);
  // The cycle panel and the watched run (cycle_panel.js, watched_run.js).
  const cyclePanel = createCyclePanel(byId('CycleView'), core.cycleRegisterNames());
  const watched = createWatchedRun(byId('WatchControls'), {
    session, panel: cyclePanel,
    breakpoints: () => editor.breakpoints(),
    // The chosen cell's readings and the cells' names follow every frame.
    draw: (withCycle) => update({
      picture: session.redrawn(withCycle), cycle: withCycle ? toldCycle() : null, settled: 'frame', told: session.told,
    }),
    finish: (reply) => exclusive(() => show(reply)),
    enabled: () => !toolBar.buttons.RunButton.disabled,
    busy: () => busy,
  });
  // The history's aids and commands, and the chosen cell's readings, whose
  // last write the history's line under them tells (history.js, aids.js).
  const history = createHistory({
    session, keys: historyKeys(core.historyKeys()), run, show, breakpoints: () => editor.breakpoints(),
  });
  const aids = createCellAids({
    registersGrid: byId('RegistersSG'), memoryGrid: byId('MemorySG'), panel: byId('ReadingL'),
    reading: (word) => session.readingInFull(word, false), told: (word, lastWrite) => history.show(word, lastWrite),
    // The cells whose readings the session tells after each command, and
    // the chosen one, whose last write it tells.
    watch: (cells, chosen) => session.watch({ cells, written: chosen, links: ChainPage }),
  });
  // The exercise's checks (checks.js).
  const checks = createChecks(editor, byId('ChecksGB'), byId('ChecksSummaryL'), byId('ChecksL'),
    () => session.checks(programText(editor.text())), () => core.cases(programText(editor.text())),
    (wanted) => session.watch({ checks: wanted }));
  panels = [toolBar, editor, view, lastStep, cyclePanel, watched, history, aids, checks, addresses.panel];
  // The faulty lines and the cursor's line follow the editor (aids.js).
  createFaultList(editor, byId('FaultsGB'), byId('FaultsL'));
  createFaultList(editor, byId('WarningsGB'), byId('WarningsL'), () => editor.warnings());
  createLineStatus(editor, byId('LineL'));
  markFaultsWhenTypingPauses(editor, () => core.textFaults(text()));
  markWarningsWhenTypingPauses(editor, () => core.textWarnings(text()));
  const instructionList = createInstructionList(instructions, editor);
  const valueEntry = createValueEntry(core.valueLines, editor);

  // The page's one keymap (keys.js), in the order of the key list.
  const keys = [
    ...toolBar.keys,
    { hint: 'Set or clear the breakpoint on the line of the cursor', ...core.breakpointKeys(),
      act: () => editor.toggleBreakpoint() },
    ...watched.keys, ...cyclePanel.keys, ...history.keys, ...instructionList.keys, ...valueEntry.keys,
    ...addresses.keys,
  ];
  takeKeys(keys);
  // The work kept, links, the key list (work.js).
  const work = startWork({
    core, editor, toolBar, keys, schemes: schemeNames, chooseScheme, chooseWords, run, ownCommand, showMessage,
  });

  draw(session.view());
  await work.open();
  editor.focus();
  document.body.dataset.ready = 'true';
  performance.mark('kestrin-ready');
}

// What an empty editor shows: the first three things to do, with the tool
// bar's own names and keys of its commands.
function firstSteps(items) {
  const command = (id) => {
    const item = items.find((found) => found.id === id);
    return hintWithKeys(item).replace(item.hint, `"${item.hint}"`);
  };
  return ['To begin:', `1. Open a sample: ${command('OpenButton')}, then Samples`,
    '2. Type a line, such as LOAD M($005)', `3. Check the text: ${command('CheckButton')}`].join('\n');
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
