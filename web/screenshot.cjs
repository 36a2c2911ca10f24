// Takes the page's picture for the README: the window with a small program
// loaded, a breakpoint on HALT and two steps taken, as the window's picture
// has it, drawn by headless Chromium from file://; and the picture of the
// cycle panel for the guide, with the second step's read of its operand lit.
//
//   node screenshot.cjs PAGE.html OUT.png CHROMIUM [CYCLE.png]
'use strict';
const { pathToFileURL } = require('node:url');
const { chromium } = require('playwright-core');

const Program = '; Adds two numbers\nLOAD M($002)\nADD M($003)\nSTOR M($004)\nHALT\n' +
  '$0000000019\n$0000000011\n$0000000000';

async function main() {
  const [page, out, executablePath, cycleOut] = process.argv.slice(2);
  const browser = await chromium.launch({ executablePath });
  try {
    const tab = await browser.newPage({ viewport: { width: 800, height: 740 } });
    await tab.goto(pathToFileURL(page).href);
    await tab.waitForSelector('body[data-ready="true"]');
    await tab.click('#TextRE .cm-content');
    await tab.keyboard.insertText(Program);
    await tab.locator('#TextRE .cm-gutterLine').nth(4).click();  // HALT
    await tab.click('#LoadButton');
    for (let i = 0; i < 2; ++i) await tab.click('#StepButton');
    await tab.mouse.move(0, 0);
    await tab.locator('#Main_Form').screenshot({ path: out });
    if (cycleOut) {
      for (let i = 0; i < 2; ++i) await tab.click('#CyclePrevious');
      await tab.mouse.move(0, 0);
      await tab.locator('#CycleGB').screenshot({ path: cycleOut });
    }
  } finally {
    await browser.close();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
