// The work kept and shared, in Chromium: a reload brings back the text, its
// breakpoints and the scheme; the editor's undo takes a kept text back and
// brings back a text that a sample or a link replaced; a link made by Copy
// link opens the same text on another page, unexecuted.
'use strict';
const assert = require('node:assert/strict');
const { after, before, describe, test } = require('node:test');
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const {
  launch, openPage, closePage, typeProgram, editorText, takeMessage, shownState, pageUrl,
} = require('./page.cjs');

const AddTwo = 'LOAD M($002)\nADD M($003)\nSTOR M($004)\nHALT\n$00 00 00 00 19\n$00 00 00 00 11\n';

let browser;
before(async () => { browser = await launch(); });
after(async () => { await browser.close(); });

const breakpoints = (page) => page.$$eval('#TextRE .cm-gutterLine',
  (lines) => lines.filter((l) => l.querySelector('.cm-breakpoint')).map((l) => Number(l.querySelector('.cm-lineNumber').textContent)));
const undo = (page) => page.keyboard.press('Control+Z');
const reload = async (page) => {
  await page.reload();
  await page.waitForSelector('body[data-ready="true"]');
};
const scheme = (page) => page.getAttribute('#Main_Form', 'class');

describe('the work kept', () => {
  test('comes back on a reload with its breakpoints and scheme, says so, and undo takes it away', async () => {
    const page = await openPage(browser);
    assert.equal(await page.textContent('#NoteL'), '');
    await typeProgram(page, AddTwo);
    await page.locator('#TextRE .cm-gutterLine').nth(2).click();
    await page.click('#InterfaceButton');
    await page.click('#InterfaceMenu #Hardcore');
    await reload(page);
    assert.equal(await editorText(page), AddTwo);
    assert.deepEqual(await breakpoints(page), [3]);
    assert.equal(await scheme(page), 'scheme-Hardcore');
    assert.match(await page.textContent('#NoteL'), /^Your text from the last visit is back/);
    // Nothing was loaded or run.
    assert.equal((await shownState(page)).memory[0], '00 00 00 00 00');
    await page.click('#TextRE .cm-content');
    await undo(page);
    assert.equal(await editorText(page), '');
    assert.equal(await page.textContent('#NoteL'), '', 'the note goes with the first edit');
    // An empty editor is kept too: the next visit starts empty.
    await page.waitForTimeout(600);
    await reload(page);
    assert.equal(await editorText(page), '');
    assert.equal(await page.textContent('#NoteL'), '');
    await closePage(page);
  });

  test('that the browser refuses is said once, and the page works on', async () => {
    const page = await openPage(browser, { beforeLoad: () => {
      Storage.prototype.setItem = () => { throw new Error('QuotaExceededError'); };
    } });
    await typeProgram(page, AddTwo);
    await page.waitForFunction(() => document.getElementById('NoteL').textContent !== '');
    assert.equal(await page.textContent('#NoteL'), 'This browser keeps nothing of your work: save it to a file.');
    await page.click('#LoadButton');
    assert.equal((await shownState(page)).memory[2], '00 00 00 00 19');
    await closePage(page);
  });

  test('is never lost to a sample: undo brings it back', async () => {
    const page = await openPage(browser);
    await typeProgram(page, AddTwo);
    await reload(page);
    await page.click('#OpenButton');
    await page.click('#SamplesList [role="option"]:nth-child(2)');
    assert.notEqual(await editorText(page), AddTwo);
    await page.click('#TextRE .cm-content');
    await undo(page);
    assert.equal(await editorText(page), AddTwo);
    await closePage(page);
  });
});

describe('a shared link', () => {
  // A program of 200 lines, as students write them: instructions with short
  // comments and data words.
  const Long = Array.from({ length: 200 }, (_, i) => {
    if (i % 10 === 0) return `; part ${i / 10 + 1}: add the next number`;
    if (i >= 160) return `$00 00 00 00 ${(i - 160).toString(16).toUpperCase().padStart(2, '0')}`;
    return [`LOAD M($${(0x100 + i).toString(16).toUpperCase()})`, 'ADD M($3FF)', `STOR M($${(0x200 + i).toString(16).toUpperCase()})`][i % 3];
  }).join('\n') + '\n';

  async function share(text) {
    const page = await openPage(browser, { options: { permissions: ['clipboard-read', 'clipboard-write'] } });
    await typeProgram(page, text);
    await page.click('#LinkButton');
    await page.waitForFunction(() => location.hash.startsWith('#program='));
    const link = await page.evaluate(() => location.href);
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), link);
    assert.match(await page.textContent('#NoteL'), /^The link to this program \(\d+ characters\) is in the address bar and copied\.$/);
    await closePage(page);
    return link;
  }

  test('opens the same text, runs nothing, and undo brings back the text kept before', async () => {
    const sample = fs.readFileSync(path.join(process.env.KESTRIN_SAMPLES_DIR, '11_fibonacci.txt'), 'utf8')
      .replace(/\r\n/g, '\n');
    for (const text of [Long, sample, 'HALT\n\n']) {
      const link = await share(text);
      assert.ok(link.startsWith(`${pageUrl}#program=`));
      if (text === Long) assert.ok(link.length - pageUrl.length < 2000, `${link.length - pageUrl.length} characters`);
      const page = await openPage(browser, { beforeLoad: () => {
        if (!sessionStorage.getItem('kept')) {
          localStorage.setItem('kestrin.work', JSON.stringify({ text: 'JUMP M($000)', breakpoints: [1], scheme: 'Simple' }));
          sessionStorage.setItem('kept', '1');
        }
      }, url: link });
      // The same lines, as Open gives a file's (a last line break ends the
      // last line): the editor shows only the lines in view, so the text is
      // compared by the link it makes.
      if (text.split('\n').length < 10) assert.equal(await editorText(page), text);
      assert.match(await page.textContent('#NoteL'), /undo \(Ctrl\+Z\) brings back your text/);
      assert.deepEqual(await page.evaluate(() => location.hash), '');
      const state = await shownState(page);
      assert.deepEqual([state.cell, state.memory[0]], ['000:L', '00 00 00 00 00']);
      await page.click('#LinkButton');
      await page.waitForFunction(() => location.hash.startsWith('#program='));
      assert.equal(await page.evaluate(() => location.href), link);
      await page.click('#TextRE .cm-content');
      await undo(page);
      assert.equal(await editorText(page), 'JUMP M($000)');
      await closePage(page);
    }
  });

  test('pasted into the address of the open page opens there, outside execution', async () => {
    const link = await share(AddTwo);
    const page = await openPage(browser);
    await typeProgram(page, 'HALT\n');
    await page.click('#StepButton');
    const fragment = link.slice(link.indexOf('#'));
    await page.evaluate((hash) => { location.hash = hash; }, fragment);
    await page.waitForFunction(() => document.getElementById('NoteL').textContent !== '');
    assert.equal(await page.textContent('#NoteL'), 'Leave execution (Reload program), then open the link again.');
    assert.equal(await editorText(page), 'HALT\n');
    await page.click('#ResetButton');
    await page.evaluate(() => { location.hash = ''; });
    await page.evaluate((hash) => { location.hash = hash; }, fragment);
    await page.waitForFunction(() => location.hash === '');
    assert.equal(await editorText(page), AddTwo.replace(/\n$/, ''));
    await closePage(page);
  });

  test('works from a static web server as from a file', async () => {
    const server = http.createServer((request, response) => {
      response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
      response.end(fs.readFileSync(process.env.KESTRIN_PAGE));
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    try {
      const url = `http://127.0.0.1:${server.address().port}/kestrin.html`;
      const first = await openPage(browser, { url, options: { permissions: ['clipboard-read', 'clipboard-write'] } });
      await typeProgram(first, AddTwo);
      await first.click('#LinkButton');
      await first.waitForFunction(() => location.hash.startsWith('#program='));
      const link = await first.evaluate(() => location.href);
      assert.ok(link.startsWith(`${url}#program=`));
      await closePage(first);
      const second = await openPage(browser, { url: link });
      assert.equal(await editorText(second), AddTwo.replace(/\n$/, ''));
      await closePage(second);
    } finally {
      server.close();
    }
  });

  test('that is damaged gives an error box and leaves the editor as it was', async () => {
    const context = await browser.newContext();
    const page = await context.newPage();
    await page.goto(`${pageUrl}#program=AAAA`);
    assert.equal((await takeMessage(page)).text, 'Cannot open the program of the link: the link is incomplete or damaged.');
    await page.waitForSelector('body[data-ready="true"]');
    assert.equal(await editorText(page), '');
    await context.close();
  });
});
