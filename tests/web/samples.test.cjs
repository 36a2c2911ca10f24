// Every sample, opened from the page's Open dialog in Chromium and run there,
// ends in the state kestrin-run (the native build) reports: AC, MQ, the
// current cell and all 1024 words. A run that fails is stepped up to its
// failing step, so the state compared is the one the error names, and the
// error box must say what kestrin-run says.
'use strict';
const assert = require('node:assert/strict');
const { after, before, test } = require('node:test');
const fs = require('node:fs');
const path = require('node:path');
const { launch, openPage, closePage, takeMessage, command, shownState, runnerReport } = require('./page.cjs');

const samplesDir = process.env.KESTRIN_SAMPLES_DIR;
const samples = fs.readdirSync(samplesDir).filter((name) => name.endsWith('.txt')).sort();

let browser;
let page;
before(async () => {
  browser = await launch();
  page = await openPage(browser);
});
after(async () => {
  await closePage(page);
  await browser.close();
});

for (const name of samples) {
  test(name, async () => {
    const expected = runnerReport(path.join(samplesDir, name));
    assert.notEqual(expected.outcome, 'faulty_text');

    if (await page.isEnabled('#ResetButton')) await command(page, 'ResetButton');
    await command(page, 'OpenButton');
    await page.click(`#SamplesList [role="option"]:text-is("${name}")`);
    await page.waitForFunction(() => !document.querySelector('#FileOD').open);
    assert.equal((await command(page, 'CheckButton', { message: true })).text, 'The text of program is correct');
    await command(page, 'LoadButton');

    if (expected.outcome === 'runtime_error') {
      for (let i = 1; i < expected.steps; ++i) await command(page, 'StepButton');
      const before = await shownState(page);
      assert.deepEqual(await command(page, 'StepButton', { message: true }), { title: 'Error', text: expected.message });
      assert.deepEqual(before, { ac: expected.ac.word, mq: expected.mq.word, cell: expected.cell, memory: expected.memory });
      return;
    }
    const message = await command(page, 'RunButton', { message: true });
    assert.equal(message.title, 'Information');
    if (expected.outcome === 'finished') assert.equal(message.text, 'Program was successfully executed');
    else assert.match(message.text, /^Execution stopped after 65535 steps/);
    assert.deepEqual(await shownState(page),
      { ac: expected.ac.word, mq: expected.mq.word, cell: expected.cell, memory: expected.memory });
  });
}
