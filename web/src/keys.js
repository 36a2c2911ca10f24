// The page's keys: one keymap of every key the page takes (the tool bar's,
// the breakpoint's, each with its second key where it has one, from the
// core's tables; the watched run's, the cycle panel's and the history's),
// heard by one listener wherever the focus is; and the list of them that
// the Keys button shows. Keys are written as the core writes them
// ("Ctrl+Shift+Enter"); on a Mac Cmd does what Ctrl does, and the page
// names it so.
//
// The keymap hears a key before anything else on the page (on the
// document, as it goes down to the focused element), and decides, in this
// order:
// 1. a key that no entry has, or an entry's key while the entry does not
//    take it (taken(event) false: its control is not there now, and Option
//    with a letter types a character on a Mac), goes on to the focused
//    element: a dialog's own keys (Escape, Tab, the samples list's arrows
//    and Enter), the editor's, a grid's arrows;
// 2. any other key is the keymap's wherever the focus is, before the
//    editor's or a grid's own (Ctrl+I is Information in the editor too),
//    and the browser never gets it (F5 would reload the page);
// 3. while a dialog is open, such a key does nothing; otherwise its entry
//    acts, the first entry with the key.

// The keys of the page's own commands of the cycle panel and the watched
// run, each with a second key without a function key.
export const WatchKeys = { hint: 'Watch the program run, pause, continue', key: 'Ctrl+F9', secondKey: 'Alt+Enter' };
export const NextPhaseKeys = { hint: 'Next phase of the cycle', key: 'F2', secondKey: 'Alt+N' };
export const PreviousPhaseKeys = { hint: 'Previous phase of the cycle', key: 'Shift+F2', secondKey: 'Alt+P' };

// Whether the event gives one of the item's keys.
export const matchesAny = (item, event) => keysOf(item).some((key) => matches(key, event));

export const onMac = /Mac|iPhone|iPad/.test(navigator.userAgentData?.platform || navigator.platform || '');

// The keys of an item of the core's table ({ key, secondKey }), first key first.
export const keysOf = (item) => [item.key, item.secondKey].filter(Boolean);

// "Ctrl+N" as the key event that gives it; Cmd counts as Ctrl. With Alt a
// letter is told by its key, as Option makes another character of it on a Mac.
export function matches(key, event) {
  const parts = key.split('+');
  const name = parts.pop();
  const ctrl = parts.includes('Ctrl');
  const shift = parts.includes('Shift');
  const alt = parts.includes('Alt');
  if ((event.ctrlKey || event.metaKey) !== ctrl || event.shiftKey !== shift || event.altKey !== alt) return false;
  if (alt && name.length === 1) return event.code === `Key${name}`;
  return event.key.length === 1 ? event.key.toUpperCase() === name : event.key === name;
}

// A key as it reads on this computer: "Cmd+Enter", "Option+R" on a Mac.
export const shownKey = (key) => (onMac ? key.replace('Ctrl', 'Cmd').replace('Alt', 'Option') : key);

// The hint of a button with its keys: "Execute program till the end (F9, Ctrl+Enter)".
export function hintWithKeys(item) {
  const keys = keysOf(item).map(shownKey);
  return keys.length ? `${item.hint} (${keys.join(', ')})` : item.hint;
}

// The keys in the words of aria-keyshortcuts: "F9 Control+Enter".
export const ariaKeys = (item) =>
  keysOf(item).map((key) => key.replace('Ctrl', onMac ? 'Meta' : 'Control')).join(' ');

// A control's keys where the mouse and a screen reader find them: its
// tooltip, the item's hint with its keys, and aria-keyshortcuts.
export function showKeys(element, item) {
  element.title = hintWithKeys(item);
  element.setAttribute('aria-keyshortcuts', ariaKeys(item));
}

// Takes the keys of entries ({ hint, key, secondKey, act, taken }: act()
// does what the key asks, taken(event), when given, whether the entry takes
// the key now), in the order above.
export function takeKeys(entries) {
  document.addEventListener('keydown', (event) => {
    const entry = entries.find((item) => matchesAny(item, event));
    if (!entry || (entry.taken && !entry.taken(event))) return;
    event.preventDefault();
    event.stopPropagation();
    if (!document.querySelector('dialog[open]')) entry.act();
  }, true);
}

// Fills the list of keys (a table of what each does and its keys) from the
// keymap's entries, in their order.
export function fillKeyList(table, entries) {
  const rows = entries.map((item) => [item.hint, keysOf(item)]);
  const body = document.createElement('tbody');
  for (const [what, keys] of rows) {
    const row = body.insertRow();
    row.insertCell().textContent = what;
    const cell = row.insertCell();
    keys.forEach((key, i) => {
      if (i > 0) cell.append(' or ');
      // A narrow list breaks a long key after a "+".
      const kbd = document.createElement('kbd');
      shownKey(key).split('+').forEach((part, j, parts) => {
        if (j === parts.length - 1) kbd.append(part);
        else kbd.append(`${part}+`, document.createElement('wbr'));
      });
      cell.append(kbd);
    });
  }
  table.tBodies[0]?.remove();
  table.append(body);
}
