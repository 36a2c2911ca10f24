// The page's speed in headless Chromium, opened from file:// as a student
// opens it: how soon it is ready to type in, and how long a command takes
// from the click to the redrawn view (the page's work and the browser's
// style and layout; painting comes after). Reports the median and the
// slowest of several repetitions; it checks no limit.
//
//   KESTRIN_PAGE=.../kestrin.html CHROMIUM=/usr/bin/chromium NODE_PATH=... node web_bench.cjs
'use strict';
const { pathToFileURL } = require('node:url');
const { chromium } = require('playwright-core');

const Repetitions = 15;
const pageUrl = pathToFileURL(process.env.KESTRIN_PAGE).href;

// A text that fills all 1024 words, each with a value of its own, so that a
// load of one after the other rewrites every cell of the grid.
const fullMemory = (seed) => Array.from({ length: 1024 }, (_, i) =>
  '$' + ((i * 2654435761 + seed) >>> 0).toString(16).toUpperCase().padStart(10, '0')).join('\n') + '\n';

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const report = (name, values) => console.log(
  `${name.padEnd(58)} median ${median(values).toFixed(1).padStart(6)} ms   slowest ${Math.max(...values).toFixed(1).padStart(6)} ms`);

async function open(browser) {
  const page = await browser.newPage();
  await page.goto(pageUrl);
  await page.waitForSelector('body[data-ready="true"]');
  return page;
}

async function setText(page, text) {
  await page.evaluate(() => {
    const box = document.querySelector('#MessageBox');
    if (box.open) box.close();
  });
  if (await page.isEnabled('#ResetButton')) await page.click('#ResetButton');
  await page.click('#TextRE .cm-content');
  await page.keyboard.press('Control+A');
  await page.keyboard.insertText(text);
}

// The click's work up to the redrawn view, measured in the page: the command
// runs to its end (a message box opens) inside the click.
const timeClick = (page, id) => page.evaluate((button) => {
  const start = performance.now();
  document.getElementById(button).click();
  document.body.getBoundingClientRect();
  return performance.now() - start;
}, id);

async function main() {
  const browser = await chromium.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium' });
  const ready = [];
  for (let i = 0; i < Repetitions; ++i) {
    const page = await open(browser);
    ready.push(await page.evaluate(() => performance.getEntriesByName('kestrin-ready')[0].startTime));
    await page.close();
  }
  report('Page opened from file://, ready to type in', ready);

  const page = await open(browser);
  const run = [];
  for (let i = 0; i < Repetitions; ++i) {
    await setText(page, 'JUMP M($000,0:19)\n');
    await page.click('#LoadButton');
    run.push(await timeClick(page, 'RunButton'));
  }
  report('Run of an endless loop to the step limit (65535 steps)', run);

  const load = [];
  for (let i = 0; i < Repetitions; ++i) {
    await setText(page, fullMemory(i));
    load.push(await timeClick(page, 'LoadButton'));
  }
  report('Load of 1024 data words: every cell of the grid redrawn', load);

  const step = [];
  await setText(page, fullMemory(0).replace(/^.*\n/, 'JUMP M($000,0:19)\n'));
  await page.click('#LoadButton');
  for (let i = 0; i < Repetitions; ++i) step.push(await timeClick(page, 'StepButton'));
  report('Step in a full memory, and the redraw of the view', step);

  await browser.close();
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
