// The work kept and shared, in Chromium: a reload brings back the text, its
// breakpoints and the scheme; the editor's undo takes a kept text back and
// brings back a text that a sample or a link replaced; a link made by Copy
// link opens the same text on another page, unexecuted. What lies beyond
// the limits of a program text is refused before it is read whole: a link
// that inflates to a gigabyte, a link too long for a browser to open, a
// kept text too large for the editor (which stays kept); and one tab keeps
// its work at a time.
'use strict';
const assert = require('node:assert/strict');
const { after, before, describe, test } = require('node:test');
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const zlib = require('node:zlib');
const {
  launch, openPage, closePage, typeProgram, editorText, takeMessage, shownState, pageUrl, nodeCore,
} = require('./page.cjs');

const AddTwo = 'LOAD M($002)\nADD M($003)\nSTOR M($004)\nHALT\n$00 00 00 00 19\n$00 00 00 00 11\n';

let browser;
before(async () => { browser = await launch(); });
after(async () => { await browser.close(); });

const breakpoints = (page) => page.$$eval('#TextRE .ed-gutterLine',
  (lines) => lines.filter((l) => l.querySelector('.ed-breakpoint')).map((l) => Number(l.querySelector('.ed-lineNumber').textContent)));
const undo = (page) => page.keyboard.press('Control+Z');
const reload = async (page) => {
  await page.reload();
  await page.waitForSelector('body[data-ready="true"]');
};
const scheme = (page) => page.getAttribute('#Main_Form', 'class');
const kept = (page) => page.evaluate(() => localStorage.getItem('kestrin.work'));
const note = (page) => page.textContent('#NoteL');
// The bytes of the page's ArrayBuffers, the core's memory among them, as
// Chromium counts them.
async function backingBytes(page) {
  const cdp = await page.context().newCDPSession(page);
  const { backingStorageSize } = await cdp.send('Runtime.getHeapUsage');
  await cdp.detach();
  return backingStorageSize;
}

describe('the work kept', () => {
  test('comes back on a reload with its breakpoints and scheme, says so, and undo takes it away', async () => {
    const page = await openPage(browser);
    assert.equal(await page.textContent('#NoteL'), '');
    await typeProgram(page, AddTwo);
    await page.locator('#TextRE .ed-gutterLine').nth(2).click();
    await page.click('#InterfaceButton');
    await page.click('#InterfaceMenu #Hardcore');
    await reload(page);
    assert.equal(await editorText(page), AddTwo);
    assert.deepEqual(await breakpoints(page), [3]);
    assert.equal(await scheme(page), 'scheme-Hardcore');
    assert.match(await page.textContent('#NoteL'), /^Your text from the last visit is back/);
    // Nothing was loaded or run.
    assert.equal((await shownState(page)).memory[0], '00 00 00 00 00');
    await page.click('#TextRE .ed-content');
    await undo(page);
    assert.equal(await editorText(page), '');
    assert.equal(await page.textContent('#NoteL'), '', 'the note goes with the first edit');
    // Redo brings the text back with its breakpoints, and undo takes both.
    await page.keyboard.press('Control+Shift+Z');
    assert.equal(await editorText(page), AddTwo);
    assert.deepEqual(await breakpoints(page), [3]);
    await undo(page);
    assert.equal(await editorText(page), '');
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
    await page.click('#TextRE .ed-content');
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
      await page.click('#TextRE .ed-content');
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

describe('beyond the limits', () => {
  test('a link that inflates to a gigabyte is refused at the limit, its memory never taken', async () => {
    const chunk = Buffer.alloc(1 << 24, 'HALT\n');
    const deflate = zlib.createDeflateRaw({ level: 9 });
    const parts = [];
    deflate.on('data', (part) => parts.push(part));
    const ended = new Promise((resolve) => deflate.on('end', resolve));
    for (let i = 0; i < 64; ++i) if (!deflate.write(chunk)) await new Promise((resolve) => deflate.once('drain', resolve));
    deflate.end();
    await ended;
    const fragment = Buffer.concat(parts).toString('base64url');
    const context = await browser.newContext();
    const page = await context.newPage();
    await page.goto(`${pageUrl}#program=${fragment}`);
    const core = await nodeCore();
    assert.deepEqual(await takeMessage(page), { title: 'Error',
      text: `Cannot open the program of the link: ${core.fileSizeError(core.maxFileBytes(), true)}.` });
    assert.match(core.fileSizeError(core.maxFileBytes(), true), /^It is too large for a program text \(more than 4194307 bytes, at most 1048576 characters\)$/);
    await page.waitForSelector('body[data-ready="true"]');
    assert.equal(await editorText(page), '');
    const bytes = await backingBytes(page);
    assert.ok(bytes < 256 * 1024 * 1024, `${bytes} bytes`);
    await context.close();
  });

  test('Copy link shares a link up to the longest a browser opens, and says a longer one is too long', async () => {
    const Bound = 2 * 1024 * 1024;
    const page = await openPage(browser, { options: { permissions: ['clipboard-read', 'clipboard-write'] } });
    // Random letters in lines, cut where the link reaches the bound: the
    // link of the first n characters, as the note tells its length. They
    // are pasted, as typing millions of characters would take minutes.
    const found = await page.evaluate(async (bound) => {
      let seed = 7;
      const letters = Array.from({ length: 2900000 }, (_, i) => {
        if (i % 61 === 60) return '\n';
        seed ^= seed << 13;
        seed ^= seed >>> 17;
        seed ^= seed << 5;
        return String.fromCharCode(97 + (seed >>> 0) % 26);
      }).join('');
      const base = location.href.replace(/#.*$/, '').length + '#program='.length;
      const linkLength = async (n) => {
        const stream = new Blob([new TextEncoder().encode(letters.slice(0, n) + '\n')]).stream()
          .pipeThrough(new CompressionStream('deflate-raw'));
        return base + Math.ceil((await new Response(stream).arrayBuffer()).byteLength * 4 / 3);
      };
      let low = 1;
      let high = letters.length;
      if (await linkLength(high) <= bound) return null;
      while (high - low > 1) {
        const middle = Math.floor((low + high) / 2);
        if (await linkLength(middle) <= bound) low = middle;
        else high = middle;
      }
      window.cut = { under: letters.slice(0, low) + '\n', over: letters.slice(0, high) + '\n' };
      return true;
    }, Bound);
    assert.ok(found, 'the letters make a link beyond the bound');
    const paste = (which) => page.evaluate((name) => {
      const data = new DataTransfer();
      data.setData('text/plain', window.cut[name]);
      document.querySelector('#TextRE .ed-content').dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true }));
    }, which);
    await page.click('#TextRE .ed-content');
    await paste('under');
    await page.click('#LinkButton');
    await page.waitForFunction(() => /^The link to this program/.test(document.getElementById('NoteL').textContent));
    const [, shared] = (await note(page)).match(/^The link to this program \((\d+) characters\) is in the address bar and copied\.$/);
    assert.ok(Number(shared) <= Bound && Number(shared) > Bound - 8, shared);
    assert.equal(await page.evaluate(() => location.href.length), Number(shared));
    await page.evaluate(() => history.replaceState(null, '', location.href.replace(/#.*$/, '')));
    await page.click('#TextRE .ed-content');
    await page.keyboard.press('Control+A');
    await paste('over');
    await page.click('#LinkButton');
    await page.waitForFunction(() => /^The link to this program would be/.test(document.getElementById('NoteL').textContent));
    const [, long] = (await note(page)).match(/^The link to this program would be (\d+) characters, too long to share by link \(a browser opens at most 2097152\): save it to a file instead\.$/);
    assert.ok(Number(long) > Bound, long);
    assert.equal(await page.evaluate(() => location.hash), '', 'the address is left as it was');
    await closePage(page);
  });

  test('a kept text too large for a program text stays kept, untouched, until this tab is chosen', async () => {
    const Large = `${'x'.repeat(59)}\n`.repeat(80000);
    const stored = JSON.stringify({ text: Large, breakpoints: [], scheme: 'Simple' });
    const page = await openPage(browser, {
      beforeLoad: `if (!sessionStorage.getItem('kept')) {
        localStorage.setItem('kestrin.work', ${JSON.stringify(stored)});
        sessionStorage.setItem('kept', '1');
      }`,
    });
    const core = await nodeCore();
    const reason = core.textError(Large);
    assert.match(reason, /^It has too many lines for a program text \(80000 lines, at most 20000\)/);
    assert.equal(await note(page), `Your text from the last visit is not in the editor: ${reason.replace(/\.$/, '')}. `
      + "It stays kept as it was. This tab keeps nothing over it until you choose Keep this tab's work.");
    assert.equal(await editorText(page), '');
    await typeProgram(page, AddTwo);
    await page.waitForTimeout(600);
    assert.equal(await kept(page), stored);
    await page.click('#KeepButton');
    assert.equal(JSON.parse(await kept(page)).text, AddTwo);
    assert.equal(await page.isVisible('#KeepButton'), false);
    await closePage(page);
  });

  test("another tab's kept work is not written over without a word", async () => {
    const first = await openPage(browser);
    await typeProgram(first, AddTwo);
    await first.waitForTimeout(600);
    const second = await first.context().newPage();
    await second.goto(pageUrl);
    await second.waitForSelector('body[data-ready="true"]');
    assert.equal(await editorText(second), AddTwo);
    await typeProgram(second, 'HALT\n');
    await first.waitForFunction(() => !document.getElementById('KeepButton').hidden);
    assert.equal(await note(first), "Another tab changed the work kept in this browser. "
      + "This tab keeps nothing over it until you choose Keep this tab's work.");
    await typeProgram(first, 'JUMP M($000)\n');
    await first.waitForTimeout(600);
    assert.equal(JSON.parse(await kept(first)).text, 'HALT\n');
    // Chosen: this tab's work is kept, and now the other tab holds.
    await first.click('#KeepButton');
    assert.equal(JSON.parse(await kept(first)).text, 'JUMP M($000)\n');
    await second.waitForFunction(() => !document.getElementById('KeepButton').hidden);
    await second.close();
    await closePage(first);
  });
});
