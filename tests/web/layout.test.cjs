// The page on screens of every size, in Chromium: a phone, a split screen, a
// laptop at 200 % and a large screen each show the whole tool bar in view
// and take a whole round of commands; a 320-pixel page (a laptop at 400 %)
// stacks its parts without scrolling sideways; a wide one has room and type
// to read; the surroundings follow the system's dark setting and forced
// colours keep the next instruction framed.
'use strict';
const assert = require('node:assert/strict');
const { after, before, describe, test } = require('node:test');
const { launch, openPage, closePage, typeProgram, takeMessage, command, shownState } = require('./page.cjs');

const AddTwo = 'LOAD M($002)\nADD M($003)\nSTOR M($004)\nHALT\n$00 00 00 00 19\n$00 00 00 00 11\n';

let browser;
before(async () => { browser = await launch(); });
after(async () => { await browser.close(); });

async function onScreen(options, body) {
  const page = await openPage(browser, { options });
  await body(page);
  await closePage(page);
}

// Every button of the tool bar and of the page's own bar: its box, whether
// it lies inside the viewport as the page opens, and whether a click at its
// centre reaches it.
const buttons = (page) => page.evaluate(() => [...document.querySelectorAll('#TopTB > button, #PageTB button:not([hidden])')]
  .map((button) => {
    const box = button.getBoundingClientRect();
    const hit = document.elementFromPoint(box.x + box.width / 2, box.y + box.height / 2);
    return {
      id: button.id, width: box.width, height: box.height,
      inView: box.left >= 0 && box.top >= 0 && box.right <= innerWidth && box.bottom <= innerHeight,
      reached: hit === button || button.contains(hit),
    };
  }));

describe('every screen', () => {
  const Screens = [
    ['a phone', { viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true }],
    ['a split screen on a Chromebook', { viewport: { width: 683, height: 768 } }],
    ['a 1366 by 768 laptop at 200 %', { viewport: { width: 683, height: 384 }, deviceScaleFactor: 2 }],
    ['a large screen', { viewport: { width: 1920, height: 1080 } }],
  ];
  for (const [name, options] of Screens) {
    test(`${name} shows every tool bar button in reach and takes a whole round`, () => onScreen(options, async (page) => {
      for (const button of await buttons(page)) {
        assert.ok(button.inView && button.reached, `${button.id} is out of reach`);
        assert.ok(button.width >= 24 && button.height >= 24, `${button.id} is ${button.width} by ${button.height}`);
      }
      await typeProgram(page, AddTwo);
      assert.equal((await command(page, 'CheckButton', { message: true })).text, 'The text of program is correct');
      await command(page, 'LoadButton');
      await command(page, 'StepButton');
      assert.deepEqual([(await shownState(page)).ac, (await shownState(page)).cell], ['00 00 00 00 19', '000:R']);
      assert.equal((await command(page, 'RunButton', { message: true })).text, 'Program was successfully executed');
      assert.equal((await shownState(page)).memory[4], '00 00 00 00 2A');
      await command(page, 'UndoButton');
      assert.equal((await shownState(page)).cell, '001:R');
    }));
  }

  // A part's place: the page scrolled to its top.
  const places = (page) => page.evaluate(() => Object.fromEntries(
    ['Bar', 'TextGB', 'RegistersGB', 'CurrentGB', 'StepGB', 'MemoryGB', 'MemorySG'].map((id) => {
      const box = document.getElementById(id).getBoundingClientRect();
      return [id, { left: box.left, right: box.right, top: box.top + scrollY }];
    })));
  const pageWidth = (page) => page.evaluate(() => document.documentElement.scrollWidth);

  test('at 320 pixels (a 1280 pixel laptop at 400 %) the parts stack and the page never scrolls sideways', () =>
    onScreen({ viewport: { width: 320, height: 256 } }, async (page) => {
      assert.equal(await pageWidth(page), 320);
      const at = await places(page);
      for (const [id, box] of Object.entries(at)) assert.ok(box.left >= 0 && box.right <= 320, id);
      assert.ok(at.Bar.top < at.TextGB.top && at.TextGB.top < at.RegistersGB.top, 'tool bar, editor, registers');
      assert.ok(at.RegistersGB.top <= at.CurrentGB.top && at.CurrentGB.top < at.StepGB.top, 'registers, current cell, last step');
      assert.ok(at.StepGB.top < at.MemoryGB.top, 'then the memory');
      // The memory scrolls inside its grid, its row headings staying.
      const grid = await page.evaluate(() => {
        const memory = document.getElementById('MemorySG');
        memory.scrollLeft = 200;
        return { wide: memory.scrollWidth > memory.clientWidth, heading: memory.querySelector('tbody th').getBoundingClientRect().left - memory.getBoundingClientRect().left };
      });
      assert.ok(grid.wide);
      assert.ok(Math.abs(grid.heading) < 1);
      // The colour menu opens inside the page.
      await page.click('#InterfaceButton');
      const menu = await page.evaluate(() => document.getElementById('InterfaceMenu').getBoundingClientRect().right);
      assert.ok(menu <= 320, `the menu ends at ${menu}`);
      assert.equal(await pageWidth(page), 320);
      await page.click('#InterfaceMenu #Simple');
      // The last part can be reached.
      await page.click('#MemorySG tbody tr >> nth=2 >> td >> nth=3');
      assert.match(await page.textContent('#ReadingL'), /^Word \$302\n/);
    }));

  test('at 50 % zoom of a laptop every part is in view', () =>
    onScreen({ viewport: { width: 2732, height: 1536 } }, async (page) => {
      assert.equal(await pageWidth(page), 2732);
      const scrolls = await page.evaluate(() => document.documentElement.scrollHeight > innerHeight);
      assert.equal(scrolls, false);
    }));

  test('a wide screen gives a 60-character line one row, the text 13 pixels and the gutter 11', async () => {
    for (const viewport of [{ width: 1366, height: 768 }, { width: 1920, height: 1080 }]) {
      await onScreen({ viewport }, async (page) => {
        await typeProgram(page, `;${'x'.repeat(59)}\nHALT\n`);
        const sizes = await page.evaluate(() => {
          const lines = document.querySelectorAll('#TextRE .ed-line');
          const px = (selector) => parseFloat(getComputedStyle(document.querySelector(selector)).fontSize);
          return {
            rows: lines[0].getBoundingClientRect().height / lines[1].getBoundingClientRect().height,
            text: px('#TextRE .ed-content'), gutter: px('#TextRE .ed-lineNumber'), cells: px('#MemorySG td'),
            captions: px('#TextGB legend'),
          };
        });
        assert.equal(sizes.rows, 1, `${viewport.width}: the line wraps`);
        for (const part of ['text', 'cells', 'captions']) assert.ok(sizes[part] >= 13, `${part}: ${sizes[part]}`);
        assert.ok(sizes.gutter >= 11, `gutter: ${sizes.gutter}`);
      });
    }
  });
});

describe('colours', () => {
  const luminance = (rgb) => {
    const [r, g, b] = rgb.match(/\d+/g).map(Number);
    return (0.2126 * r + 0.7152 * g + 0.0722 * b) / 255;
  };
  const colours = (page) => page.evaluate(() => ({
    window: getComputedStyle(document.getElementById('Main_Form')).backgroundColor,
    text: getComputedStyle(document.getElementById('PageTitle')).color,
    dialog: getComputedStyle(document.getElementById('MessageBox')).backgroundColor,
    editor: getComputedStyle(document.querySelector('#TextRE .ed-editor')).backgroundColor,
    cells: getComputedStyle(document.querySelector('#MemorySG td')).color,
  }));

  test("the page's surroundings follow the light or dark setting; the editor and grids keep their scheme", async () => {
    for (const colorScheme of ['light', 'dark']) {
      await onScreen({ colorScheme }, async (page) => {
        const shown = await colours(page);
        const dark = colorScheme === 'dark';
        for (const part of ['window', 'dialog']) assert.equal(luminance(shown[part]) < 0.3, dark, `${colorScheme} ${part}`);
        assert.equal(luminance(shown.text) > 0.7, dark);
        assert.deepEqual([shown.editor, shown.cells], ['rgb(0, 0, 128)', 'rgb(255, 255, 0)']);
      });
    }
  });

  test('forced colours keep the next line and the next word framed', () =>
    onScreen({ forcedColors: 'active' }, async (page) => {
      await typeProgram(page, AddTwo);
      await command(page, 'LoadButton');
      const frames = await page.evaluate(() => ['#TextRE .ed-nextLine', '#MemorySG td.next'].map((selector) => {
        const style = getComputedStyle(document.querySelector(selector));
        return [style.outlineStyle, parseFloat(style.outlineWidth) >= 2];
      }));
      assert.deepEqual(frames, [['solid', true], ['solid', true]]);
    }));
});

test('a message box and every dialog fit a phone, their contents too', () => onScreen({ viewport: { width: 320, height: 480 } }, async (page) => {
  // The box inside the screen, and its body as wide as its contents.
  const fits = (id) => page.evaluate((dialog) => {
    const d = document.getElementById(dialog);
    const b = d.getBoundingClientRect();
    const body = d.querySelector('.body');
    return { left: b.left >= 0, right: b.right <= 320, contents: body.scrollWidth - body.clientWidth };
  }, id);
  await page.click('#InfoButton');
  assert.deepEqual(await fits('MessageBox'), { left: true, right: true, contents: 0 });
  await takeMessage(page);
  await page.click('#KeysButton');
  assert.deepEqual(await fits('KeysD'), { left: true, right: true, contents: 0 });
  await page.click('#KeysDOK');
  await command(page, 'OpenButton');
  assert.deepEqual(await fits('FileOD'), { left: true, right: true, contents: 0 });
  await page.click('#FileODCancel');
}));

test("the Information icon stands out on the dark tool bar as on the light one", () =>
  onScreen({ colorScheme: 'dark' }, async (page) => {
    // The contrast of the icon's colour with the bar's, as WCAG reckons it.
    const contrast = await page.evaluate(() => {
      const rgb = (colour) => colour.match(/\d+(\.\d+)?/g).slice(0, 3).map(Number);
      const luminance = (colour) => {
        const [r, g, b] = rgb(colour).map((c) => c / 255).map((c) => (c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4));
        return 0.2126 * r + 0.7152 * g + 0.0722 * b;
      };
      const icon = luminance(getComputedStyle(document.querySelector('#InfoButton svg circle')).fill);
      const bar = luminance(getComputedStyle(document.getElementById('Bar')).backgroundColor);
      return (Math.max(icon, bar) + 0.05) / (Math.min(icon, bar) + 0.05);
    });
    assert.ok(contrast >= 3, `${contrast.toFixed(2)}:1`);
  }));
