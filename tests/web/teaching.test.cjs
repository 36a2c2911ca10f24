// What the editor teaches as it is used, in Chromium: the program text in
// colours, per token kind as the core reads each line, readable on every
// scheme and switched off to the scheme's own colours; the faulty lines
// marked with the core's reasons once typing pauses, and unmarked once
// mended; the addresses that are almost surely slips marked in the gutter
// with the core's reasons, beside Check; an empty editor that names the
// first things to do; and the instructions at hand, from the core's table,
// put into the text from their list and offered as a form is typed.
'use strict';
const assert = require('node:assert/strict');
const { describe } = require('node:test');
const { typeProgram, editorText, nodeCore, pageTests, command, shownState, takeMessage, clickLine } = require('./page.cjs');

const { pageTest } = pageTests();

// A line of every kind, and a faulty one.
const EveryKind = '; the sum\n; expect AC = 5\nLOAD M($005)\nJUMP+ M($010,0:19)\n$800000000C\nFOO\n';
const Kinds = ['name', 'address', 'half', 'sign', 'data', 'comment', 'expectation'];
const FaultRed = 'rgb(255, 64, 64)';  // the faulty line's underline

// WCAG's contrast of two CSS colours "rgb(r, g, b)".
function contrast(a, b) {
  const luminance = (css) => {
    const [r, g, bl] = css.match(/\d+/g).slice(0, 3).map((c) => {
      const v = Number(c) / 255;
      return v <= 0.04045 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * bl;
  };
  const [x, y] = [luminance(a), luminance(b)].sort((p, q) => q - p);
  return (x + 0.05) / (y + 0.05);
}

// The editor's background and text colours, the text and colour of each
// token kind drawn (the first of each), and the faulty line's colour.
const drawn = (page) => page.evaluate((kinds) => {
  const style = (element) => getComputedStyle(element).color;
  const editor = document.querySelector('#TextRE .ed-editor');
  const tokens = {};
  for (const kind of kinds) {
    const token = document.querySelector(`#TextRE .ed-token-${kind}`);
    tokens[kind] = token && { text: token.textContent, colour: style(token) };
  }
  const faulty = document.querySelector('#TextRE .ed-faulty');
  return {
    background: getComputedStyle(editor).backgroundColor, text: style(editor), tokens,
    faulty: faulty && { text: faulty.textContent, colour: style(faulty), reason: faulty.title },
  };
}, Kinds);

const chooseScheme = async (page, name) => {
  await page.click('#InterfaceButton');
  await page.click(`#InterfaceMenu #${name}`);
};
const faultyLines = (page) => page.evaluate(() =>
  [...document.querySelectorAll('#TextRE .ed-faulty')].map((line) => [line.textContent, line.title]));

describe('the colours of the text', () => {
  pageTest('give each token kind its own readable colour on every scheme, and none the fault red', async (page) => {
    await typeProgram(page, EveryKind);
    await page.locator('#TextRE .ed-faulty').first().waitFor();
    for (const scheme of ['Classic', 'Simple', 'Hardcore']) {
      await chooseScheme(page, scheme);
      const { background, text, tokens, faulty } = await drawn(page);
      assert.deepEqual(Object.fromEntries(Kinds.map((kind) => [kind, tokens[kind].text])), {
        name: 'LOAD', address: '$005', half: '0:19', sign: '8', data: '$',
        comment: '; the sum', expectation: '; expect AC = 5',
      }, scheme);
      const colours = [...Kinds.map((kind) => tokens[kind].colour), faulty.colour];
      assert.equal(new Set([...colours, text, FaultRed]).size, colours.length + 2, `${scheme}: ${colours}`);
      for (const [i, colour] of colours.entries())
        assert.ok(contrast(colour, background) >= 4.5, `${scheme}: ${[...Kinds, 'faulty'][i]} ${colour} on ${background}`);
    }
  });

  pageTest("switched off give the scheme's own colours exactly, and come back", async (page) => {
    await typeProgram(page, EveryKind);
    await page.locator('#TextRE .ed-faulty').first().waitFor();
    for (const scheme of ['Simple', 'Hardcore', 'Classic']) {
      await chooseScheme(page, scheme);
      await page.click('#InterfaceButton');
      await page.click('#InterfaceMenu #SyntaxColors');
      assert.equal(await page.getAttribute('#SyntaxColors', 'aria-checked'), 'false');
      const { text, tokens, faulty } = await drawn(page);
      for (const kind of Kinds) assert.equal(tokens[kind].colour, text, `${scheme}: ${kind}`);
      assert.equal(faulty.colour, text);
      await page.click('#InterfaceButton');
      await page.click('#InterfaceMenu #SyntaxColors');
      assert.notEqual((await drawn(page)).tokens.name.colour, text);
    }
  });

  pageTest('follow the text as it is typed, a line at a time', async (page) => {
    await typeProgram(page, 'LOAD M($005)');
    await page.keyboard.press('Home');
    await page.keyboard.type('; ');
    const { tokens } = await drawn(page);
    assert.equal(tokens.comment.text, '; LOAD M($005)');
    assert.equal(tokens.name, null);
  });
});

describe('the faulty lines', () => {
  pageTest('are marked with their reasons once typing pauses, no box opened, and unmarked once mended', async (page) => {
    const text = 'LOAD M($005)\nLOD M($005)\n$12\nHALT\n';
    await typeProgram(page, text);
    await page.waitForFunction(() => document.querySelectorAll('#TextRE .ed-faulty').length === 2);
    const core = await nodeCore();
    assert.deepEqual(await faultyLines(page),
      core.textFaults(text).map(({ line, reason }) => [text.split('\n')[line - 1], reason]));
    assert.equal(await page.evaluate(() => document.querySelector('#MessageBox').open), false);
    assert.equal(await page.isVisible('#FaultsGB'), true);

    // Line 2 mended: its mark goes as it is edited, and stays gone.
    await clickLine(page, 1);
    await page.keyboard.press('Home');
    await page.keyboard.press('Shift+End');
    await page.keyboard.insertText('ADD M($005)');
    assert.deepEqual((await faultyLines(page)).map(([line]) => line), ['$12']);
    await page.waitForTimeout(1200);
    assert.deepEqual((await faultyLines(page)).map(([line]) => line), ['$12']);
    await clickLine(page, 2);
    await page.keyboard.press('End');
    await page.keyboard.insertText('34567890');
    await page.waitForFunction(() => document.querySelectorAll('#TextRE .ed-faulty').length === 0);
    assert.equal(await page.isVisible('#FaultsGB'), false);
  });
});

describe('the address warnings', () => {
  const marks = (page) => page.evaluate(() => ({
    gutter: [...document.querySelectorAll('#TextRE .ed-warningMark')].map((mark) => [
      Number(mark.closest('.ed-gutterLine').querySelector('.ed-lineNumber').textContent), mark.title,
      getComputedStyle(mark).backgroundColor]),
    lines: [...document.querySelectorAll('#TextRE .ed-addressWarning')].map((line) => [line.textContent, line.title]),
  }));

  pageTest('are marked in the gutter with their reasons once typing pauses, beside Check, and go once mended', async (page) => {
    const text = 'LOAD M($002)\nADD M($00F)\nSTOR M($003)\nHALT\n$0000000005\n';
    await typeProgram(page, text);
    await page.locator('#TextRE .ed-warningMark').first().waitFor();
    const core = await nodeCore();
    const [warning] = core.textWarnings(text);
    assert.equal(warning.line, 2);
    assert.match(warning.reason, /^reads M\(\$00F\), a word no line places/);
    assert.deepEqual(await marks(page), {
      gutter: [[2, warning.reason, 'rgb(240, 170, 0)']], lines: [['ADD M($00F)', warning.reason]],
    });
    // The list under the editor names it; choosing it takes the cursor there.
    assert.deepEqual(await page.$$eval('#WarningsL button', (buttons) => buttons.map((b) => b.textContent)),
      [`Line 2: ${warning.reason}`]);
    assert.equal(await page.isVisible('#FaultsGB'), false);
    await page.click('#WarningsL button');
    // The line under the editor tells it for the cursor's line.
    assert.match(await page.textContent('#LineL'), /^Line 2, .*address warning: reads M\(\$00F\)/);
    // Check's report is as it was, and the mark stays beside it.
    assert.equal((await command(page, 'CheckButton', { message: true })).text, 'The text of program is correct');
    assert.equal((await marks(page)).gutter.length, 1);

    // The line mended: its mark goes as it is edited, and stays gone.
    await clickLine(page, 1);
    await page.keyboard.press('End');
    await page.keyboard.press('ArrowLeft');
    await page.keyboard.press('Backspace');
    await page.keyboard.insertText('2');
    assert.equal(await editorText(page), text.replace('$00F', '$002'));
    assert.deepEqual(await marks(page), { gutter: [], lines: [] });
    await page.waitForTimeout(1200);
    assert.deepEqual(await marks(page), { gutter: [], lines: [] });
    assert.equal(await page.isVisible('#WarningsGB'), false);
  });
});

describe('an empty editor', () => {
  pageTest('names the first three things to do, with the commands to use, until a line is typed', async (page) => {
    const steps = await page.getAttribute('#TextRE .ed-content', 'placeholder');
    const shown = () => page.$eval('#TextRE .ed-content', (area) => area.matches(':placeholder-shown'));
    assert.equal(await shown(), true);
    assert.match(steps, /1\. Open a sample: "Open text of program" \(Ctrl\+O\), then Samples/);
    assert.match(steps, /2\. Type a line, such as LOAD M\(\$005\)/);
    assert.match(steps, /3\. Check the text: "Check text of program" \(F7/);
    await page.click('#TextRE .ed-content');
    await page.keyboard.type('H');
    assert.equal(await shown(), false);
    await page.keyboard.press('Backspace');
    assert.equal(await shown(), true);
  });
});

describe('the instructions at hand', () => {
  const rows = (page) => page.evaluate(() =>
    [...document.querySelectorAll('#InstructionsL button')].map((button) => button.textContent));

  pageTest("list the core's table, are searched, and put the form chosen at the cursor, its address selected", async (page) => {
    const core = await nodeCore();
    const table = core.instructions();
    assert.equal(table.length, 22);
    await typeProgram(page, 'HALT\n');
    await page.click('#InstructionsButton');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'InstructionSearch');
    assert.deepEqual(await rows(page), table.map((row) =>
      `${row.written} ${row.opcode} ${row.does} ${row.transfer} For example ${row.example}`));

    await page.fill('#InstructionSearch', 'jump+');
    assert.deepEqual((await rows(page)).map((row) => row.split(' $')[0]), ['JUMP+ M(X,0:19)', 'JUMP+ M(X,20:39)']);
    await page.fill('#InstructionSearch', 'no such words');
    assert.deepEqual(await rows(page), []);
    assert.equal(await page.isVisible('#InstructionsNoneL'), true);

    // On the empty last line at the cursor; the address typed over.
    await page.fill('#InstructionSearch', 'MQ ← M');
    await page.click('#InstructionsL button >> nth=0');
    assert.equal(await page.evaluate(() => document.querySelector('#InstructionsD').open), false);
    await page.keyboard.type('$00A');
    // On a line with text, on a new line after it; a form without address
    // leaves the cursor after it.
    await page.keyboard.press('Alt+I');
    await page.fill('#InstructionSearch', 'AC ← MQ');
    await page.keyboard.press('Tab');
    await page.keyboard.press('Enter');
    await page.keyboard.type(' ');
    assert.equal(await editorText(page), 'HALT\nLOAD MQ,M($00A)\nLOAD MQ ');
  });

  pageTest('insert nothing in execution mode', async (page) => {
    await typeProgram(page, 'LSH\nHALT\n');
    await page.click('#LoadButton');
    await page.click('#StepButton');
    await page.keyboard.press('Alt+I');
    await page.click('#InstructionsL button >> nth=0');
    assert.equal(await editorText(page), 'LSH\nHALT\n');
  });
});

describe('the completion of an instruction', () => {
  const offered = (page) => page.evaluate(() => {
    const list = document.querySelector('#CompletionL');
    if (!list || list.hidden) return null;
    const content = document.querySelector('#TextRE .ed-content');
    return {
      forms: [...list.querySelectorAll('[role="option"]')].map((option) => option.textContent),
      chosen: list.querySelector('[aria-selected="true"]').textContent,
      active: document.getElementById(content.getAttribute('aria-activedescendant'))?.textContent,
    };
  });

  pageTest("offers the forms that fit what is typed, each with its effect from the core's table", async (page) => {
    const table = (await nodeCore()).instructions();
    const entry = (row) => `${row.written} ${row.transfer} ${row.does}`;
    await page.click('#TextRE .ed-content');
    await page.keyboard.type('  lo');
    const loads = table.filter((row) => row.written.startsWith('LOAD'));
    assert.equal(loads.length, 6);
    assert.deepEqual(await offered(page), { forms: loads.map(entry), chosen: entry(loads[0]), active: entry(loads[0]) });
    // Spaces and case aside; the list follows each key, and Backspace.
    await page.keyboard.type('ad -');
    assert.deepEqual((await offered(page)).forms.map((form) => form.split(' ').slice(0, 2).join(' ')),
      ['LOAD -M(X)', 'LOAD -|M(X)|']);
    await page.keyboard.press('Backspace');
    assert.equal((await offered(page)).forms.length, 6);
    await page.keyboard.type('-|');
    await page.keyboard.press('Enter');
    assert.equal(await offered(page), null);
    await page.keyboard.type('$00A');
    assert.equal(await editorText(page), '  LOAD -|M($00A)|');

    // Down and Tab take the second; a form without address leaves the
    // cursor after it.
    await page.keyboard.press('End');
    await page.keyboard.press('Enter');
    await page.keyboard.type('JUMP+');
    await page.keyboard.press('ArrowDown');
    assert.match((await offered(page)).active, /^JUMP\+ M\(X,20:39\) /);
    await page.keyboard.press('Tab');
    await page.keyboard.type('$004');
    await page.keyboard.press('End');
    await page.keyboard.press('Enter');
    await page.keyboard.type('Ls');
    assert.deepEqual((await offered(page)).forms.map((form) => form.split(' ')[0]), ['LSH']);
    // The one form that fits, typed whole: nothing to offer.
    await page.keyboard.type('h');
    assert.equal(await offered(page), null);
    await page.keyboard.press('Enter');
    await page.keyboard.type('LOAD MQ');
    // A form typed whole comes first, and Enter starts the next line.
    assert.deepEqual((await offered(page)).forms.map((form) => form.split(' ').slice(0, 2).join(' ')),
      ['LOAD MQ', 'LOAD MQ,M(X)']);
    await page.keyboard.press('Enter');
    await page.keyboard.type('HALT');
    assert.equal(await editorText(page), '  LOAD -|M($00A)|\nJUMP+ M($004,20:39)\nLsh\nLOAD MQ\nHALT');
  });

  pageTest('closes on Escape, on a click, beyond the forms and off the start of a line; opens not in execution mode', async (page) => {
    await typeProgram(page, 'HALT\n');
    await page.keyboard.type('ST');
    assert.equal((await offered(page)).forms.length, 3);
    await page.keyboard.press('Escape');
    assert.equal(await offered(page), null);
    await page.keyboard.type('O');
    assert.equal((await offered(page)).forms.length, 3);
    // Chosen with the mouse: the form pressed.
    await page.click('#CompletionO1');
    assert.equal(await page.evaluate(() => document.activeElement.closest('#TextRE') !== null), true);
    await page.keyboard.type('$002');
    assert.equal(await editorText(page), 'HALT\nSTOR M($002,28:39)');
    for (const typed of ['\nLOAD M($0', '\n; LO', '\n$LO', '\nX']) {
      await page.keyboard.type(typed);
      assert.equal(await offered(page), null, typed);
    }
    await page.keyboard.type('\nADD');
    assert.notEqual(await offered(page), null);
    await page.keyboard.press('ArrowLeft');
    assert.equal(await offered(page), null);

    await typeProgram(page, 'LSH\nHALT\n');
    await page.click('#LoadButton');
    await page.click('#StepButton');
    await page.click('#TextRE .ed-content');
    await page.keyboard.type('LO');
    assert.equal(await offered(page), null);
  });
});

describe('a data word entered by its value', () => {
  const enter = async (page, typed) => {
    await page.click('#ValueButton');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'ValueE');
    await page.fill('#ValueE', typed);
    await page.keyboard.press('Enter');
    // Back in the editor at once, for the next key.
    assert.ok(await page.evaluate(() => document.activeElement.matches('#TextRE .ed-content')));
  };

  pageTest("is written by the core as a data line under its value, in place of a data or empty line", async (page) => {
    const core = await nodeCore();
    await typeProgram(page, 'LOAD M($003)\nHALT\n$0000000001');
    await enter(page, '-12');
    assert.equal(await page.evaluate(() => document.querySelector('#ValueD').open), false);
    assert.equal(await editorText(page), 'LOAD M($003)\nHALT\n; -12\n$800000000C');
    // On an instruction line, after it; a fraction, and instructions.
    await clickLine(page, 0);
    await enter(page, '\u22120.375');
    await page.keyboard.press('End');
    await page.keyboard.press('Enter');
    await page.click('#ValueButton');
    await page.fill('#ValueE', 'load m($005) | add m($006)');
    await page.click('#ValueDOK');
    const { comment, data } = core.valueLines('load m($005) | add m($006)');
    assert.equal(await editorText(page),
      `LOAD M($003)\n; -0.375\n$B000000000\n${comment}\n${data}\nHALT\n; -12\n$800000000C`);

    // Refused: the core's reason in the dialog, what was typed kept.
    await page.click('#ValueButton');
    await page.fill('#ValueE', '1.5');
    await page.keyboard.press('Enter');
    assert.equal(await page.textContent('#ValueErrorL'), core.valueLines('1.5').error);
    assert.equal(await page.getAttribute('#ValueE', 'aria-invalid'), 'true');
    assert.equal(await page.inputValue('#ValueE'), '1.5');
    await page.click('#ValueDCancel');
    assert.equal(await editorText(page),
      `LOAD M($003)\n; -0.375\n$B000000000\n${comment}\n${data}\nHALT\n; -12\n$800000000C`);
  });
});

describe('the chosen cell', () => {
  pageTest("reads in the chosen cell as its decimal, fraction, instructions and bits", async (page) => {
    await typeProgram(page, 'HALT\n; -0.375\n$B000000000\n');
    await page.click('#LoadButton');
    await page.click('#MemorySG tbody tr >> nth=1 >> td >> nth=0');
    assert.equal(await page.textContent('#ReadingL'), 'Word $001\nHex: B0 00 00 00 00\nDecimal: -206158430208\n' +
      'Fraction: -0.375\nInstructions: opcode $B0 address $000 | opcode $00 address $000\n' +
      'Bits (sign, left opcode and address, right opcode and address): 1 0110000 000000000000 | 00000000 000000000000\n' +
      'Placed by line 3');
  });
});

describe('the memory as numbers or as instructions', () => {
  const Sample = '08_array_sum.txt';
  const word = (page, address) => page.textContent(`#MemorySG tbody tr >> nth=${address % 256} >> td >> nth=${Math.floor(address / 256)}`);
  // The core's reading of a word in the session after the same commands.
  const readingOf = (s, address, label) => s.reading(address, false).split('\n\r')
    .find((line) => line.startsWith(`${label}: `)).slice(label.length + 2);

  pageTest('shows each word in decimal or as its instructions, a word a run rewrote as its new ones, the choice kept', async (page) => {
    await command(page, 'OpenButton');
    await page.click(`#SamplesList [role="option"]:text-is("${Sample}")`);
    await page.waitForFunction(() => !document.querySelector('#FileOD').open);
    const text = await editorText(page);
    await page.selectOption('#WordFormCB', 'instructions');
    await command(page, 'LoadButton');
    const core = await nodeCore();
    const s = new core.Session(() => text);
    s.load(text);
    assert.equal(await word(page, 0), 'LOAD M($00A) | ADD M($006)');
    assert.equal(await word(page, 3), readingOf(s, 3, 'Instructions'));
    // Seven steps: STOR M($000,8:19) has moved the LOAD on to the next element.
    for (let i = 0; i < 7; ++i) {
      await command(page, 'StepButton');
      s.step();
    }
    assert.equal(await word(page, 0), 'LOAD M($00B) | ADD M($006)');
    assert.equal(await word(page, 0), readingOf(s, 0, 'Instructions'));
    // The registers stay in hexadecimal, as in the window.
    assert.equal((await shownState(page)).ac, s.view().machine.ac);
    assert.equal((await command(page, 'RunButton', { message: true })).text, 'Program was successfully executed');
    assert.equal(await word(page, 0), 'LOAD M($00F) | ADD M($006)');
    s.run([]);
    await page.selectOption('#WordFormCB', 'decimal');
    assert.equal(await word(page, 6), '350');
    assert.equal(await word(page, 0xB), '-5');
    assert.equal(await word(page, 0), readingOf(s, 0, 'Decimal'));
    await command(page, 'UndoButton');
    s.undo();
    assert.equal(await word(page, 8), readingOf(s, 8, 'Decimal'));
    // Kept with the work: the next visit shows decimal at once.
    await page.evaluate(() => dispatchEvent(new Event('pagehide')));
    await page.reload();
    await page.waitForSelector('body[data-ready="true"]');
    assert.equal(await page.inputValue('#WordFormCB'), 'decimal');
    await command(page, 'LoadButton');
    assert.equal(await word(page, 0xA), '17');
    await page.selectOption('#WordFormCB', 'hex');
    assert.equal(await word(page, 0xA), '00 00 00 00 11');
    s.delete();
  });
});
