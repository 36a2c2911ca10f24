// The page's window and its commands, driven in Chromium as a user does:
// the parts and the tool bar, Check, Load, Step, Undo, Run and its endings,
// the keys, the colour schemes.
'use strict';
const assert = require('node:assert/strict');
const { describe, test } = require('node:test');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {
  typeProgram, editorText, takeMessage, command, shownState,
  enabledButtons, runnerReport, nodeCore, pageUrl, pageTests, clickLine,
} = require('./page.cjs');

const Zero = '00 00 00 00 00';
const AddTwo = 'LOAD M($002)\nADD M($003)\nSTOR M($004)\nHALT\n$00 00 00 00 19\n$00 00 00 00 11\n';
const DivideByZero = 'LOAD M($002)\nDIV M($003)\n$00 00 00 00 0C\n$00 00 00 00 00\n';
const Endless = 'JUMP M($000,0:19)\n';

const Editing = {
  NewButton: true, OpenButton: true, SaveButton: true, CheckButton: true, LoadButton: true,
  RunButton: true, StepButton: true, UndoButton: false, ResetButton: false,
  InterfaceButton: true, InfoButton: true,
};
const Executing = {
  ...Editing, NewButton: false, OpenButton: false, SaveButton: false, CheckButton: false,
  LoadButton: false, UndoButton: true, ResetButton: true,
};
const Finished = { ...Executing, RunButton: false, StepButton: false };

const { pageTest, browser: sharedBrowser } = pageTests();

describe('the window', () => {
  pageTest('has every part under its component name and the fifteen tool bar items in order', async (page) => {
    for (const id of ['TopTB', 'TextGB', 'TextRE', 'RegistersGB', 'RegistersSG', 'CurrentGB', 'CurrentL',
      'StepGB', 'StepL', 'MemoryGB', 'MemorySG'])
      assert.equal(await page.locator(`#${id}`).count(), 1, id);
    // Each button is named by its hint; its tooltip adds its keys.
    const items = await page.evaluate(() => [...document.getElementById('TopTB').children]
      .filter((e) => e.id !== 'InterfaceMenu')
      .map((e) => [e.id, e.getAttribute('aria-label'), e.title || null, e.getAttribute('aria-keyshortcuts')]));
    const button = (id, hint, ...keys) => [id, hint, keys.length ? `${hint} (${keys.join(', ')})` : hint,
      keys.length ? keys.join(' ').replace(/Ctrl/g, 'Control') : null];
    assert.deepEqual(items, [
      button('NewButton', 'New text of program', 'Ctrl+N'),
      button('OpenButton', 'Open text of program', 'Ctrl+O'),
      button('SaveButton', 'Save text of program', 'Ctrl+S'),
      ['Sep1', null, null, null],
      button('CheckButton', 'Check text of program', 'F7', 'Ctrl+K'),
      button('LoadButton', 'Load text of program to memory', 'F8', 'Ctrl+L'),
      ['Sep2', null, null, null],
      button('RunButton', 'Execute program till the end', 'F9', 'Ctrl+Enter'),
      button('StepButton', 'Make next step', 'F10', 'Ctrl+Shift+Enter'),
      button('UndoButton', 'Undo last step', 'Shift+F10', 'Ctrl+Shift+Backspace'),
      button('ResetButton', 'Reload program', 'F12', 'Ctrl+Shift+X'),
      ['Sep3', null, null, null],
      button('InterfaceButton', 'Color settings'),
      ['Sep4', null, null, null],
      button('InfoButton', 'Information', 'F1', 'Ctrl+I'),
    ]);
  });

  pageTest('starts with a cleared machine, its headings and the editing commands', async (page) => {
    const state = await shownState(page);
    assert.deepEqual(state, { ac: Zero, mq: Zero, cell: '000:L', memory: new Array(1024).fill(Zero) });
    const headings = await page.evaluate(() => ({
      registers: [...document.querySelectorAll('#RegistersSG th')].map((th) => th.textContent),
      columns: [...document.querySelectorAll('#MemorySG thead th')].map((th) => th.textContent),
      rows: [...document.querySelectorAll('#MemorySG tbody th')].map((th) => th.textContent),
    }));
    assert.deepEqual(headings.registers, ['AC', 'MQ']);
    assert.deepEqual(headings.columns, ['', '0', '1', '2', '3']);
    assert.equal(headings.rows.length, 256);
    assert.deepEqual([headings.rows[0], headings.rows[0x1A], headings.rows[255]], ['00', '1A', 'FF']);
    assert.deepEqual(await enabledButtons(page), Editing);
  });

  pageTest('shows the information text, its lines broken where the core breaks them', async (page) => {
    const message = await command(page, 'InfoButton', { message: true });
    assert.equal(message.title, 'Information');
    const lines = message.text.split('\n');
    assert.match(lines[0], /^Kestrin/);
    assert.deepEqual(lines.slice(1, 4), ['', 'How to work:', '1. Type the text of program or load it from file;']);
    assert.equal(lines.length, 8);
  });
});

test('a browser that cannot run the core gets the reason in an error box', async () => {
  const context = await sharedBrowser().newContext();
  const page = await context.newPage();
  await page.addInitScript(() => { delete window.WebAssembly; });
  await page.goto(pageUrl);
  await page.locator('#MessageBox[open]').waitFor();
  assert.equal(await page.textContent('#MessageTitle'), 'Error');
  assert.match(await page.textContent('#MessageText'), /^Kestrin cannot start in this browser: .*WebAssembly/);
  await context.close();
});

describe('Check', () => {
  pageTest('says a correct text is correct', async (page) => {
    await typeProgram(page, AddTwo);
    assert.deepEqual(await command(page, 'CheckButton', { message: true }),
      { title: 'Information', text: 'The text of program is correct' });
  });

  pageTest("lists the faulty lines in the checker's own words", async (page) => {
    const text = 'LOAD M($001)\nFOO\n$12\nHALT\n';
    await typeProgram(page, text);
    const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'kestrin-')), 'faulty.txt');
    fs.writeFileSync(file, text);
    assert.deepEqual(await command(page, 'CheckButton', { message: true }),
      { title: 'Information', text: runnerReport(file).message });
  });

  pageTest('shows a report of a thousand lines word for word, laid out as it is scrolled to', async (page) => {
    const text = 'FOO\n'.repeat(1000);
    await typeProgram(page, text);
    const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'kestrin-')), 'faulty.txt');
    fs.writeFileSync(file, text);
    // Whether the browser has laid out each block of lines, as it tells.
    await page.evaluate(() => {
      window.laidOut = new Map();
      document.addEventListener('contentvisibilityautostatechange',
        (event) => window.laidOut.set(event.target, !event.skipped), true);
    });
    await page.click('#CheckButton');
    await page.locator('#MessageBox[open]').waitFor();
    assert.equal(await page.textContent('#MessageText'), runnerReport(file).message);
    // The box stays within the screen and scrolls inside; its last lines
    // are laid out once they are scrolled into view.
    const seen = () => page.evaluate(() => {
      const body = document.querySelector('#MessageBox .body');
      const box = document.getElementById('MessageBox').getBoundingClientRect();
      const blocks = [...document.querySelectorAll('#MessageText .lines')];
      return {
        within: box.top >= 0 && box.bottom <= innerHeight && box.right <= innerWidth,
        scrolls: body.scrollHeight > body.clientHeight,
        laidOut: [window.laidOut.get(blocks[0]), window.laidOut.get(blocks[blocks.length - 1])],
      };
    });
    await page.waitForFunction(() => window.laidOut.size > 0);
    assert.deepEqual(await seen(), { within: true, scrolls: true, laidOut: [true, false] });
    // Scrolled to its end, the last block is laid out. (Blocks above it may
    // then take their real height and move it out of view again: the
    // browser keeps laying out only what is in view.)
    await page.evaluate(() => {
      const body = document.querySelector('#MessageBox .body');
      body.scrollTop = body.scrollHeight;
    });
    await page.waitForFunction(() => {
      const blocks = document.querySelectorAll('#MessageText .lines');
      return window.laidOut.get(blocks[blocks.length - 1]) === true;
    });
    assert.deepEqual((await seen()).within, true);
    await page.click('#MessageOK');
  });
});

describe('Load, Step, Undo and Run', () => {
  pageTest('Load places the text; each step moves on and enters execution mode; Undo goes back', async (page) => {
    await typeProgram(page, AddTwo);
    await command(page, 'LoadButton');
    let state = await shownState(page);
    assert.deepEqual(state.memory.slice(0, 4), ['01 00 20 50 03', '21 00 4F F0 00', '00 00 00 00 19', '00 00 00 00 11']);
    assert.equal(state.cell, '000:L');
    assert.deepEqual(await enabledButtons(page), Editing);

    await command(page, 'StepButton');
    state = await shownState(page);
    assert.deepEqual([state.ac, state.cell], ['00 00 00 00 19', '000:R']);
    assert.deepEqual(await enabledButtons(page), Executing);
    // Read-only: typing changes nothing.
    await page.click('#TextRE .ed-content');
    await page.keyboard.type('X');
    assert.equal(await editorText(page), AddTwo);

    await command(page, 'StepButton');
    assert.deepEqual((await shownState(page)).ac, '00 00 00 00 2A');
    await command(page, 'UndoButton');
    assert.deepEqual([(await shownState(page)).ac, (await shownState(page)).cell], ['00 00 00 00 19', '000:R']);
    await command(page, 'UndoButton');
    assert.equal((await shownState(page)).cell, '000:L');
    assert.deepEqual(await enabledButtons(page), Editing);
  });

  pageTest('Run to the end reports success and leaves only Undo and Reload', async (page) => {
    await typeProgram(page, AddTwo);
    await command(page, 'LoadButton');
    assert.deepEqual(await command(page, 'RunButton', { message: true }),
      { title: 'Information', text: 'Program was successfully executed' });
    const state = await shownState(page);
    assert.deepEqual([state.ac, state.cell, state.memory[4]], ['00 00 00 00 2A', '400:L', '00 00 00 00 2A']);
    assert.deepEqual(await enabledButtons(page), Finished);
    await command(page, 'ResetButton');
    assert.deepEqual([(await shownState(page)).cell, (await shownState(page)).memory[4]], ['000:L', Zero]);
    assert.deepEqual(await enabledButtons(page), Editing);
  });

  pageTest('a run-time error is reported with its cell, and the text is then loaded afresh', async (page) => {
    await typeProgram(page, DivideByZero);
    await command(page, 'LoadButton');
    await command(page, 'StepButton');
    await page.click('#RunButton');
    await page.locator('#MessageBox[open]').waitFor();
    // While the box is open the view shows the machine from before the command.
    assert.equal((await shownState(page)).cell, '000:R');
    assert.deepEqual(await takeMessage(page), {
      title: 'Error',
      text: 'Runtime error DIVISION_BY_ZERO has been found in the cell $000:R. The execution will be terminated!',
    });
    const state = await shownState(page);
    assert.deepEqual([state.ac, state.cell], [Zero, '000:L']);
    assert.deepEqual(await enabledButtons(page), Editing);
  });

  pageTest('an endless program stops at the step limit, every step still undoable', async (page) => {
    await typeProgram(page, Endless);
    await command(page, 'LoadButton');
    const message = await command(page, 'RunButton', { message: true });
    const core = await nodeCore();
    const session = new core.Session(() => Endless);
    session.load(Endless);
    const expected = session.run([]).messages;
    session.delete();
    assert.match(expected[0].text, /^Execution stopped after 65535 steps/);
    assert.deepEqual(message, { title: 'Information', text: expected[0].text.replace(/\n\r/g, '\n') });
    assert.deepEqual(await enabledButtons(page), { ...Executing, RunButton: false, StepButton: false });
    await command(page, 'UndoButton');
    assert.deepEqual(await enabledButtons(page), Executing);
  });

  pageTest('a faulty address stops the load with an error box and the machine as the load left it', async (page) => {
    await typeProgram(page, 'LOAD M($001)\nLOAD M($1G0)\n');
    const message = await command(page, 'LoadButton', { message: true });
    assert.deepEqual(message, { title: 'Error', text: "'$1G0' is not a valid integer value." });
    assert.equal((await shownState(page)).memory[0], '01 00 10 00 00');
  });

  pageTest('a NUL in a faulty address is named by its sign, and the message goes on after it', async (page) => {
    await typeProgram(page, 'LOAD M($1\u00002)\n');
    const message = await command(page, 'LoadButton', { message: true });
    assert.deepEqual(message, { title: 'Error', text: "'$1\u24002' is not a valid integer value." });
  });
});

describe('the debugging aids', () => {
  // What the editor shows: each line's gutter (number and cell), and which
  // lines hold a breakpoint, are highlighted as next, or marked faulty.
  const editorAids = (page) => page.evaluate(() => {
    const gutter = [...document.querySelectorAll('#TextRE .ed-gutterLine')];
    const lines = [...document.querySelectorAll('#TextRE .ed-line')];
    return {
      gutter: gutter.map((g) => [g.querySelector('.ed-lineNumber').textContent, g.querySelector('.ed-cell').textContent]),
      breakpoints: gutter.filter((g) => g.querySelector('.ed-breakpoint')).map((g) => Number(g.querySelector('.ed-lineNumber').textContent)),
      next: lines.filter((l) => l.classList.contains('ed-nextLine')).map((l) => l.textContent),
      faulty: lines.filter((l) => l.classList.contains('ed-faulty')).map((l) => [l.textContent, l.title]),
      faultyNumbers: gutter.filter((g) => g.querySelector('.ed-faultyNumber')).map((g) => Number(g.querySelector('.ed-lineNumber').textContent)),
    };
  });
  const gutterLine = (page, line) => page.locator('#TextRE .ed-gutterLine').nth(line - 1);
  const memoryMarks = (page) => page.evaluate(() => {
    const rows = [...document.querySelectorAll('#MemorySG tbody tr')];
    const words = (cls) => {
      const found = [];
      rows.forEach((row, r) => row.querySelectorAll('td').forEach((td, c) => {
        if (td.classList.contains(cls)) found.push(c * 256 + r);
      }));
      return found;
    };
    const registers = [...document.querySelectorAll('#RegistersSG td')].map((td) => td.classList.contains('changed'));
    return { framed: words('next'), changed: words('changed'), registers };
  });

  pageTest("the gutter shows every line's number and cell as the text is typed", async (page) => {
    await typeProgram(page, '; sum\nLOAD M($002)\nADD M($003)\n$00 00 00 00 19\nHALT\n');
    assert.deepEqual((await editorAids(page)).gutter, [
      ['1', ''], ['2', '000:L'], ['3', '000:R'], ['4', '001'], ['5', '002:L'], ['6', ''],
    ]);
  });

  pageTest('Load and each step highlight the next line, frame its word and embolden what changed', async (page) => {
    await typeProgram(page, AddTwo);
    assert.deepEqual((await editorAids(page)).next, []);
    assert.deepEqual((await memoryMarks(page)).framed, []);
    await command(page, 'LoadButton');
    assert.deepEqual((await editorAids(page)).next, ['LOAD M($002)']);
    assert.deepEqual(await memoryMarks(page), { framed: [0], changed: [], registers: [false, false] });
    await command(page, 'StepButton');
    assert.deepEqual((await editorAids(page)).next, ['ADD M($003)']);
    assert.deepEqual(await memoryMarks(page), { framed: [0], changed: [], registers: [true, false] });
    assert.equal(await page.textContent('#ChangedL'), 'changed: AC');
    await command(page, 'StepButton');
    await command(page, 'StepButton');
    assert.deepEqual((await editorAids(page)).next, ['HALT']);
    assert.deepEqual(await memoryMarks(page), { framed: [1], changed: [4], registers: [false, false] });
    assert.equal(await page.textContent('#ChangedL'), 'changed: M($004)');
    // An Undo says what it undid; the step again says what it changed.
    await command(page, 'UndoButton');
    assert.equal(await page.textContent('#ChangedL'), 'undone: step 3, M($004)');
    await command(page, 'StepButton');
    assert.equal(await page.textContent('#ChangedL'), 'changed: M($004)');
    await command(page, 'StepButton', { message: true });
    assert.deepEqual((await editorAids(page)).next, []);
    assert.deepEqual((await memoryMarks(page)).framed, []);
  });

  pageTest('no line is highlighted from the load of another text: Load, New, type, Check', async (page) => {
    await typeProgram(page, AddTwo);
    await command(page, 'LoadButton');
    assert.equal((await editorAids(page)).next.length, 1);
    await command(page, 'NewButton');
    assert.equal(await editorText(page), '');
    assert.deepEqual((await editorAids(page)).next, []);
    await typeProgram(page, '; one\n; two\n');
    await command(page, 'CheckButton', { message: true });
    assert.deepEqual((await editorAids(page)).next, []);
  });

  pageTest('Check marks the faulty lines with their reasons; editing a line takes its mark away', async (page) => {
    const text = 'LOAD M($001)\nFOO\n$12\nHALT\n';
    await typeProgram(page, text);
    await command(page, 'CheckButton', { message: true });
    const core = await nodeCore();
    const session = new core.Session();
    const faults = session.check(text).behind.faults;
    session.delete();
    assert.deepEqual(faults.map((f) => f.line), [2, 3]);
    let aids = await editorAids(page);
    assert.deepEqual(aids.faulty, [['FOO', faults[0].reason], ['$12', faults[1].reason]]);
    assert.deepEqual(aids.faultyNumbers, [2, 3]);
    await clickLine(page, 1);
    await page.keyboard.press('End');
    await page.keyboard.type('X');
    aids = await editorAids(page);
    assert.deepEqual(aids.faulty, [['$12', faults[1].reason]]);
    assert.deepEqual(aids.faultyNumbers, [3]);
  });

  pageTest('lines, reasons and file names that look like markup show as typed', async (page) => {
    const text = '<h1>BIG\n<b>X</b>\n<i>a&lt&gt</i>\n$<i>12\n';
    const markup = () => page.evaluate(() => document.querySelectorAll('h1, b, i').length);
    const markupBefore = await markup();
    await typeProgram(page, text);
    const report = await command(page, 'CheckButton', { message: true });
    const core = await nodeCore();
    const session = new core.Session();
    const faults = session.check(text).behind.faults;
    session.delete();
    assert.equal(faults.length, 4);
    assert.deepEqual((await editorAids(page)).faulty,
      text.split('\n').slice(0, -1).map((line, i) => [line, faults[i].reason]));
    assert.ok(faults.some((f) => f.reason.includes('<h1>BIG')), faults[0].reason);
    assert.ok(report.text.length > 0);
    // A file's name in a message.
    const name = '<h1>BIG<b>X</b>.txt';
    await command(page, 'OpenButton');
    const chooser = page.waitForEvent('filechooser');
    await page.click('#ChooseFile');
    await (await chooser).setFiles({ name, mimeType: 'text/plain', buffer: Buffer.alloc(8 << 20, 'HALT\n') });
    const refused = await takeMessage(page);
    assert.ok(refused.text.startsWith(`Cannot open ${name}: `), refused.text);
    // Nothing of it became an element of the page.
    assert.equal(await markup(), markupBefore);
  });

  pageTest('a cell tells every reading of its word when the pointer comes to it', async (page) => {
    await typeProgram(page, AddTwo);
    await command(page, 'LoadButton');
    await command(page, 'StepButton');
    const core = await nodeCore();
    const session = new core.Session(() => AddTwo);
    session.load(AddTwo);
    session.step();
    const reading = (word) => session.reading(word).replace(/\n\r/g, '\n');
    const cases = [
      ['#MemorySG tbody tr >> nth=0 >> td >> nth=0', 0],
      ['#MemorySG tbody tr >> nth=26 >> td >> nth=2', 0x21A],
      ['#RegistersSG tr:nth-child(1) td', 1024],
      ['#RegistersSG tr:nth-child(2) td', 1025],
    ];
    for (const [selector, word] of cases) {
      await page.hover(selector);
      assert.equal(await page.getAttribute(selector, 'title'), reading(word), selector);
    }
    assert.match(reading(0), /^Word \$000\n/);
    assert.match(reading(1024), /^AC\n/);
    session.delete();
  });

  pageTest('the Last step box explains the last step, and the failing one while its error is shown', async (page) => {
    await typeProgram(page, DivideByZero);
    await command(page, 'LoadButton');
    assert.equal(await page.textContent('#StepL'), '');
    await command(page, 'StepButton');
    const core = await nodeCore();
    const session = new core.Session(() => DivideByZero);
    session.load(DivideByZero);
    session.step();
    assert.equal(await page.textContent('#StepL'), session.view().lastStep.replace(/\n\r/g, '\n'));
    const failed = session.step().behind.lastStep;
    session.delete();
    await page.click('#StepButton');
    await page.locator('#MessageBox[open]').waitFor();
    assert.equal(await page.textContent('#StepL'), failed.replace(/\n\r/g, '\n'));
    await takeMessage(page);
    assert.equal(await page.textContent('#StepL'), '');
  });

  pageTest('Run stops before a breakpoint line and goes on from it; F5 and the gutter toggle it', async (page) => {
    await typeProgram(page, AddTwo);
    await gutterLine(page, 3).click();
    await gutterLine(page, 5).click();  // a data line holds no breakpoint
    assert.deepEqual((await editorAids(page)).breakpoints, [3]);
    await command(page, 'LoadButton');
    assert.deepEqual(await command(page, 'RunButton', { message: true }), {
      title: 'Information',
      text: 'Execution stopped at the breakpoint on the line 3, before the cell $001:L.',
    });
    assert.equal((await shownState(page)).cell, '001:L');
    assert.deepEqual(await command(page, 'RunButton', { message: true }),
      { title: 'Information', text: 'Program was successfully executed' });

    await command(page, 'ResetButton');
    await clickLine(page, 2);
    await page.keyboard.press('F5');
    assert.deepEqual((await editorAids(page)).breakpoints, []);
    await clickLine(page, 0);
    await page.keyboard.press('F5');
    assert.deepEqual((await editorAids(page)).breakpoints, [1]);
    // A line typed above it moves it on with its text.
    await page.keyboard.press('Home');
    await page.keyboard.press('Enter');
    assert.deepEqual((await editorAids(page)).breakpoints, [2]);
  });
  pageTest('a breakpoint goes with its line, and with the instruction that it stood on', async (page) => {
    const text = '; start\nLOAD M($007)\nADD M($008)\nSUB M($008)\nLSH\nRSH\nHALT\n';
    const atStartOf = async (line) => {
      await clickLine(page, line - 1);
      await page.keyboard.press('Home');
    };
    const press = async (...keys) => { for (const key of keys) await page.keyboard.press(key); };
    const cases = [
      ['line 4 selected whole and deleted', async () => { await atStartOf(4); await press('Shift+ArrowDown', 'Delete'); }, [2, 5]],
      ['Backspace at the start of line 4', async () => { await atStartOf(4); await press('Backspace'); }, [2, 5]],
      ['line 4 deleted from the end of line 3', async () => {
        await atStartOf(3); await press('End', 'Shift+ArrowDown', 'Shift+End', 'Delete');
      }, [2, 5]],
      ['Enter at the start of line 2', async () => { await atStartOf(2); await press('Enter'); }, [3, 5, 7]],
      ['line 4 made a comment, and an instruction again', async () => {
        await atStartOf(4); await page.keyboard.type(';'); await press('Backspace');
      }, [2, 6]],
      ['line 6 made data', async () => {
        await atStartOf(6); await press('Shift+End'); await page.keyboard.type('$0000000001');
      }, [2, 4]],
      ['line 6 made a comment and that undone', async () => {
        await atStartOf(6); await page.keyboard.type(';'); await press('Control+Z');
      }, [2, 4]],
    ];
    for (const [what, edit, after] of cases) {
      await typeProgram(page, text);
      for (const line of [2, 4, 6]) await gutterLine(page, line).click();
      assert.deepEqual((await editorAids(page)).breakpoints, [2, 4, 6], what);
      await edit();
      assert.deepEqual((await editorAids(page)).breakpoints, after, what);
    }
  });
});

describe('the keys', () => {
  pageTest('do what their buttons do, and nothing while the button is disabled', async (page) => {
    await typeProgram(page, AddTwo);
    await page.keyboard.press('F8');
    await page.keyboard.press('F10');
    assert.equal((await shownState(page)).cell, '000:R');
    await page.keyboard.press('F8');  // Load is disabled in execution mode
    assert.equal((await shownState(page)).cell, '000:R');
    await page.keyboard.press('Shift+F10');
    assert.equal((await shownState(page)).cell, '000:L');
    await page.keyboard.press('F9');
    assert.equal((await takeMessage(page)).text, 'Program was successfully executed');
    await page.keyboard.press('F12');
    assert.equal((await shownState(page)).cell, '000:L');
    await page.keyboard.press('F7');
    assert.equal((await takeMessage(page)).text, 'The text of program is correct');
    await page.keyboard.press('F1');
    assert.equal((await takeMessage(page)).title, 'Information');
  });

  pageTest("of the editor delete one character, or the line break at a line's edge, and undo", async (page) => {
    await typeProgram(page, 'HALT\nLSH\u00e9');
    await page.keyboard.press('Backspace');
    assert.equal(await editorText(page), 'HALT\nLSH');
    await page.keyboard.press('Home');
    await page.keyboard.press('Backspace');
    assert.equal(await editorText(page), 'HALTLSH');
    await page.keyboard.press('Delete');
    assert.equal(await editorText(page), 'HALTSH');
    await page.keyboard.press('End');
    await page.keyboard.press('Delete');
    assert.equal(await editorText(page), 'HALTSH');
    await page.keyboard.press('Control+Z');
    assert.notEqual(await editorText(page), 'HALTSH');
  });

  pageTest('reach every command without a mouse', async (page) => {
    await page.focus('#InfoButton');
    await page.keyboard.press('Enter');
    assert.equal((await page.textContent('#MessageTitle')), 'Information');
    await page.keyboard.press('Enter');  // OK has the focus
    await page.waitForFunction(() => !document.querySelector('#MessageBox').open);
    // Tab from the editor leaves it (no tab characters) and reaches, after
    // the page's list of instructions and its value entry beside the editor,
    // the grids (the memory's after its form of the words) and the tool
    // bar, in the window's order.
    await page.click('#TextRE .ed-content');
    const reached = [];
    for (let i = 0; i < 9; ++i) {
      await page.keyboard.press('Tab');
      reached.push(await page.evaluate(() => document.activeElement.id));
    }
    assert.deepEqual(reached,
      ['InstructionsButton', 'ValueButton', 'WordFormCB', 'MemorySG', 'RegistersSG', 'NewButton', 'OpenButton', 'SaveButton',
        'CheckButton']);
  });

  pageTest("a message box gives the editor back its selection, and a label's selection stays", async (page) => {
    await typeProgram(page, 'LOAD M($002)\nHALT\n');
    await page.keyboard.press('Control+Home');
    await page.keyboard.press('Shift+End');
    await page.keyboard.press('F1');
    await page.locator('#MessageBox[open]').waitFor();
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => !document.querySelector('#MessageBox').open);
    await page.keyboard.type('HALT');
    assert.equal(await editorText(page), 'HALT\nHALT\n');

    // The box opened from the keyboard: a press of the mouse on a button may
    // itself take the selection away, in some browsers.
    await page.evaluate(() => getSelection().selectAllChildren(document.getElementById('PageTitle')));
    await page.focus('#InfoButton');
    await page.keyboard.press('Enter');
    await page.locator('#MessageBox[open]').waitFor();
    // Escape closes the box at once; the selection comes back with its close
    // event, a moment after.
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => !document.querySelector('#MessageBox').open);
    await page.waitForFunction(() => getSelection().toString() !== '', null, { timeout: 5000 });
    assert.equal(await page.evaluate(() => getSelection().toString()), 'Kestrin');
  });
});

describe('the colour schemes', () => {
  // Each coloured part: its name, where it is, which of its colours.
  const Parts = [
    ['editorBackground', '#TextRE .ed-editor', 'backgroundColor'],
    ['editorText', '#TextRE .ed-editor', 'color'],
    ['cellBackground', '#MemorySG td', 'backgroundColor'],
    ['registerBackground', '#RegistersSG td', 'backgroundColor'],
    ['headingBackground', '#MemorySG tbody th', 'backgroundColor'],
    ['columnHeadingBackground', '#MemorySG thead th', 'backgroundColor'],
    ['cellText', '#MemorySG td', 'color'],
    ['registerText', '#RegistersSG td', 'color'],
    ['labelText', '#CurrentL', 'color'],
    ['labelBackground', '#CurrentGB', 'backgroundColor'],
    ['gutterBackground', '#TextRE .ed-gutters', 'backgroundColor'],
    ['gutterText', '#TextRE .ed-gutterLine', 'color'],
    ['nextLine', '#TextRE .ed-nextLine', 'backgroundColor'],
  ];
  const colours = (page) => page.evaluate((parts) => Object.fromEntries(parts.map(([name, selector, colour]) =>
    [name, getComputedStyle(document.querySelector(selector))[colour]])), Parts);
  // The gutter has the grids' heading colours; the next line's bar lies a
  // third of the way from the editor's background to its text.
  const scheme = (background, text, heading, label, nextLine) => ({
    editorBackground: background, editorText: text, cellBackground: background,
    registerBackground: background, headingBackground: heading, columnHeadingBackground: heading,
    cellText: text, registerText: text, labelText: label, labelBackground: 'rgba(0, 0, 0, 0)',
    gutterBackground: heading, gutterText: text, nextLine,
  });
  const Classic = scheme('rgb(0, 0, 128)', 'rgb(255, 255, 0)', 'rgb(0, 0, 170)', 'rgb(0, 0, 128)', 'rgb(89, 89, 84)');
  const Simple = scheme('rgb(255, 255, 255)', 'rgb(0, 0, 0)', 'rgb(192, 192, 192)', 'rgb(0, 0, 0)', 'rgb(166, 166, 166)');
  const Hardcore = scheme('rgb(0, 0, 0)', 'rgb(0, 255, 0)', 'rgb(0, 68, 0)', 'rgb(0, 68, 0)', 'rgb(0, 89, 0)');

  const choose = async (page, name) => {
    await page.click('#InterfaceButton');
    await page.click(`#InterfaceMenu #${name}`);
  };
  const ticked = (page) => page.evaluate(() =>
    [...document.querySelectorAll('#InterfaceMenu [role=menuitemradio][aria-checked="true"]')].map((item) => item.id));

  pageTest('start as Classic and give the exact colours of each, in every mode', async (page) => {
    await typeProgram(page, Endless);
    await command(page, 'LoadButton');
    assert.deepEqual(await colours(page), Classic);
    assert.deepEqual(await ticked(page), ['Classic']);
    for (const [name, expected] of [['Hardcore', Hardcore], ['Simple', Simple], ['Classic', Classic]]) {
      await choose(page, name);
      assert.deepEqual(await colours(page), expected, name);
      assert.deepEqual(await ticked(page), [name]);
    }
    await command(page, 'StepButton');
    await choose(page, 'Hardcore');
    assert.deepEqual(await colours(page), Hardcore);
  });

  pageTest('are chosen with the keyboard alone', async (page) => {
    await typeProgram(page, Endless);
    await command(page, 'LoadButton');
    await page.focus('#InterfaceButton');
    await page.keyboard.press('Enter');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'Classic');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
    assert.deepEqual(await ticked(page), ['Hardcore']);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'InterfaceButton');
    assert.deepEqual(await colours(page), Hardcore);
  });
});
