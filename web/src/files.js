// Open and Save of program text files in the browser.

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
