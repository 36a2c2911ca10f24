// The page's own commands and notes around the window: the work kept from an
// earlier visit comes back, a link's program opens, Copy link makes a link
// of the text, Keys lists every key. The notes line (NoteL) says what
// happened.
import { editorText, programText } from './editor.js';
import { fillKeyList } from './keys.js';
import { MaxLinkLength, forgetLink, holdsProgram, linkOf, programOfLink, shareLink } from './share.js';
import { keepWork, keptWork } from './storage.js';
import { WordForms } from './machine_view.js';

const byId = (id) => document.getElementById(id);

// core: the page's core; editor; schemes: the names of the colour schemes;
// chooseScheme(name) chooses one; toolBar: its buttons; keys: the keymap's
// entries (keys.js); run(command) runs a function as a command, one at a
// time; ownCommand() tells the session of a command of the page's own;
// showMessage(kind, text) shows a message box.
export function startWork({ core, editor, toolBar, keys: keymap, schemes, chooseScheme, chooseWords, run, ownCommand, showMessage }) {
  // A note about the text holds until the text is edited.
  let noteOfText = false;
  const note = (text, { ofText = true } = {}) => {
    byId('NoteL').textContent = text;
    noteOfText = ofText;
  };
  // Once the work kept is another's (another tab's, or a text the page did
  // not restore), this tab keeps nothing over it until the student chooses.
  const keepButton = byId('KeepButton');
  const hold = (why) => {
    keeper.hold();
    keepButton.hidden = false;
    note(`${why} This tab keeps nothing over it until you choose Keep this tab's work.`, { ofText: false });
  };
  const keeper = keepWork(editor, schemes[0],
    () => note('This browser keeps nothing of your work: save it to a file.', { ofText: false }),
    () => hold('Another tab changed the work kept in this browser.'));
  keepButton.addEventListener('click', () => {
    keepButton.hidden = true;
    keeper.resume();
    note("This tab's work is the one kept now.", { ofText: false });
  });

  // The program of a link, as if opened from a file: the core reads its
  // bytes within the limits of a program text. It is only put into the
  // editor, never run, and the editor's undo brings back the text before.
  async function openLink(address) {
    let opened;
    try {
      const limit = core.maxFileBytes();
      const { bytes, more } = await programOfLink(address, limit);
      opened = more ? { error: core.fileSizeError(limit, true) } : core.openedText(bytes);
    } catch (error) {
      opened = { error: error.message };
    }
    if (opened.error !== undefined) {
      await showMessage('Error', `Cannot open the program of the link: ${opened.error.replace(/\.$/, '')}.`);
      return;
    }
    const before = editor.text();
    editor.setText(editorText(opened.text));
    forgetLink();
    note(before === '' || before === editor.text() ? 'The program of the link is in the editor.'
      : "The program of the link is in the editor; the editor's undo (Ctrl+Z) brings back your text.");
  }
  // A link pasted into the address of the open page changes only its fragment.
  window.addEventListener('hashchange', () => {
    if (!holdsProgram(location.href)) return;
    if (toolBar.buttons.OpenButton.disabled) {
      note('Leave execution (Reload program), then open the link again.');
      return;
    }
    const address = location.href;
    run(async () => {
      ownCommand();
      await openLink(address);
    });
  });
  // Once the text changes, the address no longer holds it.
  editor.onUpdate((update) => {
    if (!update.docChanged) return;
    if (holdsProgram(location.href)) forgetLink();
    if (noteOfText) note('', { ofText: false });
  });

  byId('LinkButton').addEventListener('click', () => run(async () => {
    ownCommand();
    const link = await linkOf(programText(editor.text()));
    if (link.length > MaxLinkLength) {
      note(`The link to this program would be ${link.length} characters, too long to share by link `
        + `(a browser opens at most ${MaxLinkLength}): save it to a file instead.`);
      return;
    }
    const copied = await shareLink(link);
    note(copied ? `The link to this program (${link.length} characters) is in the address bar and copied.`
      : `The link to this program (${link.length} characters) is in the address bar; copy it from there.`);
  }));

  const keys = byId('KeysD');
  fillKeyList(byId('KeysList'), keymap);
  byId('KeysButton').addEventListener('click', () => {
    const before = document.activeElement;
    keys.showModal();
    byId('KeysDOK').focus();
    keys.addEventListener('close', () => before?.focus(), { once: true });
  });
  byId('KeysDOK').addEventListener('click', () => keys.close());

  return {
    // The scheme chosen, to be kept.
    keepScheme: (name) => keeper.scheme(name),
    // The form of the memory's words chosen, to be kept.
    keepWords: (form) => keeper.words(form),
    // When the page opens: the kept work, then the program of a link over it.
    async open() {
      const address = location.href;
      const kept = keptWork();
      // A kept text is restored only within the limits of a program text;
      // one beyond them stays kept as it is.
      const refused = kept && kept.text !== '' ? core.textError(programText(kept.text)) : '';
      if (refused) hold(`Your text from the last visit is not in the editor: ${refused.replace(/\.$/, '')}. It stays kept as it was.`);
      if (kept && schemes.includes(kept.scheme)) chooseScheme(kept.scheme);
      if (kept && WordForms.includes(kept.words) && kept.words !== 'hex') chooseWords(kept.words);
      if (kept && kept.text !== '' && !refused) {
        editor.setText(kept.text, kept.breakpoints);
        note("Your text from the last visit is back; the editor's undo (Ctrl+Z) takes it away.");
      }
      if (holdsProgram(address)) await openLink(address);
    },
  };
}
