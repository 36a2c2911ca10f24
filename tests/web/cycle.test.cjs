// The cycle panel and the watched run, driven in Chromium: the registers of
// the last step as the core gives them, phase by phase and back, a watched
// run to the end, to a breakpoint, to a run-time error and to the step
// limit with Run's messages and history, every part of the page on the
// same step while a run is watched or paused, and axe-core over the panel.
'use strict';
const assert = require('node:assert/strict');
const { describe, test } = require('node:test');
const fs = require('node:fs');
const {
  openPage, closePage, typeProgram, takeMessage, command, shownState, nodeCore, pageTests } = require('./page.cjs');

const AddTwo = 'LOAD M($002)\nADD M($003)\nSTOR M($004)\nHALT\n$00 00 00 00 19\n$00 00 00 00 11\n';
// 000 LOAD M($004) | SUB M($005), 001 STOR M($004) | JUMP+ M($000,0:19), 002 HALT.
const Countdown = 'LOAD M($004)\nSUB M($005)\nSTOR M($004)\nJUMP+ M($000,0:19)\nHALT\n' +
  '$00 00 00 00 00\n$00 00 00 00 02\n$00 00 00 00 01\n';
const DivideByZero = 'LOAD M($002)\nDIV M($003)\n$00 00 00 00 0C\n$00 00 00 00 00\n';
const Endless = 'JUMP M($000,0:19)\n';
const Names = ['PC', 'IR', 'IBR', 'MAR', 'MBR', 'AC', 'MQ'];
const Fastest = 8;  // the slider's last position: 1000 steps a frame

const { pageTest, browser: sharedBrowser } = pageTests();

// What the core says after the same commands, through the page's binding
// built for Node: the session's replies and its cycle text, taken apart.
async function coreSession(text, commands) {
  const core = await nodeCore();
  const session = new core.Session(() => text);
  const replies = commands.map((name) =>
    (name === 'run' ? session.run([]) : name === 'load' ? session.load(text) : session[name]()));
  const [head = '', notes, before = '', ...transfers] = session.cycle().split('\n');
  const cycle = {
    head: head.split('\t'), notes: notes ? notes.split('\t') : [], before: before.split('\t'),
    transfers: transfers.map((line) => {
      const [phase, , written, , , shown, ...registers] = line.split('\t');
      return { phase, written, line: shown, registers };
    }),
  };
  const state = session.view().machine;
  session.delete();
  return { replies, cycle, state };
}

// What the panel shows: its heading, each register's value, which one is
// written and which transfer of the list is current.
const panel = (page) => page.evaluate(() => ({
  heading: document.getElementById('CycleStep').textContent,
  registers: Object.fromEntries([...document.querySelectorAll('#CycleSVG .box')]
    .map((box) => [box.dataset.register, box.querySelector('.value').textContent])),
  written: [...document.querySelectorAll('#CycleSVG .box.written')].map((box) => box.dataset.register),
  lit: document.querySelectorAll('#CycleSVG .wire.lit').length,
  list: [...document.querySelectorAll('#CycleList li')].map((li) => li.textContent),
  current: [...document.querySelectorAll('#CycleList li')].findIndex((li) => li.getAttribute('aria-current') === 'step'),
  where: document.getElementById('CyclePhase').textContent,
  notes: document.getElementById('CycleNotes').textContent,
}));
const registersOf = (texts) => Object.fromEntries(Names.map((name, i) => [name, texts[i]]));

async function watch(page, speed) {
  await page.locator('#WatchSpeed').fill(String(speed));
  await page.click('#WatchButton');
}

describe('the cycle panel', () => {
  pageTest('shows the last step\'s registers as the core says, phase by phase forward and back', async (page) => {
    assert.equal((await panel(page)).heading, 'No step yet');
    await typeProgram(page, AddTwo);
    await command(page, 'LoadButton');
    await command(page, 'StepButton');
    const { cycle } = await coreSession(AddTwo, ['load', 'step']);
    const count = cycle.transfers.length;
    assert.equal(count, 8);

    let shown = await panel(page);
    assert.equal(shown.heading, `${cycle.head[0]} at ${cycle.head[1]}`);
    assert.equal(shown.heading, 'LOAD M($002) at 000:L');
    assert.deepEqual(shown.list, cycle.transfers.map((t) => `${t.phase}: ${t.line}`));
    // At the end of the step, as the machine stands after it.
    assert.equal(shown.current, count - 1);
    assert.deepEqual({ ...shown.registers, 'M(MAR)': undefined }, { ...registersOf(cycle.transfers[count - 1].registers), 'M(MAR)': undefined });
    assert.equal(shown.registers.AC, '00 00 00 00 19');

    // Back to before the step, one transfer at a time, with the button and
    // the key; each shows the registers after it and lights what it wrote.
    for (let at = count - 1; at >= 0; --at) {
      if (at % 2) await page.click('#CyclePrevious');
      else await page.keyboard.press('Shift+F2');
      shown = await panel(page);
      assert.equal(shown.current, at - 1, `at ${at}`);
      const registers = at === 0 ? cycle.before : cycle.transfers[at - 1].registers;
      for (const name of Names) assert.equal(shown.registers[name], registers[Names.indexOf(name)], `${name} at ${at}`);
      if (at > 0) {
        assert.deepEqual(shown.written, [cycle.transfers[at - 1].written], `at ${at}`);
        assert.equal(shown.where, `${cycle.transfers[at - 1].phase}, transfer ${at} of ${count}`);
      }
    }
    assert.equal(shown.where, 'Before the step');
    assert.ok(await page.isDisabled('#CyclePrevious'));
    // The fetch's read of memory lights PC's path, then memory's.
    await page.keyboard.press('F2');
    shown = await panel(page);
    assert.deepEqual([shown.written, shown.lit, shown.registers.MAR], [['MAR'], 1, '$000']);
    await page.click('#CycleNext');
    shown = await panel(page);
    assert.deepEqual([shown.written, shown.registers['M(MAR)'], shown.registers.MBR], [['MBR'], '01 00 20 50 03', '01 00 20 50 03']);
    for (let at = 2; at < count; ++at) await page.keyboard.press('F2');
    assert.equal((await panel(page)).current, count - 1);
    assert.ok(await page.isDisabled('#CycleNext'));

    // Undo shows the step before; the undo of the first step, none.
    await command(page, 'StepButton');
    assert.equal((await panel(page)).heading, 'ADD M($003) at 000:R');
    await command(page, 'UndoButton');
    assert.deepEqual((await panel(page)).list, cycle.transfers.map((t) => `${t.phase}: ${t.line}`));
    await command(page, 'UndoButton');
    assert.deepEqual((await panel(page)).list, []);
  });

  pageTest('says where this machine is not the IAS, in the core\'s words', async (page) => {
    // MUL in a right half, which then moves PC on; HALT, this machine's own.
    const multiply = 'LOAD MQ,M($002)\nMUL M($002)\nHALT\n$00 00 00 00 03\n';
    await typeProgram(page, multiply);
    await command(page, 'LoadButton');
    await command(page, 'StepButton');
    assert.equal((await panel(page)).notes, '');
    for (const [steps, topics] of [[2, [/multiplies integers/, /moves PC to the next word/]], [3, [/^HALT is this machine's own/]]]) {
      if (steps === 3) await command(page, 'StepButton', { message: true });
      else await command(page, 'StepButton');
      const { cycle } = await coreSession(multiply, ['load', ...Array(steps).fill('step')]);
      assert.equal(cycle.notes.length, topics.length);
      cycle.notes.forEach((note, i) => assert.match(note, topics[i]));
      assert.deepEqual(await page.$$eval('#CycleNotes p', (ps) => ps.map((p) => p.textContent)), cycle.notes);
    }
  });

  pageTest('tells a screen reader each phase it moves to, and not the step itself', async (page) => {
    await typeProgram(page, AddTwo);
    await command(page, 'LoadButton');
    await command(page, 'StepButton');
    const said = () => page.evaluate(() => {
      const region = document.getElementById('CycleSaid');
      return [region.getAttribute('aria-live'), region.textContent];
    });
    assert.deepEqual(await said(), ['polite', '']);
    const { cycle } = await coreSession(AddTwo, ['load', 'step']);
    const count = cycle.transfers.length;
    await page.keyboard.press('Shift+F2');
    const last = cycle.transfers[count - 2];
    assert.deepEqual(await said(), ['polite', `${last.phase}, transfer ${count - 1} of ${count}: ${last.line}`]);
    await page.click('#CyclePrevious');
    const before = cycle.transfers[count - 3];
    assert.deepEqual(await said(), ['polite', `${before.phase}, transfer ${count - 2} of ${count}: ${before.line}`]);
    await command(page, 'StepButton');
    assert.deepEqual(await said(), ['polite', '']);
  });

  test('shows each register\'s value at 12 pixels or more, inside its box, the picture as wide as its column', async () => {
    const Screens = [
      { viewport: { width: 320, height: 256 } },
      { viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true },
      { viewport: { width: 683, height: 768 } },
      { viewport: { width: 1366, height: 768 } },
      { viewport: { width: 1920, height: 1080 } },
      { viewport: { width: 2732, height: 1536 } },
    ];
    for (const options of Screens) {
      const page = await openPage(sharedBrowser(), { options });
      await typeProgram(page, AddTwo);
      await command(page, 'LoadButton');
      await command(page, 'StepButton');
      const shown = await page.evaluate(() => {
        const picture = document.getElementById('CycleSVG');
        const scale = picture.getBoundingClientRect().width / picture.viewBox.baseVal.width;
        const values = [...picture.querySelectorAll('.box')].map((box) => {
          const value = box.querySelector('.value');
          const rect = box.querySelector('rect');
          const text = value.getBBox();
          return {
            name: box.dataset.register, text: value.textContent, size: parseFloat(getComputedStyle(value).fontSize) * scale,
            inside: text.width === 0 || (text.x >= rect.x.baseVal.value && text.x + text.width <= rect.x.baseVal.value + rect.width.baseVal.value),
          };
        });
        const figure = document.getElementById('CycleFigure');
        return {
          values, width: picture.getBoundingClientRect().width, column: figure.clientWidth,
          page: document.documentElement.scrollWidth, focusable: figure.tabIndex === 0,
        };
      });
      const screen = `${options.viewport.width} by ${options.viewport.height}`;
      for (const value of shown.values) {
        assert.ok(value.size >= 12, `${screen}: ${value.name} at ${value.size} pixels`);
        assert.ok(value.inside, `${screen}: ${value.name}'s ${value.text} outside its box`);
      }
      assert.equal(shown.values.find((v) => v.name === 'AC').text, '00 00 00 00 19');
      // A column narrower than the picture scrolls it, not the page.
      if (shown.column >= 360) assert.ok(Math.abs(shown.width - shown.column) < 1, `${screen}: ${shown.width} in ${shown.column}`);
      assert.equal(shown.focusable, shown.column < 360, screen);
      assert.equal(shown.page, options.viewport.width, screen);
      await closePage(page);
    }
  });

  pageTest('shows the failing step while its error box is up', async (page) => {
    await typeProgram(page, DivideByZero);
    await command(page, 'LoadButton');
    await command(page, 'StepButton');
    await page.click('#StepButton');
    await page.locator('#MessageBox[open]').waitFor();
    const shown = await panel(page);
    assert.equal(shown.heading, 'DIV M($003) at 000:R: DIVISION_BY_ZERO');
    assert.equal(shown.list.at(-1), 'End: MBR is zero: the step fails');
    await takeMessage(page);
    assert.equal((await panel(page)).heading, 'No step yet');  // reloaded
  });
});

describe('the watched run', () => {
  pageTest('ends as Run ends, with its message and history, so that Undo goes back a step', async (page) => {
    await typeProgram(page, AddTwo);
    await command(page, 'LoadButton');
    await watch(page, 5);  // one step a frame
    assert.deepEqual(await takeMessage(page), { title: 'Information', text: 'Program was successfully executed' });
    const { state } = await coreSession(AddTwo, ['load', 'run']);
    let shown = await shownState(page);
    assert.equal(shown.cell, state.cell);
    assert.equal(shown.memory[4], '00 00 00 00 2A');
    assert.equal(await page.textContent('#WatchButton'), 'Watch run');
    assert.ok(await page.isDisabled('#WatchButton'));
    assert.equal((await panel(page)).heading, 'HALT at 001:R');
    const undone = await coreSession(AddTwo, ['load', 'run', 'undo']);
    await command(page, 'UndoButton');
    shown = await shownState(page);
    assert.deepEqual([shown.cell, shown.ac, shown.memory[4]], [undone.state.cell, undone.state.ac, '00 00 00 00 2A']);
    assert.equal((await panel(page)).heading, 'STOR M($004) at 001:L');
  });

  pageTest('stops at a breakpoint, not on the one it starts on, and at a run-time error', async (page) => {
    await typeProgram(page, Countdown);
    await page.locator('#TextRE .ed-gutterLine').nth(2).click();  // STOR M($004)
    await command(page, 'LoadButton');
    const stop = { title: 'Information', text: 'Execution stopped at the breakpoint on the line 3, before the cell $001:L.' };
    await watch(page, 4);  // 30 steps a second
    assert.deepEqual(await takeMessage(page), stop);
    assert.equal((await shownState(page)).cell, '001:L');
    await watch(page, Fastest);
    assert.deepEqual(await takeMessage(page), stop);
    assert.equal((await shownState(page)).memory[4], '00 00 00 00 01');

    await command(page, 'ResetButton');
    await typeProgram(page, DivideByZero);
    await command(page, 'LoadButton');
    await watch(page, Fastest);
    await page.locator('#MessageBox[open]').waitFor();
    assert.match((await panel(page)).heading, /DIVISION_BY_ZERO$/);
    const message = await takeMessage(page);
    const { replies } = await coreSession(DivideByZero, ['load', 'run']);
    assert.deepEqual(message, { title: 'Error', text: replies[1].messages[0].text.replace(/\n\r/g, '\n') });
  });

  pageTest('pauses and goes on, ends where a tool bar command comes, and stops at the step limit', async (page) => {
    await typeProgram(page, Endless);
    await command(page, 'LoadButton');
    await watch(page, 6);  // ten steps a frame
    await page.waitForFunction(() => document.querySelector('#StepL').textContent !== '');
    await page.click('#WatchButton');
    assert.equal(await page.textContent('#WatchButton'), 'Continue');
    const steps = await page.evaluate(() => document.querySelector('#UndoButton').disabled);
    assert.equal(steps, false);
    await page.keyboard.press('Control+F9');
    assert.equal(await page.textContent('#WatchButton'), 'Pause');
    // Step ends the watched run, then steps.
    await command(page, 'StepButton');
    assert.equal(await page.textContent('#WatchButton'), 'Watch run');
    await watch(page, Fastest);
    const message = await takeMessage(page);
    const { replies } = await coreSession(Endless, ['load', 'run']);
    assert.deepEqual(message, { title: 'Information', text: replies[1].messages[0].text.replace(/\n\r/g, '\n') });
    assert.match(message.text, /^Execution stopped after 65535 steps/);
    assert.ok(await page.isDisabled('#RunButton'));
  });
});

// Word $004 counts up by one each round, for ever.
const Counter = 'LOAD M($004)\nADD M($005)\nSTOR M($004)\nJUMP M($000,0:19)\n' +
  '$00 00 00 00 00\n$00 00 00 00 00\n$00 00 00 00 00\n$00 00 00 00 01\n';

// What the page shows of the chosen word $004 and of AC, read in one go:
// the grid's cells, the cursors' names, the Chosen cell panel and its last
// write, the Last step box.
const chosenParts = (page) => page.evaluate(() => {
  const cell = document.querySelector('#MemorySG td[data-word="4"]');
  const ac = document.querySelector('#RegistersSG td[data-word="1024"]');
  return {
    cell: cell.textContent, label: cell.getAttribute('aria-label'),
    ac: ac.textContent, acLabel: ac.getAttribute('aria-label'),
    reading: document.getElementById('ReadingL').textContent,
    lastWrite: document.getElementById('LastWriteL').textContent,
    lastStep: document.getElementById('StepL').textContent,
    changes: document.getElementById('ChangedL').textContent,
  };
});

describe('a watched run', () => {
  pageTest('shows one step in every part of the page, running and paused', async (page) => {
    await typeProgram(page, Counter);
    await command(page, 'LoadButton');
    await page.click('#RegistersSG td[data-word="1024"]');
    await page.click('#MemorySG td[data-word="4"]');
    await watch(page, 5);  // a step a frame
    await page.waitForFunction(() => document.querySelector('#StepL').textContent !== '');
    // At any frame: the chosen cell's readings and the cursors' names are
    // those of the grids' values.
    for (let i = 0; i < 5; ++i) {
      const shown = await chosenParts(page);
      assert.equal(shown.reading.split('\n')[1], `Hex: ${shown.cell}`);
      assert.ok(shown.label.startsWith(`Word $004: ${shown.cell}`), shown.label);
      assert.ok(shown.acLabel.startsWith(`AC: ${shown.ac}`), shown.acLabel);
      await page.waitForTimeout(50);
    }
    await page.click('#WatchButton');
    assert.equal(await page.textContent('#WatchButton'), 'Continue');
    // Paused: everything is the core's after as many steps.
    const shown = await chosenParts(page);
    const steps = Number(shown.changes.match(/^(\d+) steps?;/)[1]);
    assert.ok(steps > 4, shown.changes);
    const core = await nodeCore();
    const s = new core.Session(() => Counter);
    s.load(Counter);
    assert.equal(s.runPart([], steps, true), null);
    const { machine } = s.view();
    const word4 = machine.words.substr(machine.words.indexOf('004') + 3, 14);
    assert.deepEqual(shown, {
      cell: word4, label: `Word $004: ${word4}, changed`, ac: machine.ac, acLabel: `AC: ${machine.ac}, changed`,
      reading: s.readingInFull(4, false).replace(/\n\r/g, '\n'), lastWrite: s.lastWrite(4).text,
      lastStep: s.view().lastStep.replace(/\n\r/g, '\n'), changes: shown.changes,
    });
    assert.notEqual(word4, '00 00 00 00 00');
    // axe-core's check of the names against the cells' texts.
    await page.evaluate(fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8'));
    const mismatches = await page.evaluate(() => axe.run(['#MemorySG', '#RegistersSG'],
      { runOnly: { type: 'rule', values: ['label-content-name-mismatch'] } }));
    assert.deepEqual(mismatches.violations.map((v) => v.nodes.map((n) => n.target.join(' '))), []);
    s.delete();
  });
});

test('axe-core finds no violation with the cycle panel shown and a run watched', async () => {
  const axeSource = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');
  const page = await openPage(sharedBrowser());
  await page.evaluate(axeSource);
  const violations = async (state) => (await page.evaluate(() => axe.run(
    '#CycleGB', { resultTypes: ['violations'] }))).violations
    .map((v) => `${state}: ${v.id} (${v.impact}) at ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
  const found = [...await violations('no step')];
  await typeProgram(page, AddTwo);
  await command(page, 'LoadButton');
  await command(page, 'StepButton');
  await page.click('#CyclePrevious');
  found.push(...await violations('a step, a transfer lit'));
  for (const scheme of ['Simple', 'Hardcore']) {
    await page.click('#InterfaceButton');
    await page.click(`#${scheme}`);
    found.push(...await violations(scheme));
  }
  await command(page, 'ResetButton');
  await typeProgram(page, Endless);
  await command(page, 'LoadButton');
  await watch(page, 0);
  found.push(...await violations('a run watched'));
  await page.click('#WatchButton');
  assert.deepEqual(found, []);
  await closePage(page);
});
