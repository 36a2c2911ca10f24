// The wire between the page and its core, driven in Chromium: a command
// crosses into the WebAssembly once, its reply bringing all the page draws
// after it (the view, the cycle, the chosen cells' readings, the last
// write and its chain, the checks); and the page's reader of the replies
// was made from the same fields as the core's writer.
'use strict';
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const path = require('node:path');
const { test } = require('node:test');
const { pageTests, openPage, closePage, typeProgram, nodeCore } = require('./page.cjs');

const { browser } = pageTests();

// Counts every call of a WebAssembly module's exported functions, in
// window.kestrinCrossings, before the page makes its modules.
function countCrossings() {
  window.kestrinCrossings = 0;
  const Instance = WebAssembly.Instance;
  const counted = (instance) => {
    const exports = {};
    for (const [name, value] of Object.entries(instance.exports)) {
      exports[name] = typeof value !== 'function' ? value : (...args) => {
        window.kestrinCrossings += 1;
        return value(...args);
      };
    }
    return new Proxy(instance, { get: (target, key) => (key === 'exports' ? exports : Reflect.get(target, key)) });
  };
  WebAssembly.Instance = function CountedInstance(module, imports) { return counted(new Instance(module, imports)); };
  const instantiate = WebAssembly.instantiate;
  WebAssembly.instantiate = (source, imports) => instantiate(source, imports).then((made) =>
    (made instanceof Instance ? counted(made) : { module: made.module, instance: counted(made.instance) }));
}

// 000 LOAD M($003) | ADD M($004), 001 STOR M($005) | HALT, with a check:
// the checks box is shown, and word 3 is written by the load.
const Sum = 'LOAD M($003)\nADD M($004)\nSTOR M($005)\nHALT\n$00 00 00 00 02\n$00 00 00 00 03\n$00 00 00 00 00\n' +
  '; expect M($005) = 00 00 00 00 05\n';

// The calls into the core a click makes, up to the command's end (its
// panels drawn), once the typing's pause is past (the faulty lines marked,
// the checks read).
async function crossingsOf(page, id) {
  await page.waitForTimeout(800);
  await page.evaluate(() => { window.kestrinCrossings = 0; });
  await page.click(`#${id}`);
  await page.waitForTimeout(100);
  return page.evaluate(() => window.kestrinCrossings);
}

test('a command crosses into the core once, and its panels show what the core tells when asked apart', async () => {
  const page = await openPage(browser(), { beforeLoad: countCrossings });
  await typeProgram(page, Sum);
  // The memory's cursor on word 3, whose readings and last write are shown.
  await page.click('#MemorySG td[data-word="3"]');
  const shown = () => page.evaluate(() => ({
    reading: document.getElementById('ReadingL').textContent,
    lastWrite: document.getElementById('LastWriteL').textContent,
    chain: [...document.querySelectorAll('#ChainL li')].map((item) => item.textContent),
    verdicts: [...document.querySelectorAll('#ChecksL li span')].map((item) => item.textContent),
    cycle: document.getElementById('CycleStep').textContent,
  }));
  const core = await nodeCore();
  const session = new core.Session(() => Sum);
  const asked = () => {
    const last = session.lastWrite(3).text;
    const cycle = session.cycle().split('\t');
    return {
      reading: session.readingInFull(3, false).replace(/\n\r/g, '\n'), lastWrite: last,
      chain: last ? session.chain(3, 0, 3).links.map((link) => link.text) : [],
      verdicts: session.checks(Sum).checks.map((check) => check.verdict),
      cycle: cycle[0] ? `${cycle[0]} at ${cycle[1]}` : 'No step yet',
    };
  };
  for (const [id, name] of [['LoadButton', 'load'], ['StepButton', 'step'], ['StepButton', 'step'],
    ['UndoButton', 'undo']]) {
    assert.equal(await crossingsOf(page, id), 1, id);
    if (name === 'load') session.load(Sum);
    else session[name]();
    assert.deepEqual(await shown(), asked(), id);
  }
  // With the words shown as instructions a step still crosses once, the
  // word it changed written in that form.
  await page.selectOption('#WordFormCB', 'instructions');
  for (const id of ['StepButton', 'StepButton', 'UndoButton'])
    assert.equal(await crossingsOf(page, id), 1, id);
  session.delete();
  // The page's own core and its reader agree too.
  const fingerprints = await page.evaluate(async () => {
    const parts = document.getElementById('KestrinParts');
    const wasm = KestrinUnpack('KestrinParts').slice(0, JSON.parse(parts.dataset.lengths)[0]);
    return (await KestrinCore({ wasmBinary: wasm })).wireFingerprints();
  });
  assert.equal(fingerprints.core, fingerprints.reader);
  await closePage(page);
});

test("the page's reader of the replies is made from the core's fields", async () => {
  const core = await nodeCore();
  const { core: written, reader } = core.wireFingerprints();
  assert.equal(written, reader);
  // The fields as they stand in the sources, listed anew by the program
  // that makes the reader.
  const maker = path.join(path.dirname(process.env.KESTRIN_CORE), 'kestrin_wire_reader.js');
  assert.equal(Number(execFileSync(process.env.NODE || process.execPath, [maker, '--fingerprint'], { encoding: 'utf8' })), reader);
});
