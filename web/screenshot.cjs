// Takes the page's picture for the README: the window with a small program
// loaded and three steps taken, as headless Chromium draws it from file://.
//
//   node screenshot.cjs PAGE.html OUT.png CHROMIUM
'use strict';
const { pathToFileURL } = require('node:url');
const { chromium } = require('playwright-core');

const Program = '; Adds two numbers\nLOAD M($002)\nADD M($003)\nSTOR M($004)\nHALT\n' +
  '$0000000019\n$0000000011\n$0000000000';

async function main() {
  const [page, out, executablePath] = process.argv.slice(2);
  const browser = await chromium.launch({ executablePath });
  try {
    const tab = await browser.newPage({ viewport: { width: 800, height: 440 } });
    await tab.goto(pathToFileURL(page).href);
    await tab.waitForSelector('body[data-ready="true"]');
    await tab.click('#TextRE .cm-content');
    await tab.keyboard.insertText(Program);
    await tab.click('#LoadButton');
    for (let i = 0; i < 3; ++i) await tab.click('#StepButton');
    await tab.locator('#Main_Form').screenshot({ path: out });
  } finally {
    await browser.close();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
