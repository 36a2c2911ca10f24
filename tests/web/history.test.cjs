// The history as a time machine in the page: the chosen cell's last write
// and the chain of steps that made its value, a few links at a time; each
// link, the button back to the write, Run back and Go to step go back as
// Undo after Undo, so that Step and Run go on from there (and Go to step
// forward as stepping, as far as Run would go); who changed what;
// the keys of each, from anywhere; the keyboard alone reaches every button.
// What the page shows is compared with the core's session after the same
// commands.
'use strict';
const assert = require('node:assert/strict');
const { describe, test } = require('node:test');
const fs = require('node:fs');
const path = require('node:path');
const { openPage, closePage, typeProgram, takeMessage, command, shownState, nodeCore, wordsOf, pageTests } = require('./page.cjs');

const AddTwo = 'LOAD M($002)\nADD M($003)\nSTOR M($004)\nHALT\n$00 00 00 00 19\n$00 00 00 00 11\n';
// A loop that rewrites its own load; line 38 stores the sum.
const ArraySum = fs.readFileSync(path.join(process.env.KESTRIN_SAMPLES_DIR, '08_array_sum.txt'), 'utf8')
  .replace(/\r\n/g, '\n');
const AC = 1024;

const { pageTest, browser: sharedBrowser } = pageTests();

// The core's session after the same commands, and the state its picture shows.
// Run and Step read the text loaded last, as the page's session reads the
// editor's.
async function session(commands) {
  const core = await nodeCore();
  let text = '';
  const s = new core.Session(() => text);
  for (const [name, ...args] of commands) {
    if (name === 'load') text = args[0];
    if (name === 'run' || name === 'step') s[name](...args.slice(1));
    else s[name](...args);
  }
  return s;
}
function coreState(s) {
  const { machine } = s.view();
  return { ac: machine.ac, mq: machine.mq, cell: machine.cell, memory: wordsOf(machine.words) };
}
const memoryCell = (word) => `#MemorySG tbody tr >> nth=${word % 256} >> td >> nth=${Math.floor(word / 256)}`;
const links = (page) => page.$$eval('#ChainL button', (buttons) => buttons.map((b) => b.textContent));
const focusedText = (page) => page.evaluate(() => document.activeElement.id || document.activeElement.textContent);

async function loadAndRun(page, text, { breakpointLine } = {}) {
  await typeProgram(page, text);
  if (breakpointLine) await page.locator('#TextRE .ed-gutterLine').nth(breakpointLine - 1).click();
  await command(page, 'LoadButton');
  return command(page, 'RunButton', { message: true });
}

describe('the chosen cell', () => {
  pageTest('shows the last write of its value and the chain back to the load, a few links at a time', async (page) => {
    await typeProgram(page, ArraySum);
    await page.click(memoryCell(6));
    assert.equal(await page.isVisible('#LastWriteGB'), false, 'nothing to tell in editing mode');
    await command(page, 'LoadButton');
    await command(page, 'RunButton', { message: true });
    const s = await session([['load', ArraySum], ['run', ArraySum, []]]);
    await page.click(memoryCell(6));
    assert.equal(await page.textContent('#LastWriteL'), s.lastWrite(6).text);
    assert.match(s.lastWrite(6).text, /^Last written at step 47 by STOR M\(\$006\) at 001:L \(line 38\)/);
    const first = s.chain(6, 0, 3);
    assert.deepEqual(await links(page), first.links.map((link) => link.text));
    assert.equal(first.more, true);
    // More, by the keyboard: the next links, the keys on the first of them.
    await page.focus('#ChainMoreButton');
    await page.keyboard.press('Enter');
    assert.deepEqual(await links(page), [...first.links, ...s.chain(6, 3, 3).links].map((link) => link.text));
    assert.equal(await focusedText(page), s.chain(6, 3, 1).links[0].text);

    await page.click('#RegistersSG tr:nth-child(1) td');
    assert.equal(await page.textContent('#LastWriteL'), s.lastWrite(AC).text);
    assert.deepEqual(await links(page), s.chain(AC, 0, 3).links.map((link) => link.text));
    // The word of the constant 1 keeps the value the load gave it.
    await page.click(memoryCell(9));
    assert.equal(await page.textContent('#LastWriteL'), 'Not written since the load');
    assert.equal(await page.isDisabled('#WriteBackButton'), true);
    assert.deepEqual(await links(page), []);
    assert.equal(await page.isVisible('#ChainMoreButton'), false);
    s.delete();
  });
});

describe('going back', () => {
  pageTest('a link, the write of a value and a step by number go back as Undo after Undo; Step goes on', async (page) => {
    await loadAndRun(page, AddTwo);
    const s = await session([['load', AddTwo], ['run', AddTwo, []]]);
    await page.click(memoryCell(4));
    // Step 2: ADD M($003), from which the stored AC came.
    await page.click('#ChainL li:nth-child(2) button');
    s.goBackToStep(2);
    assert.deepEqual(await shownState(page), coreState(s));
    assert.equal((await shownState(page)).cell, '000:R');
    assert.equal(await page.textContent('#LastWriteL'), s.lastWrite(4).text);
    await command(page, 'StepButton');
    s.step();
    assert.deepEqual(await shownState(page), coreState(s));

    await page.click('#RegistersSG tr:nth-child(1) td');
    await page.click('#WriteBackButton');
    s.goBackToWrite(AC);
    assert.deepEqual(await shownState(page), coreState(s));

    await command(page, 'RunButton', { message: true });
    s.run([]);
    await page.fill('#GoToStepInput', '3');
    await page.keyboard.press('Enter');
    s.goToTypedStep('3');
    assert.deepEqual(await shownState(page), coreState(s));
    // Forward too, no further than Run goes: to the end, with Run's message.
    await page.fill('#GoToStepInput', '9');
    await page.click('#GoToStepButton');
    assert.deepEqual(await takeMessage(page), { title: 'Information', text: s.goToTypedStep('9').messages[0].text });
    assert.deepEqual(await shownState(page), coreState(s));
    for (const typed of ['9', 'x', '']) {
      await page.fill('#GoToStepInput', typed);
      await page.click('#GoToStepButton');
      assert.deepEqual(await takeMessage(page), { title: 'Error', text: s.goToTypedStep(typed).messages[0].text });
    }
    assert.deepEqual(await shownState(page), coreState(s), 'a bad number changes nothing');
    await page.fill('#GoToStepInput', '1');
    await page.click('#GoToStepButton');
    assert.equal(await page.isEnabled('#LoadButton'), true, 'back at the load: editing mode');
    assert.equal(await page.isDisabled('#RunBackButton'), true);
    assert.equal(await page.isDisabled('#GoToStepInput'), true);
    s.delete();
  });

  pageTest('Go to step goes forward as stepping does, after going back too', async (page) => {
    await typeProgram(page, ArraySum);
    await command(page, 'LoadButton');
    await command(page, 'StepButton');
    const s = await session([['load', ArraySum], ['step']]);
    const goTo = async (typed) => {
      await page.fill('#GoToStepInput', typed);
      await page.keyboard.press('Enter');
      return s.goToTypedStep(typed);
    };
    for (const step of ['30', '20', '40']) {
      assert.deepEqual((await goTo(step)).messages, []);
      assert.deepEqual(await shownState(page), coreState(s));
      assert.equal(await page.textContent('#StepL'), s.view().lastStep.replace(/\n\r/g, '\n'));
    }
    const reply = await goTo('200');
    assert.deepEqual(await takeMessage(page), { title: 'Information', text: reply.messages[0].text });
    assert.equal(reply.messages[0].text, 'Program was successfully executed');
    assert.deepEqual(await shownState(page), coreState(s));
    s.delete();
  });

  pageTest('Run back stops where Run stopped at a breakpoint, in reverse order', async (page) => {
    const s = await session([['load', ArraySum]]);
    let message = await loadAndRun(page, ArraySum, { breakpointLine: 38 });
    for (let stops = 1; stops < 3; ++stops) {
      assert.match(message.text, /^Execution stopped at the breakpoint on the line 38/);
      message = await command(page, 'RunButton', { message: true });
    }
    for (let i = 0; i < 3; ++i) s.run([38]);
    assert.deepEqual(await shownState(page), coreState(s));
    for (let i = 0; i < 2; ++i) {
      await page.click('#RunBackButton');
      s.runBack([38]);
      assert.deepEqual(await shownState(page), coreState(s));
      assert.equal(await page.textContent('#TextRE .ed-nextLine'), 'STOR M($006)');
    }
    s.delete();
  });

  pageTest('ends a watched run first, as every command does', async (page) => {
    await typeProgram(page, AddTwo);
    await command(page, 'LoadButton');
    await page.click('#WatchButton');  // 5 steps a second
    await page.waitForFunction(() => document.getElementById('StepL').textContent.startsWith('ADD'));
    await page.fill('#GoToStepInput', '1');
    await page.click('#GoToStepButton');
    assert.equal(await page.textContent('#WatchButton'), 'Watch run');
    const s = await session([['load', AddTwo]]);
    assert.deepEqual(await shownState(page), coreState(s));
    s.delete();
  });
});

describe('who changed what', () => {
  pageTest('lists every place the run wrote, its instructions rewritten among them', async (page) => {
    await loadAndRun(page, ArraySum);
    const s = await session([['load', ArraySum], ['run', ArraySum, []]]);
    await page.click('#WrittenButton');
    assert.equal(await page.isVisible('#WrittenD'), true);
    const listed = await page.$$eval('#WrittenL li', (items) => items.map((item) => item.textContent));
    assert.deepEqual(listed, s.writtenPlaces());
    assert.ok(listed.some((text) => text.startsWith('M($000), instructions: written 5 times')));
    assert.equal(await focusedText(page), 'WrittenDOK');
    await page.keyboard.press('Escape');
    assert.equal(await focusedText(page), 'WrittenButton');
    s.delete();
  });
});

describe('the keys', () => {
  pageTest('Alt+R, Alt+Shift+W, Alt+G and Alt+C work from anywhere, and are in the hints and the key list', async (page) => {
    await loadAndRun(page, ArraySum, { breakpointLine: 38 });
    await command(page, 'RunButton', { message: true });
    const s = await session([['load', ArraySum], ['run', ArraySum, [38]], ['run', ArraySum, [38]]]);
    await page.click(memoryCell(6));
    await page.keyboard.press('Alt+R');
    s.runBack([38]);
    assert.deepEqual(await shownState(page), coreState(s));
    await page.keyboard.press('Alt+Shift+W');
    s.goBackToWrite(6);
    assert.deepEqual(await shownState(page), coreState(s));
    await page.keyboard.press('Alt+G');
    assert.equal(await focusedText(page), 'GoToStepInput');
    await page.keyboard.type('2');
    await page.keyboard.press('Enter');
    s.goBackToStep(2);
    assert.deepEqual(await shownState(page), coreState(s));
    await page.focus('#MemorySG');
    await page.keyboard.press('Alt+C');
    assert.equal(await page.isVisible('#WrittenD'), true);
    await page.click('#WrittenDOK');
    s.delete();

    const hints = await page.evaluate(() => ['RunBackButton', 'WriteBackButton', 'GoToStepInput', 'WrittenButton']
      .map((id) => document.getElementById(id)).map((e) => [e.title, e.getAttribute('aria-keyshortcuts')]));
    assert.deepEqual(hints, [
      ['Run back to the previous stop at a breakpoint (Shift+F9, Alt+R)', 'Shift+F9 Alt+R'],
      ['Back to the step that wrote the chosen value (Alt+Shift+W)', 'Alt+Shift+W'],
      ['Go to the step of a number (Alt+G)', 'Alt+G'],
      ['Who changed what (Alt+C)', 'Alt+C'],
    ]);
    await page.click('#KeysButton');
    const rows = await page.$$eval('#KeysList tbody tr', (trs) => trs.map((tr) => tr.textContent));
    for (const [hint, keys] of hints) {
      assert.ok(rows.includes(hint.replace(/ \(.*\)$/, '') + keys.split(' ').join(' or ')), hint);
    }
    await page.click('#KeysDOK');
  });

  pageTest('do nothing in editing mode, where Option with a letter types a character on a Mac', async (page) => {
    await typeProgram(page, AddTwo);
    await page.keyboard.press('Alt+C');
    assert.equal(await page.isVisible('#WrittenD'), false);
    assert.equal(await page.evaluate(() => document.activeElement.classList.contains('ed-content')), true);
  });
});

test('the keyboard alone reaches every button of the checks and the history', async () => {
  const page = await openPage(sharedBrowser());
  await page.keyboard.insertText(ArraySum);
  await page.keyboard.press('F8');
  await page.keyboard.press('F9');
  await page.keyboard.press('Enter');  // OK
  await page.waitForFunction(() => !document.querySelector('#MessageBox').open);
  // Tab through the page once, from the editor on.
  const reached = [];
  for (let i = 0; i < 80; ++i) {
    await page.keyboard.press('Tab');
    reached.push(await page.evaluate(() => {
      const e = document.activeElement;
      return e.id || `${e.closest('[id]')?.id} ${e.tagName}`;
    }));
  }
  for (const id of ['ChecksL BUTTON', 'RunBackButton', 'GoToStepInput', 'GoToStepButton', 'WrittenButton',
    'WriteBackButton', 'ChainL BUTTON', 'ChainMoreButton'])
    assert.ok(reached.includes(id), `${id} in ${reached.join(', ')}`);
  // A link taken by Enter goes back; the keys stay with the chain.
  while (await page.evaluate(() => !document.activeElement.closest('#ChainL'))) await page.keyboard.press('Tab');
  await page.keyboard.press('Enter');
  assert.equal(await page.evaluate(() => !!document.activeElement.closest('#LastWriteGB, #GoToStepF')), true);
  await closePage(page);
});
