// The page redraws only what a command changed, driven in Chromium: a step
// writes the cells of the words it changed and no other, and after any
// sequence of commands (loads, steps, runs, Undo, Reload, a run-time error
// and its reload, a failed load, the parts of a watched run) the grids are
// the core's machine, word for word.
'use strict';
const assert = require('node:assert/strict');
const { after, before, test } = require('node:test');
const {
  launch, openPage, closePage, typeProgram, command, takeMessage, shownState, nodeCore, wordsOf,
} = require('./page.cjs');

// 000 LOAD M($3FD) | ADD M($3FF), 001 STOR M($3FD) | JUMP M($000,0:19),
// then 1022 data words: every word of memory holds a value of its own, and
// each round adds M($3FF) to M($3FD).
const FullCounter = 'LOAD M($3FD)\nADD M($3FF)\nSTOR M($3FD)\nJUMP M($000,0:19)\n' +
  Array.from({ length: 1022 }, (_, i) => `$00 00 00 ${(i >> 8).toString(16).padStart(2, '0')} ${(i & 255).toString(16).padStart(2, '0')}`).join('\n') + '\n';
// 000 LOAD M($004) | SUB M($005), 001 STOR M($004) | JUMP+ M($000,0:19),
// 002 HALT, 003 0, 004 48, 005 1: M($004) counts down to -1.
const Countdown = 'LOAD M($004)\nSUB M($005)\nSTOR M($004)\nJUMP+ M($000,0:19)\nHALT\n' +
  '$00 00 00 00 00\n$00 00 00 00 30\n$00 00 00 00 01\n';
const DivideByZero = 'LOAD M($002)\nDIV M($003)\n$00 00 00 00 0C\n$00 00 00 00 00\n';
const FailingLoad = 'HALT\nLOAD M(G12)\n';

let browser;
before(async () => { browser = await launch(); });
after(async () => { await browser.close(); });

// The machine as the core has it after the same commands: [name, ...args].
async function coreState(text, commands) {
  const core = await nodeCore();
  const session = new core.Session(() => text);
  for (const [name, ...args] of commands) session[name](...args);
  const { machine } = session.view();
  session.delete();
  return { ac: machine.ac, mq: machine.mq, cell: machine.cell, memory: wordsOf(machine.words) };
}

// The cells whose text the page writes from now on, by the grids' data-word
// (1024 and 1025 for AC and MQ), and the label's writes.
const watchWrites = (page) => page.evaluate(() => {
  window.kestrinWrites = [];
  const observer = new MutationObserver((records) => {
    for (const record of records) {
      const node = record.target.nodeType === Node.TEXT_NODE ? record.target.parentNode : record.target;
      window.kestrinWrites.push(node.dataset?.word ?? node.id);
    }
  });
  for (const id of ['MemorySG', 'RegistersSG', 'CurrentL'])
    observer.observe(document.getElementById(id), { childList: true, characterData: true, subtree: true });
  window.kestrinObserver = observer;
});
const writes = (page) => page.evaluate(() => {
  window.kestrinObserver.takeRecords().forEach(() => {});
  const taken = window.kestrinWrites;
  window.kestrinWrites = [];
  return taken;
});

test('a step writes only the cells of what it changed', async () => {
  const page = await openPage(browser);
  await typeProgram(page, FullCounter);
  await command(page, 'LoadButton');
  await watchWrites(page);
  const steps = [
    ['LOAD M($3FD)', ['1024', 'CurrentL']],
    ['ADD M($3FF)', ['1024', 'CurrentL']],
    ['STOR M($3FD)', [String(0x3FD), 'CurrentL']],
    ['JUMP M($000,0:19)', ['CurrentL']],
  ];
  for (const [instruction, written] of steps) {
    await command(page, 'StepButton');
    assert.deepEqual(await writes(page), written, instruction);
  }
  // Undo writes back the word it restores, and the register.
  await command(page, 'UndoButton');
  await command(page, 'UndoButton');
  assert.deepEqual((await writes(page)).sort(), [String(0x3FD), 'CurrentL', 'CurrentL']);
  assert.deepEqual(await shownState(page), await coreState(FullCounter, [['load', FullCounter], ['step'], ['step']]));
  await closePage(page);
});

test('the grids are the core\'s machine after any sequence of commands', async () => {
  const page = await openPage(browser);
  const done = [];  // the commands so far, as the core performs them
  let text = '';
  const same = async (what) => assert.deepEqual(await shownState(page), await coreState(text, done), what);
  const type = async (program) => {
    text = program;
    await typeProgram(page, program);
  };
  const load = async () => {
    await command(page, 'LoadButton');
    done.push(['load', text]);
  };
  const step = async () => {
    await command(page, 'StepButton');
    done.push(['step']);
  };

  await type(FullCounter);
  await load();
  await same('load of a full memory');
  await step();
  await step();
  await step();
  await same('steps');
  await command(page, 'ResetButton');
  done.push(['reload', text]);
  await same('reload');

  await type(Countdown);
  await load();
  await same('load of a short text over a full memory');
  assert.equal((await command(page, 'RunButton', { message: true })).text, 'Program was successfully executed');
  done.push(['run', []]);
  await same('run to the end');
  await command(page, 'UndoButton');
  await command(page, 'UndoButton');
  await command(page, 'UndoButton');
  done.push(['undo'], ['undo'], ['undo']);
  await same('undo after the run');

  // A watched run in parts: paused where it stands, a step, then to its end.
  await command(page, 'ResetButton');
  done.push(['reload', text]);
  await page.locator('#WatchSpeed').fill('5');  // one step a frame
  await page.click('#WatchButton');
  await page.waitForFunction(() => /^\d+ steps;/.test(document.getElementById('ChangedL').textContent));
  await page.click('#WatchButton');
  const watched = Number((await page.textContent('#ChangedL')).match(/^(\d+) steps;/)[1]);
  for (let i = 0; i < watched; ++i) done.push(['step']);
  await same(`a watched run paused after ${watched} steps`);
  await step();
  await same('a step after it');
  await page.locator('#WatchSpeed').fill('8');  // 1000 steps a frame
  await page.click('#WatchButton');
  assert.equal((await takeMessage(page)).text, 'Program was successfully executed');
  done.push(['run', []]);
  await same('the watched run to its end');

  // A run-time error: the message over the machine as it failed, then the
  // text loaded afresh.
  await command(page, 'ResetButton');
  done.push(['reload', text]);
  await type(DivideByZero);
  await load();
  await page.click('#RunButton');
  await page.locator('#MessageBox[open]').waitFor();
  await same('behind the run-time error');
  await takeMessage(page);
  done.push(['run', []]);
  await same('the reload after the run-time error');

  await type(FailingLoad);
  await page.click('#LoadButton');
  assert.equal((await takeMessage(page)).title, 'Error');
  done.push(['load', text]);
  await same('a failed load');
  await type(FullCounter);
  await load();
  await same('a load after it');
  await closePage(page);
});
