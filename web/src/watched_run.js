// The watched run: Run, step by step at a chosen speed, each step drawn.
// The stepping is the session's (runPart performs steps exactly as Run
// does, and gives Run's reply once the run stops: the end, a breakpoint, a
// run-time error, the step limit); the page only times the parts, once an
// animation frame, and draws.
//
// One button starts the run, pauses it and continues it (Ctrl+F9 or
// Alt+Enter too). A
// tool bar command while a run is watched ends it where it stands, as
// though it had been paused, and then does what it does; the button then
// starts a new run from there.

import { WatchKeys, showKeys } from './keys.js';

// The speeds of the slider, slowest first: steps a second, then steps an
// animation frame.
const Speeds = [
  [1, 'second'], [2, 'second'], [5, 'second'], [10, 'second'], [30, 'second'],
  [1, 'frame'], [10, 'frame'], [100, 'frame'], [1000, 'frame'],
];
const speedText = ([count, per]) => `${count} step${count === 1 ? '' : 's'} a ${per}`;
// Up to this many steps a second the cycle panel shows each step; up to
// this one it lights the step's transfers one after the other.
const CycleEachStep = 30;
const CycleTransfers = 2;

// controls: the element for the button and the slider. session: the
// page's session. breakpoints() gives the lines that hold one;
// draw(withCycle) draws the machine after a part; finish(reply) shows the
// reply of the part that stopped the run (under the page's one-command
// lock); enabled() tells whether Run may start, busy() whether a command
// is still at work; panel is the cycle panel.
export function createWatchedRun(controls, { session, breakpoints, draw, finish, enabled, busy, panel }) {
  const button = Object.assign(document.createElement('button'), { id: 'WatchButton', type: 'button' });
  showKeys(button, { ...WatchKeys, hint: 'Watch the program run' });
  const label = Object.assign(document.createElement('label'), { htmlFor: 'WatchSpeed', textContent: 'Speed' });
  const slider = Object.assign(document.createElement('input'),
    { id: 'WatchSpeed', type: 'range', min: 0, max: Speeds.length - 1, value: 2 });
  const shown = Object.assign(document.createElement('output'), { id: 'WatchSpeedText' });
  shown.htmlFor = 'WatchSpeed';
  controls.append(button, label, slider, shown);

  let state = 'idle';  // 'running', 'paused'
  let first = true;
  let frame = 0;
  let due = 0;         // when the next step is due, at steps a second
  let stepAt = 0;      // when the last step was taken

  const speed = () => Speeds[slider.value];
  function showSpeed() {
    shown.value = speedText(speed());
    slider.setAttribute('aria-valuetext', shown.value);
  }
  function update() {
    button.textContent = { idle: 'Watch run', running: 'Pause', paused: 'Continue' }[state];
    button.disabled = state === 'idle' && !enabled();
  }

  // One part of the run: the steps due now.
  function part(now) {
    const [count, per] = speed();
    let steps = count;
    if (per === 'second') {
      if (now < due) {
        // Between steps at the slowest speeds, the next transfer lights.
        if (count <= CycleTransfers && panel.count > 0)
          panel.at(1 + Math.floor(((now - stepAt) * count / 1000) * panel.count));
        return true;
      }
      // One step at each interval; a run that fell behind starts anew.
      const interval = 1000 / count;
      steps = 1;
      due = now - due > interval ? now + interval : due + interval;
    }
    const reply = session.runPart(breakpoints(), steps, first);
    first = false;
    stepAt = now;
    if (reply) {
      end();
      finish(reply);
      return false;
    }
    const each = per === 'second' && count <= CycleEachStep;
    draw(each);
    if (each && count <= CycleTransfers) panel.at(1);
    return true;
  }
  function tick(now) {
    frame = 0;
    if (state === 'running' && part(now)) frame = requestAnimationFrame(tick);
  }

  function end() {
    cancelAnimationFrame(frame);
    frame = 0;
    state = 'idle';
    first = true;
    update();
  }

  const watch = {
    // Start, pause or continue.
    toggle() {
      if (state === 'running') {
        state = 'paused';
        cancelAnimationFrame(frame);
        draw(true);
        update();
        return;
      }
      if (state === 'idle' && (!enabled() || busy())) return;
      state = 'running';
      update();
      due = 0;
      tick(performance.now());
    },
    // A command of the tool bar comes: the run ends where it stands.
    stop() {
      if (state === 'idle') return;
      const wasRunning = state === 'running';
      end();
      if (wasRunning) draw(true);
    },
    element: controls,
    // A panel of the page (main.js): each picture may make Run available
    // or not.
    update({ picture }) {
      if (picture) update();
    },
    get state() { return state; },
    // The keymap's entry (keys.js): nothing while the button is disabled.
    keys: [{ ...WatchKeys, act: () => { if (!button.disabled) watch.toggle(); } }],
  };

  button.addEventListener('click', () => watch.toggle());
  slider.addEventListener('input', () => {
    showSpeed();
    due = 0;
  });
  showSpeed();
  update();
  return watch;
}
