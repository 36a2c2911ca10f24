// The exercise's checks: the text's "; expect" lines, each with its verdict
// on the last run that came to an end since the load, read and judged by the
// core as kestrin-run reads and judges them; choosing one takes the editor's
// cursor to its line. The box is hidden while the text has none.
import { goToLine } from './aids.js';
import { fillList } from './dom.js';

// A text with cases ("; case" lines) shows each case instead: its verdict
// and points, its checks (a failed one with where the run went wrong) and,
// when it did not pass, its hint, each case run by the core from a fresh
// Load on a machine of its own, in kestrin-run's words.
//
// An entry of the list: { line, label, state, verdict, where }.
function caseEntries({ cases, unreadable }) {
  const entries = [];
  const check = ({ line, text, state, verdict, where }) =>
    entries.push({ line, label: `Line ${line}: ${text} - `, state, verdict, where });
  for (const { name, line, state, verdict, hint, checks } of cases) {
    entries.push({ line, label: `Case ${name}: `, state, verdict, where: '' });
    checks.forEach(check);
    if (hint) entries.push({ line, label: `Hint: ${hint}`, state: '', verdict: '', where: '' });
  }
  unreadable.forEach(check);
  return entries;
}

// checks() is the core's answer for the text as it stands: { summary,
// checks: [{ line, text, state, verdict }] }; cases() its cases (see
// core_api.js); watch(wanted) tells the session whether the panel wants the
// checks after each command. A panel of the page (main.js), drawn again
// after every command with the checks the session told.
export function createChecks(editor, box, summary, list, checks, cases, watch) {
  let shown = '';
  let asked = null;  // the text last asked about
  let timer = 0;
  // The cases depend on the text alone, not on the machine: asked again
  // only once it changed.
  let casesOf = null;
  let withCases = null;
  // A text without checks has none after a command either.
  const wanted = () => !box.hidden || editor.text() !== asked;
  const draw = (known) => {
    clearTimeout(timer);
    asked = editor.text();
    if (asked !== casesOf) {
      withCases = cases();
      casesOf = asked;
    }
    const found = withCases.cases.length > 0
      ? { summary: withCases.summary, entries: caseEntries(withCases) }
      : (({ summary: said, checks: all }) => ({
        summary: said,
        entries: all.map(({ line, text, state, verdict }) =>
          ({ line, label: `Line ${line}: ${text} - `, state, verdict, where: '' })),
      }))(known ?? checks());
    const text = JSON.stringify(found);
    if (text === shown) return watch(wanted());
    shown = text;
    summary.textContent = found.summary;
    // Shown first, so that a long list finds the height of its entries.
    box.hidden = found.entries.length === 0;
    fillList(list, found.entries.length, (i) => {
      const { line, label, state, verdict, where } = found.entries[i];
      const item = document.createElement('li');
      const button = document.createElement('button');
      const words = document.createElement('span');
      button.type = 'button';
      button.textContent = label;
      words.className = state;
      words.textContent = verdict;
      button.append(words);
      if (where) {
        const said = document.createElement('span');
        said.className = 'where';
        said.textContent = ` ${where}`;
        button.append(said);
      }
      button.addEventListener('click', () => goToLine(editor, line));
      item.append(button);
      return item;
    });
    watch(wanted());
  };
  // As the text is edited, once the typing pauses.
  editor.onUpdate((update) => {
    if (!update.docChanged) return;
    watch(wanted());
    clearTimeout(timer);
    timer = setTimeout(() => draw(), 300);
  });
  draw();
  return {
    element: box,
    update({ settled, told }) {
      if (settled === 'command' && wanted()) draw(told?.checks);
    },
  };
}
