// Addresses that follow their lines in the page: a word typed above the
// data marks the addresses that named the moved words, each with where its
// line now goes; the button and the key mend them all in one transaction,
// which one Ctrl+Z takes back; a scratch word grown over cannot be mended.
'use strict';
const assert = require('node:assert/strict');
const { pageTests, typeProgram, editorText, command } = require('./page.cjs');

const { pageTest } = pageTests();

const program = ['LOAD M($002)', 'ADD M($003)', 'STOR M($00F)', 'HALT', '$0000000007', '$0000000005'];
const inserted = [...program.slice(0, 4), '$0000000009', ...program.slice(4)];
const mended = ['LOAD M($003)', 'ADD M($004)', ...inserted.slice(2)];

const marks = (page) => page.$$eval('#TextRE .ed-staleAddress', (spans) =>
  spans.map((span) => ({ text: span.textContent, title: span.title })));
const buttonShown = (page) => page.$eval('#MendAddressesButton', (b) => !b.hidden && !b.disabled);

// Types a line below line n of the editor.
async function typeBelow(page, n, text) {
  await page.click('#TextRE .ed-content');
  await page.keyboard.press('Control+Home');
  for (let i = 1; i < n; ++i) await page.keyboard.press('ArrowDown');
  await page.keyboard.press('End');
  await page.keyboard.press('Enter');
  await page.keyboard.insertText(text);
}

pageTest('the button and the key mend the stale addresses, one Ctrl+Z undoes each', async (page) => {
  await typeProgram(page, program.join('\n'));
  await command(page, 'LoadButton');
  assert.deepEqual(await marks(page), []);
  assert.equal(await buttonShown(page), false);
  await typeBelow(page, 4, '$0000000009');
  assert.deepEqual(await marks(page), [
    { text: '$002', title: 'M($002) named line 6 ($0000000007), which now goes to $003' },
    { text: '$003', title: 'M($003) named line 7 ($0000000005), which now goes to $004' },
  ]);
  // No faulty mark: a stale address is no fault.
  assert.equal(await page.locator('#TextRE .ed-faulty').count(), 0);
  assert.equal(await buttonShown(page), true);

  await page.click('#MendAddressesButton');
  assert.equal(await editorText(page), mended.join('\n'));
  assert.deepEqual(await marks(page), []);
  assert.equal(await page.$eval('#MendAddressesButton', (b) => b.hidden), true);
  await page.keyboard.press('Control+Z');
  assert.equal(await editorText(page), inserted.join('\n'));
  assert.equal((await marks(page)).length, 2);

  await page.keyboard.press('Control+Shift+A');
  assert.equal(await editorText(page), mended.join('\n'));
  await page.keyboard.press('Control+Z');
  assert.equal(await editorText(page), inserted.join('\n'));

  // New gives the addresses a text of their own to follow: the empty one.
  await command(page, 'NewButton');
  await typeProgram(page, inserted.join('\n'));
  assert.deepEqual(await marks(page), []);
});

pageTest('a scratch word that an inserted word grows over is marked and left as it is', async (page) => {
  await typeProgram(page, ['LOAD M($002)', 'STOR M($003)', 'HALT', '$0000000007'].join('\n'));
  await command(page, 'LoadButton');
  await typeBelow(page, 3, '$0000000001');
  const shown = await marks(page);
  assert.equal(shown.length, 2);
  assert.match(shown[1].title, /the mend cannot move the scratch word for you$/);
  assert.equal(await buttonShown(page), false);
  const before = await editorText(page);
  await page.keyboard.press('Control+Shift+A');
  assert.equal(await editorText(page), before);
});
