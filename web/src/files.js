// Open and Save of program text files in the browser, and New, Open and
// Save as the page's commands.
import { chooseProgram, showMessage } from './dialogs.js';
import { editorText, programText } from './editor.js';
// Messages end with a full stop as the core's do (KestrinWithFullStop, unpack.js's).

// The bytes of a chosen file or sample; the core tells whether they are a
// program text. A file is read only when sizeError(its size), the core's,
// finds no reason to refuse it before reading. Throws an Error with the
// reason, or the browser's when the file cannot be read.
export async function programBytes(chosen, sizeError) {
  if (chosen.bytes) return chosen.bytes;
  const refused = sizeError(chosen.file.size);
  if (refused) throw new Error(refused);
  return new Uint8Array(await chosen.file.arrayBuffer());
}

// Writes the bytes through the browser's file-saving dialog where it has
// one, otherwise as a download. Returns false when the user cancelled;
// throws an Error naming the file and the cause when writing failed.
export async function saveBytes(bytes, name) {
  if (typeof window.showSaveFilePicker === 'function') {
    let handle;
    try {
      handle = await window.showSaveFilePicker({
        suggestedName: name,
        types: [{ description: 'Text File (*.txt)', accept: { 'text/plain': ['.txt'] } }],
      });
    } catch (error) {
      if (error.name === 'AbortError') return false;
      throw new Error(`Cannot save ${name}: ${error.message}`);
    }
    // The browser writes to a temporary file and replaces the old one only
    // on close, so a failed save leaves the old file as it was.
    try {
      const writable = await handle.createWritable();
      await writable.write(bytes);
      await writable.close();
    } catch (error) {
      throw new Error(`Cannot save ${handle.name}: ${error.message}`);
    }
    return true;
  }
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([bytes], { type: 'text/plain' }));
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  // Kept a while: the download may start after this returns.
  setTimeout(() => URL.revokeObjectURL(link.href), 30000);
  return true;
}

// New, Open and Save, the page's own commands (the tool bar's "new", "open"
// and "save"), on the editor and the core's reading and writing of a
// program file; ownCommand() tells the session of each. Leaving the page
// asks first while the editor holds a text that differs from the one last
// opened or saved (an empty editor holds nothing to lose).
export function createFileCommands({ core, editor, ownCommand }) {
  let fileName = 'program.txt';
  let savedText = '';
  const unsaved = () => editor.text() !== '' && editor.text() !== savedText;
  window.addEventListener('beforeunload', (event) => {
    if (!unsaved()) return;
    event.preventDefault();
    event.returnValue = '';
  });

  // New and Open leave the keys with the editor, as on the desktop, so that
  // Ctrl+Z takes the replaced text back at once.
  const thenEditing = (command) => async () => {
    try {
      await command();
    } finally {
      editor.focus();
    }
  };
  return {
    new: thenEditing(async () => {
      ownCommand();
      editor.setText('');
    }),
    open: thenEditing(async () => {
      ownCommand();
      const chosen = await chooseProgram(KestrinData.samples);
      if (!chosen) return;
      let opened;
      try {
        opened = core.openedText(await programBytes(chosen, core.fileSizeError));
      } catch (error) {
        opened = { error: error.message };
      }
      if (opened.error !== undefined) {
        await showMessage('Error', KestrinWithFullStop(`Cannot open ${chosen.name}: ${opened.error}`));
        return;
      }
      editor.setText(editorText(opened.text));
      fileName = chosen.name;
      savedText = editor.text();
    }),
    save: async () => {
      ownCommand();
      const saving = editor.text();
      try {
        // The bytes the desktop writes; a text that Open would refuse is not
        // written, and the editor keeps it.
        const file = core.fileBytes(programText(saving));
        if (file.error !== undefined) throw new Error(`Cannot save ${core.savedName(fileName)}: ${file.error}`);
        if (await saveBytes(file.bytes, core.savedName(fileName))) savedText = saving;
      } catch (error) {
        await showMessage('Error', KestrinWithFullStop(error.message));
      }
    },
  };
}
