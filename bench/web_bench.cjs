// The page's speed in headless Chromium, opened from file:// as a student
// opens it: how soon it is ready to type in, and how long a command takes
// from the click to the redrawn view (the page's work and the browser's
// style and layout; painting comes after). Reports the median and the
// slowest of several repetitions; it checks no limit. The watched run is
// measured frame by frame: the work of each animation frame (its part of
// the run, the redraw, style and layout) and the time between frames.
// The page's core is timed on its own as well, a second instance of the
// page's WebAssembly called as the page calls it, beside the native core's
// figures for the same commands on the same texts (bench_session, when
// KESTRIN_SESSION_BENCH names it), and the page's Check of a long text with
// its report box beside the window's (bench_ui, when KESTRIN_UI_BENCH names
// it). Texts are pasted into the editor, as a user pastes them.
//
//   KESTRIN_PAGE=.../kestrin.html CHROMIUM=/usr/bin/chromium NODE_PATH=... \
//     [KESTRIN_SESSION_BENCH=.../bench_session] [KESTRIN_UI_BENCH=.../bench_ui] node web_bench.cjs
'use strict';
const { execFileSync } = require('node:child_process');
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
  await page.click('#TextRE .ed-content');
  await page.keyboard.press('Control+A');
  await paste(page, text);
}

// Pastes the text into the editor, over its selection, as a user's paste
// does: one event, whatever the text's length (typing it would cost the
// editor a change for every character).
async function paste(page, text) {
  await page.evaluate((pasted) => {
    const data = new DataTransfer();
    data.setData('text/plain', pasted);
    document.querySelector('#TextRE .ed-content').dispatchEvent(
      new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
  }, text);
  // The cursor ends after the pasted text, on its last line or the empty
  // one after it.
  const lines = text.split('\n').length;
  const status = await page.textContent('#LineL');
  if (!status.startsWith(`Line ${lines}`) && !status.startsWith(`Line ${lines - 1}`))
    throw new Error(`the paste left the editor at "${status}", not on line ${lines}`);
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

  await checkReport(browser);
  await coreCalls(browser);
  await watchedRun(browser);
  await browser.close();
}

// Check of 100,000 faulty lines, its report box opened and laid out, beside
// the window's Check of the same text with its box drawn (bench_ui, when
// KESTRIN_UI_BENCH names it). The page's rounds and the window's take turns;
// the median of the rounds' ratios is reported.
const CheckRounds = 5;
async function checkReport(browser) {
  const page = await open(browser);
  await setText(page, Array(100000).fill('FOO').join('\n') + '\n');
  const rounds = [];
  for (let round = 0; round < CheckRounds; ++round) {
    const times = [];
    for (let i = 0; i < 3; ++i) {
      times.push(await timeClick(page, 'CheckButton'));
      await page.click('#MessageOK');
    }
    const window = process.env.KESTRIN_UI_BENCH
      ? nativeFigures(process.env.KESTRIN_UI_BENCH, 'BM_CheckReportOfHundredThousandLines').BM_CheckReportOfHundredThousandLines / 1000
      : undefined;
    rounds.push({ page: median(times), window });
  }
  await page.close();
  const inPage = median(rounds.map((r) => r.page));
  const beside = rounds[0].window === undefined ? '' :
    `   window ${median(rounds.map((r) => r.window)).toFixed(1).padStart(6)} ms   ` +
    `ratio ${median(rounds.map((r) => r.page / r.window)).toFixed(2)} (target <= 2)`;
  console.log(`${'Check of 100,000 faulty lines, its report box opened'.padEnd(58)} median ${inPage.toFixed(1).padStart(6)} ms${beside}`);
}

// The median of each benchmark of a native bench binary (bench_session by
// default), in microseconds, by name; filter picks some.
function nativeFigures(binary = process.env.KESTRIN_SESSION_BENCH, filter) {
  if (!binary) return {};
  const report = JSON.parse(execFileSync(binary,
    ['--benchmark_format=json', ...(filter ? [`--benchmark_filter=${filter}`] : [])],
    { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] }));
  const scale = { ns: 1e-3, us: 1, ms: 1e3, s: 1e6 };
  return Object.fromEntries(report.benchmarks.filter((b) => b.aggregate_name === 'median' || !b.aggregate_name)
    .map((b) => [b.run_name.replace(/\/.*$/, ''), b.real_time * scale[b.time_unit]]));
}

// The page's core, a second instance of its WebAssembly in the page, called
// as the page calls it (the reply and its pictures as JavaScript objects):
// Load of 1024 data words, one text after the other; Step in that full
// memory; Run of an endless loop to the step limit. The page's rounds and
// the native session's take turns, so that a change in the machine's speed
// (another program's work) touches both sides of a ratio alike; each ratio
// is of one round and its native turn, and the median of the rounds is
// reported. Each round has a page of its own: on a shared machine the same
// build can run half again as long in one page as in another opened beside
// it, and one page would otherwise decide every round.
const CoreRounds = 9;
// [the page's figure, the native one beside it, what it is]. The page's
// Step as the page makes it brings what the page draws after it too (the
// cycle, the readings of the grids' two chosen cells, the chosen cell's last
// write and its first links), which a core that tells them with the reply
// (Session.watch) gives in the one call, and an earlier one in calls of
// their own.
const CoreFigures = [['BM_SessionLoadFullMemory', 'BM_SessionLoadFullMemory', 'Load of 1024 data words'],
  ['BM_SessionStepFullMemory', 'BM_SessionStepFullMemory', 'Step in a full memory'],
  ['PageStep', 'BM_SessionStepFullMemory', 'Step as the page makes it'],
  ['BM_SessionRunEndless', 'BM_SessionRunEndless', 'Run to the step limit']];

// A page with the core set up and its first round run unmeasured; its
// kestrinCoreRound() gives a round's figures.
async function openCore(browser) {
  const page = await open(browser);
  await page.evaluate(async ({ texts, stepText }) => {
    // The page's WebAssembly, unpacked as the page unpacks it: the first
    // bytes of its parts (or, in a page of before, an element of its own).
    const unpack = async () => {
      const parts = document.getElementById('KestrinParts');
      if (parts) return KestrinUnpack('KestrinParts').slice(0, JSON.parse(parts.dataset.lengths)[0]);
      if (typeof KestrinUnpack === 'function') return KestrinUnpack('KestrinWasm');
      const packed = Uint8Array.from(atob(document.getElementById('KestrinWasm').textContent), (c) => c.charCodeAt(0));
      const stream = new Blob([packed]).stream().pipeThrough(new DecompressionStream('gzip'));
      return new Uint8Array(await new Response(stream).arrayBuffer());
    };
    const core = await KestrinCore({ wasmBinary: await unpack() });
    const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
    const time = (work) => {
      const start = performance.now();
      work();
      return (performance.now() - start) * 1000;
    };
    let text = stepText;
    const session = new core.Session(() => text);
    // Loads and steps in batches (the page's clock ticks in 0.1 ms). The
    // browser compiles the WebAssembly's hot functions anew as they run,
    // and the native figures are of code compiled once and for all: the
    // first round is run once unmeasured.
    const round = () => {
      const load = [];
      for (let batch = 0; batch < 15; ++batch)
        load.push(time(() => { for (let i = 0; i < 20; ++i) session.load(texts[i % 2]); }) / 20);
      text = stepText;
      session.load(stepText);
      const step = [];
      for (let batch = 0; batch < 15; ++batch) {
        session.reload(stepText);
        step.push(time(() => { for (let i = 0; i < 1000; ++i) session.step(); }) / 1000);
      }
      const pageStep = [];
      const told = typeof session.watch === 'function';
      for (let batch = 0; batch < 15; ++batch) {
        session.reload(stepText);
        if (told) session.watch({ cycle: true, cells: [1024, 1], written: 1, links: 3 });
        pageStep.push(time(() => {
          for (let i = 0; i < 1000; ++i) {
            session.step();
            if (told) continue;
            session.cycle();
            session.reading(1024, false);
            session.reading(1, false);
            if (session.lastWrite(1).text) session.chain(1, 0, 3);
          }
        }) / 1000);
        if (told) session.watch({ cycle: false, cells: [], written: -1, links: 0 });
      }
      text = 'JUMP M($000,0:19)\n';
      const run = [];
      for (let i = 0; i < 15; ++i) {
        session.reload(text);
        run.push(time(() => session.run([])));
      }
      return {
        BM_SessionLoadFullMemory: median(load), BM_SessionStepFullMemory: median(step), PageStep: median(pageStep),
        BM_SessionRunEndless: median(run),
      };
    };
    round();
    window.kestrinCoreRound = round;
  }, { texts: [fullMemory(0), fullMemory(1)], stepText: fullMemory(0).replace(/^.*\n/, 'JUMP M($000,0:19)\n') });
  return page;
}

async function coreCalls(browser) {
  const rounds = [];
  for (let i = 0; i < CoreRounds; ++i) {
    const page = await openCore(browser);
    const inPage = await page.evaluate(() => window.kestrinCoreRound());
    await page.close();
    rounds.push({ inPage, native: nativeFigures() });
  }
  for (const [name, native, what] of CoreFigures) {
    const inPage = median(rounds.map((r) => r.inPage[name]));
    const natives = rounds.map((r) => r.native[native]).filter((n) => n);
    const beside = natives.length === 0 ? '' :
      `   native ${median(natives).toFixed(1).padStart(7)} us   ` +
      `${median(rounds.map((r) => r.inPage[name] / r.native[native])).toFixed(1)} times`;
    console.log(`Core in the page: ${what}`.padEnd(58) + ` median ${inPage.toFixed(1).padStart(7)} us${beside}`);
  }
}

// Every animation frame's callbacks timed, style and layout included, with
// the frame's timestamp.
function timeFrames() {
  window.kestrinFrames = [];
  const request = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) => request((time) => {
    const start = performance.now();
    callback(time);
    document.body.getBoundingClientRect();
    window.kestrinFrames.push([time, performance.now() - start]);
  });
}

// The watched run of an endless loop in a full memory at each speed of one
// or more steps a frame, and at 30 steps a second (the cycle panel drawn
// each step): for two seconds, or to the step limit.
async function watchedRun(browser) {
  const page = await browser.newPage();
  await page.addInitScript(timeFrames);
  await page.goto(pageUrl);
  await page.waitForSelector('body[data-ready="true"]');
  for (const [position, name] of [[4, '30 steps a second'], [5, '1 step a frame'], [6, '10 steps a frame'],
    [7, '100 steps a frame'], [8, '1000 steps a frame']]) {
    await setText(page, fullMemory(position).replace(/^.*\n/, 'JUMP M($000,0:19)\n'));
    await page.click('#LoadButton');
    await page.locator('#WatchSpeed').fill(String(position));
    await page.evaluate(() => { window.kestrinFrames = []; });
    await page.click('#WatchButton');
    await Promise.race([page.locator('#MessageBox[open]').waitFor(), page.waitForTimeout(2000)]);
    if (await page.textContent('#WatchButton') === 'Pause') await page.click('#WatchButton');
    const frames = await page.evaluate(() => window.kestrinFrames);
    const work = frames.map(([, ms]) => ms);
    // The frame that ends the run also opens its message box, as Run's click.
    const ended = await page.locator('#MessageBox[open]').count() > 0;
    const last = ended ? work.pop() : undefined;
    const gaps = frames.slice(1).map(([time], i) => time - frames[i][0]);
    const steps = await page.evaluate(() => document.getElementById('StepL').textContent);
    console.log(`Watched run, ${name.padEnd(19)} ${String(frames.length).padStart(4)} frames: work median ` +
      `${median(work).toFixed(2)} ms, longest ${Math.max(...work).toFixed(2)} ms; ` +
      `between frames median ${median(gaps).toFixed(1)} ms, longest ${Math.max(...gaps).toFixed(1)} ms, ` +
      `${gaps.filter((g) => g > 17).length} over 17 ms` + (steps ? '' : ' (no step shown)') +
      (ended ? `; the last, with the message box, ${last.toFixed(2)} ms` : ''));
  }
  await page.close();
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
