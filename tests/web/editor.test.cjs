// The page's editor itself: the text area over the drawn lines. Its undo
// takes typing and deleting back a run at a time and the page's own edits
// one each; in execution mode the text takes no edit while the cursor
// still moves; the drawn lines wrap as the text area's do; a text beyond a
// program text's limits is left plain and drawn again once back within.
'use strict';
const assert = require('node:assert/strict');
const { pageTests, typeProgram, editorText, command, nodeCore } = require('./page.cjs');

const { pageTest } = pageTests();

const press = async (page, key, times = 1) => {
  for (let i = 0; i < times; ++i) await page.keyboard.press(key);
};

pageTest('undo takes a run of typing or of deleting back at once, and redo brings it again', async (page) => {
  await typeProgram(page, 'HALT\n');
  await page.keyboard.type('LOAD M($005)');
  await press(page, 'Backspace', 3);
  assert.equal(await editorText(page), 'HALT\nLOAD M($0');
  await press(page, 'Control+Z');
  assert.equal(await editorText(page), 'HALT\nLOAD M($005)');
  await press(page, 'Control+Z');
  assert.equal(await editorText(page), 'HALT\n');
  await press(page, 'Control+Shift+Z');
  assert.equal(await editorText(page), 'HALT\nLOAD M($005)');
  await press(page, 'Control+Y');
  assert.equal(await editorText(page), 'HALT\nLOAD M($0');
  // A value written by the page is one step of its own.
  await page.keyboard.press('Enter');
  await page.keyboard.press('Alt+V');
  await page.fill('#ValueE', '-12');
  await page.keyboard.press('Enter');
  assert.equal(await editorText(page), 'HALT\nLOAD M($0\n; -12\n$800000000C');
  await press(page, 'Control+Z');
  assert.equal(await editorText(page), 'HALT\nLOAD M($0\n');
});

pageTest('in execution mode the text takes no edit, and the cursor moves on', async (page) => {
  await typeProgram(page, 'LOAD M($003)\nADD M($003)\nHALT\n$0000000001\n');
  await command(page, 'LoadButton');
  await command(page, 'StepButton');
  await page.click('#TextRE .ed-content');
  await press(page, 'Control+Home');
  await page.keyboard.type('x');
  await page.evaluate(() => {
    const data = new DataTransfer();
    data.setData('text/plain', 'pasted');
    document.querySelector('#TextRE .ed-content').dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true }));
  });
  await press(page, 'Control+Z');
  assert.equal(await page.inputValue('#TextRE .ed-content'), 'LOAD M($003)\nADD M($003)\nHALT\n$0000000001\n');
  await press(page, 'ArrowDown', 2);
  assert.equal(await page.textContent('#LineL'), 'Line 3, cell 001:L');
});

pageTest('the drawn lines wrap where the text area wraps, each gutter line beside its line', async (page) => {
  const long = `; ${'a long comment '.repeat(12)}${'x'.repeat(90)}`;
  await typeProgram(page, `LOAD M($002)\n${long}\nHALT\n${long}\n$0000000001\n`);
  const shown = await page.evaluate(() => {
    const area = document.querySelector('#TextRE .ed-content');
    const rows = [...document.querySelectorAll('#TextRE .ed-row')];
    const lineHeight = parseFloat(getComputedStyle(area).lineHeight);
    // The text area's own text, as tall as the drawn lines: its height
    // with no room beyond the text.
    area.style.height = '0px';
    const text = area.scrollHeight;
    area.style.height = '';
    return {
      text,
      drawn: rows.reduce((sum, row) => sum + row.getBoundingClientRect().height, 0),
      wrapped: rows.map((row) => Math.round(row.querySelector('.ed-line').getBoundingClientRect().height / lineHeight)),
      besides: rows.every((row) => row.querySelector('.ed-gutterLine').getBoundingClientRect().top
        === row.querySelector('.ed-line').getBoundingClientRect().top),
    };
  });
  assert.ok(shown.wrapped[1] >= 3, `the long line takes ${shown.wrapped[1]} rows`);
  assert.deepEqual(shown.wrapped, [1, shown.wrapped[1], 1, shown.wrapped[1], 1, 1]);
  assert.ok(Math.abs(shown.text - shown.drawn) < 1, `text ${shown.text}, drawn ${shown.drawn}`);
  assert.equal(shown.besides, true);
}, { viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true });

pageTest("a text beyond a program text's limits is shown plain, and drawn again once within them", async (page) => {
  const { lines } = (await nodeCore()).programLimits();
  await typeProgram(page, 'HALT\n');
  await page.evaluate((count) => {
    const data = new DataTransfer();
    data.setData('text/plain', 'HALT\n'.repeat(count));
    document.querySelector('#TextRE .ed-content').dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true }));
  }, lines);
  const drawn = () => page.evaluate(() => ({
    rows: document.querySelectorAll('#TextRE .ed-row').length,
    text: getComputedStyle(document.querySelector('#TextRE .ed-content')).color,
    editor: getComputedStyle(document.querySelector('#TextRE .ed-editor')).color,
  }));
  const beyond = await drawn();
  assert.equal(beyond.rows, 0);
  assert.equal(beyond.text, beyond.editor);
  await press(page, 'Control+Z');
  const within = await drawn();
  assert.equal(within.rows, 2);
  assert.equal(within.text, 'rgba(0, 0, 0, 0)');
});
