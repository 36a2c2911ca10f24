// axe-core's accessibility rules over the page in its main states: editing,
// the instructions that fit what is typed offered, faulty lines marked (as
// typed and by Check), execution, each dialog open and each colour scheme
// with and without the text's colours, on a light and a dark system
// setting, on a laptop and a phone. axe-core's source is run inside the
// page, as a script of the test.
'use strict';
const assert = require('node:assert/strict');
const { after, before, test } = require('node:test');
const fs = require('node:fs');
const { launch, openPage, closePage, typeProgram, takeMessage } = require('./page.cjs');

const axeSource = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');
const Faulty = 'LOAD M($002)\nFOO\n$12\nHALT\n$00 00 00 00 19\n; a comment\n; expect AC = 25\n' +
  'JUMP+ M($000,0:19)\n';
// An exercise: one check holds, one fails, one is no check.
const Exercise = 'LOAD M($002)\nSTOR M($003)\nHALT\n$00 00 00 00 19\n; expect M($003) = 25\n' +
  '; expect AC = 1\n; expect nothing\n';

let browser;
before(async () => { browser = await launch(); });
after(async () => { await browser.close(); });

// Each violation as its rule, its impact and where.
async function violations(page, state) {
  const result = await page.evaluate(() => axe.run(document, { resultTypes: ['violations'] }));
  return result.violations.map((v) => `${state}: ${v.id} (${v.impact}) at ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
}

const Settings = [
  ['light', { viewport: { width: 1366, height: 768 }, colorScheme: 'light' }],
  ['dark', { viewport: { width: 1366, height: 768 }, colorScheme: 'dark' }],
  ['a phone', { viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true }],
];
for (const [name, options] of Settings) {
  test(`axe-core finds no violation in any state of the page (${name})`, async () => {
    const page = await openPage(browser, { options });
    await page.evaluate(axeSource);
    const found = [];
    const check = async (state) => found.push(...await violations(page, state));
    await check('an empty editor');
    await page.click('#TextRE .ed-content');
    await page.keyboard.type('LO');
    await page.locator('#CompletionL:not([hidden])').waitFor();
    await check('the instructions that fit what is typed');

    await typeProgram(page, Faulty);
    await page.locator('#TextRE .ed-faulty').first().waitFor();
    await check('faulty lines marked as typed');
    await page.click('#CheckButton');
    await page.locator('#MessageBox[open]').waitFor();
    await check('the message box');
    await takeMessage(page);
    await check('faulty lines marked');
    for (const scheme of ['Simple', 'Hardcore', 'Classic']) {
      await page.click('#InterfaceButton');
      await check(`the colour menu open on ${scheme}`);
      await page.click(`#InterfaceMenu #${scheme}`);
      await check(`the ${scheme} scheme`);
      await page.click('#InterfaceButton');
      await page.click('#InterfaceMenu #SyntaxColors');
      await check(`the ${scheme} scheme without syntax colors`);
      await page.click('#InterfaceButton');
      await page.click('#InterfaceMenu #SyntaxColors');
    }
    await page.click('#OpenButton');
    await check('the open dialog');
    await page.click('#FileODCancel');
    await page.click('#InstructionsButton');
    await check('the instructions');
    await page.fill('#InstructionSearch', 'nothing of the kind');
    await check('the instructions, none found');
    await page.click('#InstructionsDCancel');
    await page.click('#ValueButton');
    await page.fill('#ValueE', '1.5');
    await page.keyboard.press('Enter');
    await check('a value refused');
    await page.click('#ValueDCancel');
    await page.click('#KeysButton');
    await check('the key list');
    await page.click('#KeysDOK');

    await page.click('#LoadButton');
    await page.click('#StepButton');
    await page.click('#MemorySG tbody tr >> nth=1 >> td >> nth=0');
    for (const scheme of ['Simple', 'Hardcore', 'Classic']) {
      await page.click('#InterfaceButton');
      await page.click(`#InterfaceMenu #${scheme}`);
      await check(`execution in the ${scheme} scheme`);
    }
    for (const form of ['decimal', 'instructions', 'hex']) {
      await page.selectOption('#WordFormCB', form);
      await check(`the words in ${form}`);
    }

    await page.click('#ResetButton');
    await typeProgram(page, Exercise);
    await page.waitForFunction(() => !document.querySelector('#ChecksGB').hidden);
    await check('checks not checked yet');
    await page.click('#LoadButton');
    await page.click('#RunButton');
    await takeMessage(page);
    await page.click('#MemorySG tbody tr >> nth=3 >> td >> nth=0');
    await check("checks marked, the chosen word's chain");
    await page.click('#WrittenButton');
    await check('who changed what');
    await page.click('#WrittenDOK');
    assert.deepEqual(found, []);
    await closePage(page);
  });
}
