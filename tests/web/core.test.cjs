// The WebAssembly build of the core, through the binding the page uses,
// loaded in Node: every sample run to its end gives the end state that
// kestrin-run (the native build) reports, word for word; a sample that
// fails, the state it failed in and kestrin-run's message.
'use strict';
const assert = require('node:assert/strict');
const { before, test } = require('node:test');
const fs = require('node:fs');
const path = require('node:path');
const { runnerReport, wordsOf } = require('./page.cjs');

const samplesDir = process.env.KESTRIN_SAMPLES_DIR;
const samples = fs.readdirSync(samplesDir).filter((name) => name.endsWith('.txt')).sort();

let core;
before(async () => { core = await require(process.env.KESTRIN_CORE)(); });

// The state as the page shows it: the whole picture gives every word.
function endState(session) {
  const state = session.view().machine;
  return { ac: state.ac, mq: state.mq, cell: state.cell, memory: wordsOf(state.words) };
}

for (const name of samples) {
  test(name, () => {
    const expected = runnerReport(path.join(samplesDir, name));
    const { text } = core.openedText(fs.readFileSync(path.join(samplesDir, name)));
    const session = new core.Session(() => text);
    try {
      assert.deepEqual(session.check(text).messages, [{ kind: 'Information', text: 'The text of program is correct' }]);
      assert.deepEqual(session.load(text).messages, []);
      if (expected.outcome === 'runtime_error') {
        // Up to the failing step, which leaves the state it failed in.
        for (let i = 1; i < expected.steps; ++i) session.step();
        const before = endState(session);
        assert.deepEqual(session.step().messages, [{ kind: 'Error', text: expected.message }]);
        assert.deepEqual(before, { ac: expected.ac.word, mq: expected.mq.word, cell: expected.cell, memory: expected.memory });
        return;
      }
      assert.equal(session.run([]).messages.length, 1);
      assert.equal(session.view().enabled.StepButton, false);
      assert.deepEqual(endState(session),
        { ac: expected.ac.word, mq: expected.mq.word, cell: expected.cell, memory: expected.memory });
    } finally {
      session.delete();
    }
  });
}

// Texts beyond ASCII cross whole and in their places, among texts of plain
// ASCII before and after them.
test('a reply whose texts go beyond ASCII', () => {
  const text = 'LOAD M($0É0)\n; naïve ✓ 😀\nFOO 😀\n';
  const session = new core.Session(() => text);
  try {
    const reply = session.check(text);
    assert.deepEqual(reply.behind.faults, [
      { line: 1, reason: 'the address must be "$" and three hexadecimal digits, not "$0É0"' },
      { line: 3, reason: 'unknown instruction "FOO"' },
    ]);
    assert.deepEqual(reply.messages, [{
      kind: 'Information',
      text: 'The text of program is incorrect - 2 error(s)\n\r\n\r' +
        'The error INVALID_COMMAND_FORMAT has been found on the line 1 - "LOAD M($0É0)"\n\r' +
        'The error INVALID_COMMAND_FORMAT has been found on the line 3 - "FOO 😀"',
    }]);
    assert.equal(reply.failedCycle, '');
    assert.equal(session.load(text).behind.changes, '');
  } finally {
    session.delete();
  }
});

// Input that makes the core's memory grow is written into the memory as it
// is after growing: the bytes of a file, and the editor's text that Run
// reads for its reload.
test('an input larger than the memory the core has', () => {
  const text = `${'HALT\n'.repeat(4)}${'; a long comment\n'.repeat(2000000)}`;
  const session = new core.Session(() => text);
  try {
    session.load('LOAD M($3FF)\nDIV M($3FF)\n');
    assert.match(session.run([]).messages[0].text, /^Runtime error DIVISION_BY_ZERO/);
  } finally {
    session.delete();
  }
  const bytes = new Uint8Array(128 * 1024 * 1024).fill(0x20);
  assert.deepEqual(core.openedText(bytes), { error: core.fileSizeError(bytes.length) });
});

// The editor's reading of each line: tokens in the editor's positions (a
// character beyond U+FFFF counts two), and the faulty lines as Check marks
// them.
test('the tokens and the faults of a text as it is typed', () => {
  const text = '😀\n  ; é 😀 x\nload m($00a)\n$ 80 00 00 00 0C\nJUMP+ M($010,0:19)\n; expect AC = 1\nLOD\n';
  assert.deepEqual(core.lineTokens(text), [
    [],
    [2, 10, 'comment'],
    [0, 4, 'name', 7, 11, 'address'],
    [0, 1, 'data', 2, 3, 'sign', 3, 16, 'data'],
    [0, 5, 'name', 8, 12, 'address', 13, 17, 'half'],
    [0, 15, 'expectation'],
    [],
  ]);
  const session = new core.Session(() => text);
  try {
    const faults = core.textFaults(text);
    assert.deepEqual(faults.map((f) => f.line), [1, 7]);
    assert.deepEqual(faults, session.check(text).behind.faults);
  } finally {
    session.delete();
  }
  assert.deepEqual(core.textFaults('HALT\n'), []);
});
