// Program files in the page: Open of a sample and of a chosen file with the
// desktop's decoding, Save through the browser's file-saving dialog and as a
// download with exactly the desktop's bytes, and the question before
// leaving a page with unsaved changes. A file beyond the limits of a
// program text is refused by its size, unread. Nothing is ever asked of a
// network.
'use strict';
const assert = require('node:assert/strict');
const { after, before, describe, test } = require('node:test');
const fs = require('node:fs');
const path = require('node:path');
const os = require('node:os');
const { launch, openPage, closePage, typeProgram, editorText, takeMessage, command, pageUrl, nodeCore } =
  require('./page.cjs');

const samplesDir = process.env.KESTRIN_SAMPLES_DIR;
// The bytes the desktop writes for a text: every line followed by CR LF.
const savedBytes = (lines) => Buffer.from(lines.map((line) => line + '\r\n').join(''), 'utf8');
const sampleLines = (name) => fs.readFileSync(path.join(samplesDir, name), 'utf8').split(/\r\n|\r|\n/).slice(0, -1);

// A stand-in for the browser's file-saving dialog that keeps what is written;
// chooses the suggested name, or cancels when window.cancelSave is set.
function fakeSavePicker() {
  window.savedFiles = [];
  window.showSaveFilePicker = async (options) => {
    if (window.cancelSave) throw new DOMException('The user aborted a request.', 'AbortError');
    const file = { name: options.suggestedName, types: options.types, bytes: [] };
    window.savedFiles.push(file);
    return {
      name: file.name,
      createWritable: async () => ({
        write: async (data) => { file.bytes = file.bytes.concat(Array.from(new Uint8Array(data))); },
        close: async () => { file.closed = true; },
      }),
    };
  };
}
const noSavePicker = () => { window.showSaveFilePicker = undefined; };

let browser;
before(async () => { browser = await launch(); });
after(async () => { await browser.close(); });

async function openSample(page, name) {
  await command(page, 'OpenButton');
  await page.locator('#FileOD[open]').waitFor();
  assert.equal(await page.textContent('#FileODTitle'), 'Open IAS-program');
  await page.click(`#SamplesList [role="option"]:text-is("${name}")`);
  await page.waitForFunction(() => !document.querySelector('#FileOD').open);
}

async function saveWithPicker(page) {
  const before = await page.evaluate(() => window.savedFiles.length);
  await command(page, 'SaveButton');
  await page.waitForFunction((n) => window.savedFiles.length > n && window.savedFiles.at(-1).closed, before);
  return page.evaluate(() => window.savedFiles.at(-1));
}

// Opens bytes as a chosen file, as a user would pick it in the dialog.
async function openBytes(page, bytes) {
  await command(page, 'OpenButton');
  const chooser = page.waitForEvent('filechooser');
  await page.click('#ChooseFile');
  await (await chooser).setFiles({ name: 'chosen.txt', mimeType: 'text/plain', buffer: bytes });
  await page.waitForFunction(() => !document.querySelector('#FileOD').open);
}


describe('Open', () => {
  test('offers every sample, and a sample saved again gives its lines with CR LF', async () => {
    const page = await openPage(browser, { beforeLoad: fakeSavePicker });
    await command(page, 'OpenButton');
    const offered = await page.$$eval('#SamplesList [role="option"]', (options) => options.map((o) => o.textContent));
    assert.deepEqual(offered, fs.readdirSync(samplesDir).filter((n) => n.endsWith('.txt')).sort());
    await page.click('#FileODCancel');

    await openSample(page, '04_multiply.txt');
    const saved = await saveWithPicker(page);
    assert.equal(saved.name, '04_multiply.txt');
    assert.deepEqual(saved.types, [{ description: 'Text File (*.txt)', accept: { 'text/plain': ['.txt'] } }]);
    assert.deepEqual(Buffer.from(saved.bytes), savedBytes(sampleLines('04_multiply.txt')));
    await closePage(page);
  });

  test('reads a chosen file as UTF-8, else as Latin-1, with any line ends', async () => {
    const page = await openPage(browser);
    const cases = [
      { bytes: Buffer.from('LOAD M($001)\r\nHALT\r\n'), lines: ['LOAD M($001)', 'HALT'] },
      { bytes: Buffer.from('; caf\u00e9\nHALT'), lines: ['; caf\u00e9', 'HALT'] },
      { bytes: Buffer.from([0x3b, 0x20, 0xe9, 0x0d, 0x48, 0x41, 0x4c, 0x54, 0x0d]), lines: ['; \u00e9', 'HALT'] },
      { bytes: Buffer.from('HALT\n\n'), lines: ['HALT', ''] },
    ];
    for (const { bytes, lines } of cases) {
      await command(page, 'OpenButton');
      const chooser = page.waitForEvent('filechooser');
      await page.click('#ChooseFile');
      await (await chooser).setFiles({ name: 'chosen.txt', mimeType: 'text/plain', buffer: bytes });
      // The file is read once the dialog has closed. An empty last line
      // shows as the line after the last line break.
      const shown = (lines.at(-1) === '' ? [...lines, ''] : lines).join('\n');
      await page.waitForFunction((text) => [...document.querySelectorAll('#TextRE .ed-line')]
        .map((line) => line.textContent).join('\n') === text, shown, { timeout: 5000 }).catch(() => {});
      assert.equal(await editorText(page), shown, JSON.stringify(bytes.toString('latin1')));
    }
    await closePage(page);
  });

  // Both leave the keys with the editor: Ctrl+Z works at once.
  test("replaces the text as one edit, which the editor's undo takes back, as New does", async () => {
    const page = await openPage(browser);
    await typeProgram(page, 'LOAD M($001)\nHALT');
    await openSample(page, '01_first_program.txt');
    await page.waitForFunction(() => document.querySelectorAll('#TextRE .ed-line').length > 2);
    await page.keyboard.press('Control+Z');
    assert.equal(await editorText(page), 'LOAD M($001)\nHALT');
    await command(page, 'NewButton');
    assert.equal(await editorText(page), '');
    await page.keyboard.press('Control+Z');
    assert.equal(await editorText(page), 'LOAD M($001)\nHALT');
    await closePage(page);
  });

  test('refuses, as the desktop does, a file with a character that ends a line in its editor', async () => {
    const page = await openPage(browser);
    await typeProgram(page, 'HALT');
    for (const [character, name] of [['\u2029', 'a paragraph separator (U+2029)'], ['\ufdd0', 'the character U+FDD0']]) {
      await openBytes(page, Buffer.from(`HALT\r\n; a${character}b\r\n`));
      assert.deepEqual(await takeMessage(page), {
        title: 'Error',
        text: `Cannot open chosen.txt: Line 2 holds ${name}, which the editor cannot keep inside a line.`,
      });
      assert.equal(await editorText(page), 'HALT');
    }
    // and the editor ends a line there, as the desktop's does
    await typeProgram(page, '; a\u2029b\ufdd1c');
    assert.equal(await editorText(page), '; a\nb\nc');
    await closePage(page);
  });

  test('refuses a file beyond the limits by its size before reading it, and one at the limit by its reason', async () => {
    const core = await nodeCore();
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'kestrin-files-'));
    const page = await openPage(browser);
    try {
      await typeProgram(page, 'HALT');
      // Files of 40 to 300 MB (sparse: they take no disk), each refused by
      // its size alone.
      for (const megabytes of [40, 100, 300]) {
        const file = path.join(folder, `${megabytes}.txt`);
        fs.writeFileSync(file, '');
        fs.truncateSync(file, megabytes * 1024 * 1024);
        await command(page, 'OpenButton');
        const chooser = page.waitForEvent('filechooser');
        await page.click('#ChooseFile');
        await (await chooser).setFiles(file);
        assert.deepEqual(await takeMessage(page), {
          title: 'Error', text: `Cannot open ${megabytes}.txt: ${core.fileSizeError(megabytes * 1024 * 1024)}.`,
        });
        assert.equal(await editorText(page), 'HALT');
      }
      assert.equal(core.fileSizeError(100 * 1024 * 1024),
        'It is too large for a program text (104857600 bytes, at most 1048576 characters)');
      // At the limit the file is read, and the core's reason is told: the
      // memory grows to take it, under the page's view of it.
      const full = Buffer.alloc(core.maxFileBytes(), 'HALT\r\n');
      await openBytes(page, full);
      assert.deepEqual(await takeMessage(page), {
        title: 'Error', text: `Cannot open chosen.txt: ${core.openedText(full).error}.`,
      });
      assert.match(core.openedText(full).error, /^It has too many lines/);
      const cdp = await page.context().newCDPSession(page);
      const { backingStorageSize } = await cdp.send('Runtime.getHeapUsage');
      assert.ok(backingStorageSize < 256 * 1024 * 1024, `${backingStorageSize} bytes`);
      await cdp.detach();
    } finally {
      fs.rmSync(folder, { recursive: true, force: true });
    }
    await closePage(page);
  });

  test('changes only the editor, and Cancel changes nothing', async () => {
    const page = await openPage(browser);
    await typeProgram(page, 'HALT\n');
    await command(page, 'LoadButton');
    await command(page, 'OpenButton');
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => !document.querySelector('#FileOD').open);
    assert.equal(await editorText(page), 'HALT\n');
    await openSample(page, '01_first_program.txt');
    assert.equal(await page.textContent('#MemorySG tbody tr:first-child td'), 'FF 00 00 00 00');
    await closePage(page);
  });
});

describe('Save', () => {
  test('writes every line followed by CR LF in UTF-8; an empty editor gives an empty file', async () => {
    const page = await openPage(browser, { beforeLoad: fakeSavePicker });
    for (const lines of [['LOAD M($001)', 'HALT'], ['; caf\u00e9 \u2014 \u00fc', '', 'HALT', ''], []]) {
      await typeProgram(page, lines.map((line) => line + '\n').join(''));
      const saved = await saveWithPicker(page);
      assert.equal(saved.name, 'program.txt');
      assert.deepEqual(Buffer.from(saved.bytes), savedBytes(lines), JSON.stringify(lines));
    }
    await page.evaluate(() => { window.cancelSave = true; });
    await command(page, 'SaveButton');
    assert.equal(await page.evaluate(() => window.savedFiles.length), 3);
    assert.equal(await page.locator('#MessageBox[open]').count(), 0);
    await closePage(page);
  });

  // Save writes exactly the editor's text, so the same bytes saved again
  // after Open mean that Open brought back exactly the text saved.
  test('writes every text the editor holds so that Open brings back exactly that text', async () => {
    const page = await openPage(browser, { beforeLoad: fakeSavePicker });
    let megabyte = '';
    while (megabyte.length + 60 <= 1024 * 1024) megabyte += '; ' + 'x'.repeat(57) + '\n';
    megabyte += ';'.repeat(1024 * 1024 - megabyte.length - 1) + '\n';
    const texts = [
      // the byte order mark that reading drops, then the text's own U+FEFF
      { name: 'begins with U+FEFF', fill: () => typeProgram(page, '\ufeffHALT\n'),
        bytes: Buffer.from('\ufeff\ufeffHALT\r\n') },
      { name: 'a line of 1001 characters', fill: () => typeProgram(page, '; ' + 'x'.repeat(999)),
        bytes: savedBytes(['; ' + 'x'.repeat(999)]) },
      { name: 'a 1 MiB file with LF line ends', fill: () => openBytes(page, Buffer.from(megabyte)),
        bytes: Buffer.from(megabyte.replaceAll('\n', '\r\n')) },
    ];
    for (const { name, fill, bytes } of texts) {
      await fill();
      const verdict = await command(page, 'CheckButton', { message: true });
      const saved = Buffer.from((await saveWithPicker(page)).bytes);
      assert.ok(saved.equals(bytes), name);
      await command(page, 'NewButton');
      await openBytes(page, saved);
      assert.deepEqual(await command(page, 'CheckButton', { message: true }), verdict, name);
      assert.ok(Buffer.from((await saveWithPicker(page)).bytes).equals(saved), name);
    }
    await closePage(page);
  });

  test('refuses a text that Open would refuse, says why, and keeps it', async () => {
    const page = await openPage(browser, { beforeLoad: fakeSavePicker });
    const text = 'HALT\n' + 'x'.repeat(4001);
    await typeProgram(page, text);
    assert.deepEqual(await command(page, 'SaveButton', { message: true }), {
      title: 'Error',
      text: 'Cannot save program.txt: Line 2 is too long for a program text (4001 characters, at most 4000).',
    });
    assert.equal(await page.evaluate(() => window.savedFiles.length), 0);
    // the editor kept the text: one character less is saved whole
    await page.click('#TextRE .ed-content');
    await page.keyboard.press('Control+End');
    await page.keyboard.press('Backspace');
    assert.ok(Buffer.from((await saveWithPicker(page)).bytes).equals(savedBytes(['HALT', 'x'.repeat(4000)])));
    await closePage(page);
  });

  test('without a file-saving dialog, downloads the bytes named after the opened file', async () => {
    const page = await openPage(browser, { beforeLoad: noSavePicker });
    const download = async () => {
      const coming = page.waitForEvent('download');
      await command(page, 'SaveButton');
      const file = await coming;
      return { name: file.suggestedFilename(), bytes: fs.readFileSync(await file.path()) };
    };
    await typeProgram(page, 'HALT\n');
    assert.deepEqual(await download(), { name: 'program.txt', bytes: savedBytes(['HALT']) });
    await openSample(page, '09_factorial.txt');
    assert.deepEqual(await download(), { name: '09_factorial.txt', bytes: savedBytes(sampleLines('09_factorial.txt')) });
    await closePage(page);
  });
});

describe('leaving the page', () => {
  test('asks first while the text has unsaved changes, and not once it is saved', async () => {
    const page = await openPage(browser, { beforeLoad: fakeSavePicker });
    const asked = [];
    page.on('dialog', async (dialog) => {
      asked.push(dialog.type());
      await dialog.dismiss();
    });
    await typeProgram(page, 'HALT\n');
    await page.reload({ timeout: 2000 }).catch(() => {});  // dismissed: the page stays
    assert.deepEqual(asked, ['beforeunload']);
    assert.equal(await editorText(page), 'HALT\n');

    await saveWithPicker(page);
    await page.reload();
    await page.waitForSelector('body[data-ready="true"]');
    assert.deepEqual(asked, ['beforeunload']);
    await closePage(page);
  });
});

test('the page asks no network for anything', async () => {
  const page = await openPage(browser, { beforeLoad: fakeSavePicker });
  const requests = [];
  page.on('request', (request) => requests.push(request.url()));
  await page.reload();
  await page.waitForSelector('body[data-ready="true"]');
  await openSample(page, '01_first_program.txt');
  await command(page, 'LoadButton');
  assert.equal((await command(page, 'RunButton', { message: true })).title, 'Information');
  await command(page, 'ResetButton');
  await saveWithPicker(page);
  assert.deepEqual(requests, [pageUrl]);
  await closePage(page);
});
