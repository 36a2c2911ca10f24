// An exercise checked in the page: its "; expect" lines are listed as
// checks, not checked until a run has come to its end since the load, and
// then marked as kestrin-run --expect-from-file marks them, in its words, for
// every sample that has such lines, for checks that fail and for programs
// that never end, whether the run ended by Run, by Step or as a watched run.
'use strict';
const assert = require('node:assert/strict');
const { after, before, describe, test } = require('node:test');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { launch, openPage, closePage, typeProgram, takeMessage, command } = require('./page.cjs');

const samplesDir = process.env.KESTRIN_SAMPLES_DIR;
const samples = fs.readdirSync(samplesDir).filter((name) => name.endsWith('.txt')).sort()
  .filter((name) => /^; expect/im.test(fs.readFileSync(path.join(samplesDir, name), 'utf8')));

// kestrin-run's verdicts on a file's own expectations, line by line: the
// page's words are the same ("passed", "FAILED, found ...", "INVALID, ..."),
// only the page's line stands before the check, not in the verdict.
function runnerChecks(file) {
  const run = (args) => {
    try {
      return execFileSync(process.env.KESTRIN_RUN, [...args, '--expect-from-file', file], { encoding: 'utf8' });
    } catch (failure) {
      return failure.stdout;  // an error, the step limit or a failed check: not 0
    }
  };
  const report = run([]).split('\n');
  const { expectations } = JSON.parse(run(['--json'])).files[0];
  return expectations.sort((a, b) => a.line - b.line).map(({ line, expect, result }) => {
    const said = report.find((l) => l.startsWith(`expect:  ${expect}  `)).slice(`expect:  ${expect}  `.length);
    const verdict = result === 'invalid' ? said.replace(/^INVALID, line \d+: /, 'INVALID, ') : said;
    return `Line ${line}: ${expect} - ${verdict}`;
  });
}

const shownChecks = (page) => page.$$eval('#ChecksL button', (buttons) => buttons.map((b) => b.textContent));
const summary = (page) => page.textContent('#ChecksSummaryL');
const checksOf = (lines) => lines.map((line) => line.replace(/ - (passed|FAILED.*)$/, ' - not checked'));
const writeFile = (name, text) => {
  const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'kestrin-checks-')), name);
  fs.writeFileSync(file, text);
  return file;
};

let browser;
before(async () => { browser = await launch(); });
after(async () => { await browser.close(); });

describe('every sample with checks', () => {
  let page;
  before(async () => { page = await openPage(browser); });
  after(async () => { await closePage(page); });

  // After a run-time error the text is loaded again and the run's verdicts
  // stay: the next sample opened is then a text edited since that Load.
  let afterAnError = false;
  for (const name of samples) {
    test(name, async () => {
      const expected = runnerChecks(path.join(samplesDir, name));
      if (await page.isEnabled('#ResetButton')) await command(page, 'ResetButton');
      await command(page, 'OpenButton');
      await page.click(`#SamplesList [role="option"]:text-is("${name}")`);
      await page.waitForFunction(() => !document.querySelector('#FileOD').open);
      await page.waitForFunction((n) => document.querySelectorAll('#ChecksL li').length === n, expected.length);
      assert.deepEqual(await shownChecks(page), checksOf(expected));
      assert.equal(await summary(page), `${expected.length} checks, not checked${afterAnError
        ? ': the text was edited since the Load' : ' until the program has run to its end'}`);
      await command(page, 'LoadButton');
      assert.deepEqual(await shownChecks(page), checksOf(expected));
      await command(page, 'RunButton', { message: true });
      assert.deepEqual(await shownChecks(page), expected);
      const passed = expected.filter((line) => line.endsWith(' - passed')).length;
      assert.equal(await summary(page), `${passed} of ${expected.length} checks passed`);
      afterAnError = !await page.isEnabled('#ResetButton');
    });
  }
});

describe('the checks', () => {
  // The first sample with a check that fails, one too many steps and a line
  // that is no expectation.
  const text = fs.readFileSync(path.join(samplesDir, '01_first_program.txt'), 'utf8')
    .replace('; expect AC = 00 00 00 00 2A', '; expect AC = 41') + '; expect steps <= 3\n; expect nothing\n';
  let expected;
  before(() => {
    const file = writeFile('failing.txt', text);
    expected = runnerChecks(file);
    fs.rmSync(path.dirname(file), { recursive: true });
  });

  test('that fail show the value found, after a run stepped to its end, and lead to their lines', async () => {
    const page = await openPage(browser);
    assert.equal(await page.isVisible('#ChecksGB'), false);
    await typeProgram(page, text);
    await page.waitForFunction(() => !document.querySelector('#ChecksGB').hidden);
    assert.deepEqual(await shownChecks(page), checksOf(expected));
    await command(page, 'LoadButton');
    for (let i = 0; i < 3; ++i) await command(page, 'StepButton');
    assert.deepEqual(await shownChecks(page), checksOf(expected), 'not at the end yet');
    assert.equal((await command(page, 'StepButton', { message: true })).text, 'Program was successfully executed');
    assert.deepEqual(await shownChecks(page), expected);
    assert.ok(expected.includes('Line 15: AC = 41 - FAILED, found 00 00 00 00 2A (42)'));
    assert.ok(expected.includes('Line 33: steps <= 3 - FAILED, found 4 steps'));
    assert.equal(await summary(page), '2 of 5 checks passed');
    assert.ok(expected.includes('Line 34: nothing - INVALID, expected WHAT = WORD, finished, halt, error NAME, '
      + 'ran past memory, endless, stop, steps <= N, only M($XYZ) change, M($XYZ) never written or words <= N'));
    // The verdict is in words, and its colour only repeats them.
    assert.equal(await page.getAttribute('#ChecksL li:nth-child(1) span', 'class'), 'failed');
    assert.equal(await page.getAttribute('#ChecksSummaryL', 'role'), 'status');
    await page.click('#ChecksL li:nth-child(1) button');
    assert.equal(await page.evaluate(() => document.activeElement.classList.contains('ed-content')), true);
    assert.match(await page.textContent('#LineL'), /^Line 15\b/);

    // Undo keeps the verdicts of the run that ended; a reload starts afresh,
    // and an edit is taken in once the typing pauses.
    await command(page, 'UndoButton');
    assert.deepEqual(await shownChecks(page), expected);
    await command(page, 'ResetButton');
    assert.deepEqual(await shownChecks(page), checksOf(expected));
    await page.click('#ChecksL li:nth-child(5) button');
    await page.keyboard.press('End');
    await page.keyboard.insertText('\n; expect halt');
    await page.waitForFunction(() => document.querySelectorAll('#ChecksL li').length === 6);
    assert.equal(await page.textContent('#ChecksL li:nth-child(6) button'), 'Line 35: halt - not checked');
    assert.equal(await summary(page), '6 checks, not checked until the program has run to its end');
    await closePage(page);
  });

  test('say that the text was edited since the Load, once it was after a run', async () => {
    const page = await openPage(browser);
    await typeProgram(page, text);
    await command(page, 'LoadButton');
    await command(page, 'RunButton', { message: true });
    for (let i = 0; i < 4; ++i) await command(page, 'UndoButton');
    assert.deepEqual(await shownChecks(page), expected);
    await page.click('#ChecksL li:nth-child(5) button');
    await page.keyboard.press('End');
    await page.keyboard.insertText('\n; expect halt');
    await page.waitForFunction(() => document.querySelectorAll('#ChecksL li').length === 6);
    assert.equal(await summary(page), '6 checks, not checked: the text was edited since the Load');
    await closePage(page);
  });

  // A run that never ends is judged where Run stops, at step 65535: every
  // steps <= N fails, and PC and the words are those of that step.
  for (const [name, program] of [
    ['a jump to itself', 'LOAD M($002)\nSTOR M($004)\nJUMP M($001,0:19)\n$00 00 00 00 2A\n'
      + '; expect M($004) = 42\n; expect steps <= 10\n; expect PC = 001:L\n'],
    ['a loop of period 8', 'LOAD M($010)\nLOAD M($010)\nADD M($011)\nSTOR M($012)\nLOAD M($010)\n'
      + 'SUB M($011)\nSTOR M($012)\nLOAD M($012)\nLOAD M($010)\nJUMP M($001,0:19)\n'
      + '; expect PC = 003:R\n; expect steps <= 70000\n'],
  ]) {
    test(`of ${name} are judged at the step limit, as kestrin-run judges them`, async () => {
      const file = writeFile('endless.txt', program);
      const endless = runnerChecks(file);
      fs.rmSync(path.dirname(file), { recursive: true });
      assert.ok(endless.some((line) => /steps <= \d+ - FAILED, found 65535 steps without an end$/.test(line)));
      assert.ok(endless.some((line) => /PC = \S+ - passed$/.test(line)));
      const page = await openPage(browser);
      await typeProgram(page, program);
      await command(page, 'LoadButton');
      await command(page, 'RunButton', { message: true });
      assert.deepEqual(await shownChecks(page), endless);
      await closePage(page);
    });
  }

  test('are marked when a watched run comes to its end', async () => {
    const page = await openPage(browser);
    await typeProgram(page, text);
    await command(page, 'LoadButton');
    await page.$eval('#WatchSpeed', (slider) => {  // 1000 steps a frame
      slider.value = slider.max;
      slider.dispatchEvent(new Event('input'));
    });
    await page.click('#WatchButton');
    assert.equal((await takeMessage(page)).text, 'Program was successfully executed');
    assert.deepEqual(await shownChecks(page), expected);
    await closePage(page);
  });
});

// A text with cases: each case is run by the core from a fresh Load on a
// machine of its own, and the panel shows what kestrin-run --expect-from-file
// reports of the same text, case by case, in its words.
describe('cases', () => {
  const text = ['LOAD M($002)', 'ADD M($003)', 'STOR M($004)', 'HALT', '$00 00 00 00 05', '$00 00 00 00 07',
    '; expect halt', '; case small', '; given M($002) = 1, 2', '; expect M($004) = 3',
    '; case wrong', '; points 2', '; given M($002) = $00 00 00 00 0A', '; expect M($004) = 10',
    '; hint Both words are added.', '; case code', '; given M($001) = 0', ''].join('\n');

  // kestrin-run's report of the cases as the panel lists them.
  function runnerCases(file) {
    let report;
    try {
      report = execFileSync(process.env.KESTRIN_RUN, ['--expect-from-file', file], { encoding: 'utf8' });
    } catch (failure) {
      report = failure.stdout;
    }
    let json;
    try {
      json = execFileSync(process.env.KESTRIN_RUN, ['--json', '--expect-from-file', file], { encoding: 'utf8' });
    } catch (failure) {
      json = failure.stdout;
    }
    const { cases } = JSON.parse(json).files[0];
    const lines = report.split('\n');
    const entries = [];
    let c = -1;
    let k = 0;
    for (const line of lines) {
      if (line.startsWith('case:    ')) {
        c += 1;
        k = 0;
        entries.push(`Case ${line.slice(9)}`);
      } else if (c >= 0 && line.startsWith('expect:  ')) {
        const { expect, line: number } = cases[c].expectations[k++];
        entries.push(`Line ${number}: ${expect} - ${line.slice(9 + expect.length + 2)}`);
      } else if (c >= 0 && line.startsWith('where:   ')) {
        entries[entries.length - 1] += ` ${line.slice(9)}`;
      } else if (c >= 0 && line.startsWith('hint:    ')) {
        entries.push(`Hint: ${line.slice(9)}`);
      }
    }
    return entries;
  }

  test('agree with kestrin-run and leave the machine as it stands', async () => {
    const file = writeFile('cases.txt', text);
    const expected = runnerCases(file);
    fs.rmSync(path.dirname(file), { recursive: true });
    assert.equal(expected.length, 9);
    const page = await openPage(browser);
    await typeProgram(page, text);
    await page.waitForFunction((n) => document.querySelectorAll('#ChecksL li').length === n, expected.length);
    assert.deepEqual(await shownChecks(page), expected);
    assert.equal(await summary(page), '1 of 4 points, 1 of 3 cases passed');

    await command(page, 'LoadButton');
    const machine = () => page.evaluate(() =>
      ['#MemorySG', '#RegistersSG'].map((id) => document.querySelector(id).textContent).join('|'));
    const before = await machine();
    // An edit that makes the wrong case pass runs the cases again.
    await page.click('#TextRE .ed-content');
    await page.keyboard.press('Control+End');
    await page.keyboard.insertText('; case more\n; expect M($004) = 12\n');
    await page.waitForFunction(() => document.querySelector('#ChecksSummaryL').textContent.includes('of 4 cases'));
    assert.equal(await summary(page), '2 of 5 points, 2 of 4 cases passed');
    assert.equal(await machine(), before);
    await closePage(page);
  });
});
