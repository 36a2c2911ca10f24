// What the page tests share: Debian's Chromium, headless, with the built
// page opened from file://, and the few ways a user works with it (type,
// click, read the grids, answer a message box).
//
// The tests get their paths from the environment (tests/web/CMakeLists.txt):
// KESTRIN_PAGE, CHROMIUM, KESTRIN_RUN, KESTRIN_SAMPLES_DIR.
'use strict';
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const { pathToFileURL } = require('node:url');
const { chromium } = require('playwright-core');

const pageUrl = pathToFileURL(process.env.KESTRIN_PAGE).href;

function launch() {
  return chromium.launch({ executablePath: process.env.CHROMIUM, headless: true });
}

// A fresh page in a context of its own (options: the browser context's, such
// as viewport, hasTouch or colorScheme), opened at url. Errors of the page's
// script fail the test that caused them.
async function openPage(browser, { beforeLoad, options = {}, url = pageUrl } = {}) {
  const context = await browser.newContext({ acceptDownloads: true, viewport: { width: 900, height: 520 }, ...options });
  const page = await context.newPage();
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error.message));
  page.on('console', (message) => {
    if (message.type() === 'error') page.errors.push(message.text());
  });
  if (beforeLoad) await page.addInitScript(beforeLoad);
  await page.goto(url);
  await page.waitForSelector('body[data-ready="true"]');
  return page;
}

async function closePage(page) {
  const errors = page.errors;
  await page.context().close();
  assert.deepEqual(errors, [], 'the page reported errors');
}

// Replaces the editor's text as a user would: select all, then type.
async function typeProgram(page, text) {
  await page.click('#TextRE .ed-content');
  await page.keyboard.press('Control+A');
  await page.keyboard.press('Delete');
  await page.keyboard.insertText(text);
}

// Clicks line n (from 0) of the editor as a user does: on the text area
// over the drawn line, at the line's middle.
const clickLine = (page, n) => page.locator('#TextRE .ed-line').nth(n).click({ force: true });

// The editor's text, as its lines show it.
const editorText = (page) => page.evaluate(() =>
  [...document.querySelectorAll('#TextRE .ed-line')].map((line) => line.textContent).join('\n'));

// The open message box: its title and text; OK closes it.
async function takeMessage(page) {
  const box = page.locator('#MessageBox[open]');
  await box.waitFor();
  const message = {
    title: await page.textContent('#MessageTitle'),
    text: await page.textContent('#MessageText'),
  };
  await page.click('#MessageOK');
  await page.waitForFunction(() => !document.querySelector('#MessageBox').open);
  return message;
}

// Clicks a tool bar button and, when one comes, takes the message it shows.
async function command(page, id, { message = false } = {}) {
  await page.click(`#${id}`);
  return message ? takeMessage(page) : undefined;
}

// What the view shows: AC, MQ, the current cell and the 1024 words in
// address order (word c * 256 + r is in row r, column c).
function shownState(page) {
  return page.evaluate(() => {
    const registers = [...document.querySelectorAll('#RegistersSG td')].map((td) => td.textContent);
    const rows = [...document.querySelectorAll('#MemorySG tbody tr')];
    const memory = [];
    for (let c = 0; c < 4; ++c)
      for (const row of rows) memory.push(row.querySelectorAll('td')[c].textContent);
    return { ac: registers[0], mq: registers[1], cell: document.getElementById('CurrentL').textContent, memory };
  });
}

// The words of a picture's machine (each its address in three hexadecimal
// digits and its 14 characters) as the 1024 word texts of a memory; words
// it leaves out are undefined.
function wordsOf(words, memory = new Array(1024)) {
  for (let at = 0; at < words.length; at += 17) memory[parseInt(words.substr(at, 3), 16)] = words.substr(at + 3, 14);
  return memory;
}

// Which tool bar buttons are enabled, by id.
function enabledButtons(page) {
  return page.evaluate(() => Object.fromEntries(
    [...document.querySelectorAll('#TopTB > button')].map((b) => [b.id, !b.disabled])));
}

// kestrin-run's report of one file, with the whole memory.
function runnerReport(file) {
  let out;
  try {
    out = execFileSync(process.env.KESTRIN_RUN, ['--json', '--memory', file], { encoding: 'utf8' });
  } catch (failure) {
    out = failure.stdout;  // a faulty text, an error or the step limit: not 0
  }
  return JSON.parse(out).files[0];
}

// The core as the page has it (the binding built for Node), for the texts a
// test expects the page to show: what the core says is what the page shows.
let core;
async function nodeCore() {
  core ??= await require(process.env.KESTRIN_CORE)();
  return core;
}

// One browser for the tests of a file, launched before them and closed
// after them: pageTest(name, body, options) runs body on a page of its own
// (options: the browser context's), and browser() gives the browser for a
// test that opens its pages itself.
function pageTests() {
  const { after, before, test } = require('node:test');
  let browser;
  before(async () => { browser = await launch(); });
  after(async () => { await browser.close(); });
  const pageTest = (name, body, options) => test(name, async () => {
    const page = await openPage(browser, { options });
    await body(page);
    await closePage(page);
  });
  return { pageTest, browser: () => browser };
}

module.exports = {
  nodeCore, pageTests,
  launch, openPage, closePage, typeProgram, clickLine, editorText, takeMessage, command, shownState,
  enabledButtons, runnerReport, pageUrl, wordsOf,
};
