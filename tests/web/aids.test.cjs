// The aids for every hand, in Chromium: a cell chosen by click, tap or the
// arrow keys shows the core's readings; the faulty lines are listed with
// their reasons and lead to their lines; screen readers are told the cell,
// the next instruction and what changed; the keys, their second keys and
// the breakpoint's work wherever the focus is, and the key list shows them.
'use strict';
const assert = require('node:assert/strict');
const { describe, test } = require('node:test');
const {
  typeProgram, takeMessage, command, shownState, nodeCore, pageTests, clickLine,
} = require('./page.cjs');

const AddTwo = 'LOAD M($002)\nADD M($003)\nSTOR M($004)\nHALT\n$00 00 00 00 19\n$00 00 00 00 11\n';
const Faulty = 'LOAD M($001)\nFOO\n$12\nHALT\n';

const { pageTest, browser: sharedBrowser } = pageTests();

// The core's session after the same commands, for the texts it gives.
async function session(commands) {
  const core = await nodeCore();
  const s = new core.Session(() => AddTwo);
  for (const [name, ...args] of commands) s[name](...args);
  return s;
}
// The panel's: the last write has a line of its own under it (history.js).
const reading = (s, word) => s.readingInFull(word, false).replace(/\n\r/g, '\n');
const memoryCell = (word) => `#MemorySG tbody tr >> nth=${word % 256} >> td >> nth=${Math.floor(word / 256)}`;
const focused = (page) => page.evaluate(() => document.activeElement.id);
// The cell a screen reader is on in a grid: its accessible name and state.
const activeCell = (page, grid) => page.evaluate((id) => {
  const g = document.getElementById(id);
  const cell = document.getElementById(g.getAttribute('aria-activedescendant'));
  return { word: Number(cell.dataset.word), label: cell.getAttribute('aria-label'), current: cell.getAttribute('aria-current') };
}, grid);

describe('the chosen cell', () => {
  pageTest('is chosen by click, by the arrow keys or on the registers, and shows its readings from the core', async (page) => {
    await typeProgram(page, AddTwo);
    await command(page, 'LoadButton');
    await command(page, 'StepButton');
    const s = await session([['load', AddTwo], ['step']]);
    assert.equal(await page.textContent('#ReadingL'), reading(s, 0));
    await page.click(memoryCell(0x21A));
    assert.equal(await page.textContent('#ReadingL'), reading(s, 0x21A));
    assert.equal(await focused(page), 'MemorySG');
    // Down two rows, then left one column: word $01C, then PageUp and Home.
    for (const key of ['ArrowDown', 'ArrowDown', 'ArrowLeft']) await page.keyboard.press(key);
    assert.equal((await activeCell(page, 'MemorySG')).word, 0x11C);
    assert.equal(await page.textContent('#ReadingL'), reading(s, 0x11C));
    await page.keyboard.press('Control+Home');
    assert.equal((await activeCell(page, 'MemorySG')).word, 0);
    await page.keyboard.press('ArrowUp');  // the edge holds
    assert.equal((await activeCell(page, 'MemorySG')).word, 0);
    await page.keyboard.press('End');
    assert.equal((await activeCell(page, 'MemorySG')).word, 0x300);
    await page.click('#RegistersSG tr:nth-child(1) td');
    assert.equal(await page.textContent('#ReadingL'), reading(s, 1024));
    await page.keyboard.press('ArrowDown');
    assert.equal(await page.textContent('#ReadingL'), reading(s, 1025));
    // A step changes what the chosen cell reads.
    await page.click(memoryCell(4));
    await command(page, 'StepButton');
    await command(page, 'StepButton');
    s.step();
    s.step();
    assert.equal(await page.textContent('#ReadingL'), reading(s, 4));
    // The last write is told once, to the eye and to a screen reader.
    const last = s.lastWrite(4).text;
    assert.match(last, /^Last written at step 3 /);
    assert.equal((await page.textContent('#ReadingGB')).split(last).length - 1, 1);
    const tree = await page.locator('#ReadingGB').ariaSnapshot();
    assert.equal(tree.split(last).length - 1, 1, tree);
    s.delete();
  });

  pageTest('is named for screen readers with the next instruction and what changed', async (page) => {
    await typeProgram(page, AddTwo);
    await command(page, 'LoadButton');
    assert.deepEqual(await activeCell(page, 'MemorySG'),
      { word: 0, label: 'Word $000: 01 00 20 50 03, next instruction', current: 'step' });
    for (let i = 0; i < 3; ++i) await command(page, 'StepButton');
    await page.click(memoryCell(4));
    assert.deepEqual(await activeCell(page, 'MemorySG'), { word: 4, label: 'Word $004: 00 00 00 00 2A, changed', current: null });
    assert.equal(await page.getAttribute(memoryCell(1), 'aria-current'), 'step');
    assert.equal(await page.getAttribute(memoryCell(0), 'aria-current'), null);
    assert.equal((await activeCell(page, 'RegistersSG')).label, 'AC: 00 00 00 00 2A');
  });
});

describe('the faulty lines', () => {
  pageTest("are listed with the checker's reasons and lead to their lines; editing one takes it off", async (page) => {
    assert.equal(await page.isVisible('#FaultsGB'), false);
    await typeProgram(page, Faulty);
    await command(page, 'CheckButton', { message: true });
    const s = await session([]);
    const faults = s.check(Faulty).behind.faults;
    s.delete();
    const listed = () => page.$$eval('#FaultsL button', (buttons) => buttons.map((b) => b.textContent));
    assert.deepEqual(await listed(), faults.map((f) => `Line ${f.line}: ${f.reason}`));
    await page.click('#FaultsL li:nth-child(2) button');
    assert.equal(await page.evaluate(() => document.activeElement.classList.contains('ed-content')), true);
    assert.equal(await page.textContent('#LineL'), `Line 3, cell 001, faulty: ${faults[1].reason}`);
    await page.keyboard.type('4');
    assert.deepEqual(await listed(), [`Line 2: ${faults[0].reason}`]);
    await typeProgram(page, 'HALT\n');
    assert.equal(await page.isVisible('#FaultsGB'), false);
  });

  pageTest('a list of a thousand has the entries in view, each telling its place, and the keys reach every one', async (page) => {
    await typeProgram(page, 'FOO\n'.repeat(1000));
    await command(page, 'CheckButton', { message: true });
    const list = () => page.evaluate(() => {
      const items = [...document.querySelectorAll('#FaultsL li[aria-posinset]')];
      return {
        drawn: items.length,
        first: [items[0].getAttribute('aria-posinset'), items[0].getAttribute('aria-setsize')],
        last: items[items.length - 1].getAttribute('aria-posinset'),
        focused: document.activeElement.textContent,
      };
    });
    const drawn = await list();
    assert.ok(drawn.drawn < 100, `${drawn.drawn} entries drawn`);
    assert.deepEqual(drawn.first, ['1', '1000']);
    await page.focus('#FaultsL button');
    for (let i = 0; i < 150; ++i) await page.keyboard.press('Tab');
    assert.match((await list()).focused, /^Line 151: /);
    for (let i = 0; i < 5; ++i) await page.keyboard.press('Shift+Tab');
    assert.match((await list()).focused, /^Line 146: /);
    await page.keyboard.press('Enter');
    assert.match(await page.textContent('#LineL'), /^Line 146, cell [^,]+, faulty: /);
    // Scrolled to its end, the list draws its last entries.
    await page.evaluate(() => { const l = document.getElementById('FaultsL'); l.scrollTop = l.scrollHeight; });
    await page.waitForFunction(() => [...document.querySelectorAll('#FaultsL li[aria-posinset]')].pop().getAttribute('aria-posinset') === '1000');
    assert.ok((await list()).drawn < 100);
  });

  pageTest("the line under the editor tells the cursor's line, its cell, breakpoint and the next instruction", async (page) => {
    await typeProgram(page, AddTwo);
    await page.locator('#TextRE .ed-gutterLine').nth(1).click();
    await command(page, 'LoadButton');
    await command(page, 'StepButton');
    await clickLine(page, 1);
    assert.equal(await page.textContent('#LineL'), 'Line 2, cell 000:R, breakpoint, next instruction');
    await page.keyboard.press('ArrowDown');
    assert.equal(await page.textContent('#LineL'), 'Line 3, cell 001:L');
  });
});

describe('every hand', () => {
  pageTest("the keyboard alone reaches a cell's readings and a faulty line's reason", async (page) => {
    await page.keyboard.insertText(Faulty);
    await page.keyboard.press('F7');
    await page.keyboard.press('Enter');  // OK
    await page.waitForFunction(() => !document.querySelector('#MessageBox').open);
    await page.keyboard.press('Tab');
    assert.match(await page.evaluate(() => document.activeElement.textContent), /^Line 2: /);
    await page.keyboard.press('Tab');
    await page.keyboard.press('Enter');
    assert.match(await page.textContent('#LineL'), /^Line 3, cell 001, faulty: /);
    for (let i = 0; i < 3; ++i) await page.keyboard.press('Tab');
    assert.equal(await focused(page), 'InstructionsButton');
    await page.keyboard.press('Tab');
    assert.equal(await focused(page), 'ValueButton');
    await page.keyboard.press('Tab');
    assert.equal(await focused(page), 'WordFormCB');
    await page.keyboard.press('Tab');
    assert.equal(await focused(page), 'MemorySG');
    await page.keyboard.press('ArrowRight');
    assert.match(await page.textContent('#ReadingL'), /^Word \$100\nHex: 00 00 00 00 00\n/);
  });

  pageTest("touch alone reaches a cell's readings and a faulty line's reason", async (page) => {
    await typeProgram(page, Faulty);
    await page.tap('#CheckButton');
    await page.tap('#MessageOK');
    await page.tap('#FaultsL li:nth-child(1) button');
    assert.match(await page.textContent('#LineL'), /^Line 2, cell 000:R, faulty: /);
    await page.tap('#LoadButton');
    await page.tap(memoryCell(2));
    assert.match(await page.textContent('#ReadingL'), /^Word \$002\nHex: FF 00 00 00 00\n(.*\n){4}Placed by line 4 \(left\)$/);
  }, { viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true });

  // Every button that shows, its box, and what shows inside a tool bar button.
  const shownButtons = (page, selector = 'button') => page.evaluate((all) => [...document.querySelectorAll(all)]
    .filter((b) => b.checkVisibility())
    .map((b) => ({ id: b.id || b.textContent, width: b.getBoundingClientRect().width, height: b.getBoundingClientRect().height,
      name: b.querySelector('.name')?.checkVisibility() ? b.querySelector('.name').textContent : null })), selector);

  pageTest("a touch phone's tool bar shows each button's name in the button, and every button is a finger's size", async (page) => {
    const core = await nodeCore();
    const items = core.toolBar().filter((item) => item.hint);
    const shown = await shownButtons(page);
    for (const item of items) {
      assert.equal(shown.find((b) => b.id === item.id).name, item.hint, item.id);
      // The name read is the name shown, and pressing it runs the command.
      assert.equal(await page.getByRole('button', { name: item.hint, exact: true }).getAttribute('id'), item.id);
    }
    for (const button of shown)
      assert.ok(button.width >= 44 && button.height >= 44, `${button.id} is ${button.width} by ${button.height}`);
    await typeProgram(page, AddTwo);
    await page.getByRole('button', { name: 'Check text of program' }).tap();
    assert.equal((await takeMessage(page)).text, 'The text of program is correct');
    await page.getByRole('button', { name: 'Load text of program to memory' }).tap();
    await page.getByRole('button', { name: 'Make next step' }).tap();
    assert.equal((await shownState(page)).ac, '00 00 00 00 19');
  }, { viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true });

  pageTest('with a mouse the tool bar is its pictures alone, the names in the tooltips', async (page) => {
    for (const button of await shownButtons(page, '#TopTB > button'))
      assert.deepEqual([button.name, button.width, button.height], [null, button.id === 'InterfaceButton' ? 40 : 32, 32], button.id);
  });
});

describe('the keys', () => {
  pageTest('F5 and Ctrl+B set the breakpoint of the editor\'s line from anywhere, and F5 never reloads', async (page) => {
    await typeProgram(page, AddTwo);
    await clickLine(page, 1);
    await page.evaluate(() => { window.stillHere = true; });
    const breakpoints = () => page.$$eval('#TextRE .ed-gutterLine',
      (lines) => lines.filter((l) => l.querySelector('.ed-breakpoint')).map((l) => Number(l.querySelector('.ed-lineNumber').textContent)));
    await page.click(memoryCell(3));
    await page.keyboard.press('F5');
    assert.deepEqual(await breakpoints(), [2]);
    await page.focus('#RunButton');
    await page.keyboard.press('Control+B');
    assert.deepEqual(await breakpoints(), []);
    await page.focus('#TextRE .ed-content');
    await page.keyboard.press('F5');
    assert.deepEqual(await breakpoints(), [2]);
    assert.equal(await page.evaluate(() => window.stillHere), true);
  });

  pageTest('of every kind do nothing under an open dialog and reach nothing behind it, and act once it is closed', async (page) => {
    await typeProgram(page, AddTwo);
    await page.keyboard.press('F8');
    await clickLine(page, 1);
    await page.evaluate(() => { window.stillHere = true; });
    const state = () => page.evaluate(() => ({
      cell: document.getElementById('CurrentL').textContent,
      breakpoints: document.querySelectorAll('#TextRE .ed-breakpoint').length,
      phase: document.getElementById('CyclePhase').textContent,
      watch: document.getElementById('WatchButton').textContent,
      written: document.getElementById('WrittenD').open,
    }));
    const before = await state();
    await page.click('#KeysButton');
    // The tool bar's, the breakpoint's, the watched run's, the cycle's, the history's.
    for (const key of ['F10', 'Control+Shift+Enter', 'F5', 'Control+F9', 'F2', 'Alt+C', 'Shift+F9']) {
      await page.keyboard.press(key);
      assert.deepEqual(await state(), before, key);
    }
    assert.equal(await page.isVisible('#KeysD'), true);
    await page.keyboard.press('Escape');
    await page.keyboard.press('F10');
    assert.equal((await shownState(page)).cell, '000:R');
    assert.equal(await page.evaluate(() => window.stillHere), true);
  });

  pageTest('without function keys do what the function keys do, Cmd for Ctrl as well', async (page) => {
    await typeProgram(page, AddTwo);
    await page.keyboard.press('Control+L');
    await page.keyboard.press('Control+Shift+Enter');
    assert.equal((await shownState(page)).cell, '000:R');
    await page.keyboard.press('Control+Shift+Backspace');
    assert.equal((await shownState(page)).cell, '000:L');
    await page.keyboard.press('Meta+Enter');
    assert.equal((await takeMessage(page)).text, 'Program was successfully executed');
    await page.keyboard.press('Control+Shift+X');
    assert.equal((await shownState(page)).cell, '000:L');
    await page.keyboard.press('Control+K');
    assert.equal((await takeMessage(page)).text, 'The text of program is correct');
    await page.keyboard.press('Control+I');
    assert.equal((await takeMessage(page)).title, 'Information');
  });

  pageTest("are listed from the core's table, each command with all its keys", async (page) => {
    await page.click('#KeysButton');
    const rows = await page.$$eval('#KeysList tbody tr', (trs) => trs.map((tr) =>
      [tr.cells[0].textContent, [...tr.cells[1].querySelectorAll('kbd')].map((k) => k.textContent)]));
    const core = await nodeCore();
    const expected = core.toolBar().filter((item) => item.key)
      .map((item) => [item.hint, [item.key, item.secondKey].filter(Boolean)]);
    expected.push(['Set or clear the breakpoint on the line of the cursor', ['F5', 'Ctrl+B']],
      // The page's own keys.
      ['Watch the program run, pause, continue', ['Ctrl+F9', 'Alt+Enter']],
      ['Next phase of the cycle', ['F2', 'Alt+N']], ['Previous phase of the cycle', ['Shift+F2', 'Alt+P']],
      ['Run back to the previous stop at a breakpoint', ['Shift+F9', 'Alt+R']],
      ['Back to the step that wrote the chosen value', ['Alt+Shift+W']],
      ['Go to the step of a number', ['Alt+G']], ['Who changed what', ['Alt+C']],
      ['List the instructions', ['Alt+I']], ['Enter a data word by its value', ['Alt+V']],
      ['Rewrite every address whose line went elsewhere', ['Ctrl+Shift+A']]);
    assert.deepEqual(rows, expected);
    assert.deepEqual(rows.find(([hint]) => hint === 'Execute program till the end'), ['Execute program till the end', ['F9', 'Ctrl+Enter']]);
    await page.keyboard.press('Escape');
    assert.equal(await focused(page), 'KeysButton');
  });
});
