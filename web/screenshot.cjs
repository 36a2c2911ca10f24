// Takes the page's pictures for the README and the guide: a small program
// loaded, a breakpoint on HALT, two steps taken and the sum's word chosen, as
// the window's picture has it, drawn by headless Chromium from file:// on a
// laptop (1366 by 768), a phone (390 by 844) and a large screen (1920 by
// 1080), in the light setting of the system.
//
//   node screenshot.cjs PAGE.html OUT_DIR CHROMIUM
//
// writes screenshot-1366x768.png, screenshot-390x844.png and
// screenshot-1920x1080.png into OUT_DIR, and screenshot-cycle.png: the
// cycle panel on the laptop, with the second step's read of its operand lit.
'use strict';
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const { chromium } = require('playwright-core');

const Program = '; Adds two numbers\nLOAD M($002)\nADD M($003)\nSTOR M($004)\nHALT\n' +
  '$0000000019\n$0000000011\n$0000000000';
const Screens = [[1366, 768], [390, 844], [1920, 1080]];

async function main() {
  const [page, out, executablePath, cycleOut] = process.argv.slice(2);
  const browser = await chromium.launch({ executablePath });
  try {
    for (const [width, height] of Screens) {
      const context = await browser.newContext({ viewport: { width, height }, colorScheme: 'light' });
      const tab = await context.newPage();
      await tab.goto(pathToFileURL(page).href);
      await tab.waitForSelector('body[data-ready="true"]');
      await tab.click('#TextRE .ed-content');
      await tab.keyboard.insertText(Program);
      await tab.locator('#TextRE .ed-gutterLine').nth(4).click();  // HALT
      await tab.click('#LoadButton');
      for (let i = 0; i < 2; ++i) await tab.click('#StepButton');
      await tab.click('#MemorySG tbody tr >> nth=4 >> td >> nth=0');  // word $004
      await tab.evaluate(() => window.scrollTo(0, 0));
      await tab.mouse.move(0, 0);
      await tab.screenshot({ path: path.join(out, `screenshot-${width}x${height}.png`) });
      if (width === Screens[0][0]) {
        for (let i = 0; i < 2; ++i) await tab.click('#CyclePrevious');
        await tab.mouse.move(0, 0);
        await tab.locator('#CycleGB').screenshot({ path: path.join(out, 'screenshot-cycle.png') });
      }
      await context.close();
    }
  } finally {
    await browser.close();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
