// The exercise's checks: the text's "; expect" lines, each with its verdict
// on the last run that came to an end since the load, read and judged by the
// core as kestrin-run reads and judges them; choosing one takes the editor's
// cursor to its line. The box is hidden while the text has none.
import { goToLine, onEditorUpdate } from './aids.js';
import { fillList } from './dom.js';

// checks() is the core's answer for the text as it stands: { summary,
// checks: [{ line, text, state, verdict }] }; watch(wanted) tells the
// session whether the panel wants them after each command. A panel of the
// page (main.js), drawn again after every command with the checks the
// session told.
export function createChecks(editor, box, summary, list, checks, watch) {
  let shown = '';
  let asked = null;  // the text last asked about
  let timer = 0;
  // A text without checks has none after a command either.
  const wanted = () => !box.hidden || editor.text() !== asked;
  const draw = (known) => {
    clearTimeout(timer);
    asked = editor.text();
    const found = known ?? checks();
    const text = JSON.stringify(found);
    if (text === shown) return watch(wanted());
    shown = text;
    summary.textContent = found.summary;
    // Shown first, so that a long list finds the height of its entries.
    box.hidden = found.checks.length === 0;
    fillList(list, found.checks.length, (i) => {
      const { line, text, state, verdict } = found.checks[i];
      const item = document.createElement('li');
      const button = document.createElement('button');
      const words = document.createElement('span');
      button.type = 'button';
      button.textContent = `Line ${line}: ${text} - `;
      words.className = state;
      words.textContent = verdict;
      button.append(words);
      button.addEventListener('click', () => goToLine(editor, line));
      item.append(button);
      return item;
    });
    watch(wanted());
  };
  // As the text is edited, once the typing pauses.
  onEditorUpdate((update) => {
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
