// The colours of the program text: each line's tokens (the instruction's
// name, its address and half, a data word's sign digit and other digits, a
// comment, an expectation line) as the core reads them, drawn as marks of
// the classes ed-token-<kind>, which the scheme colours (page.css). The
// lines not yet read are read in one call to the core, and a line read once
// is not read again while its text stays.

// The most line texts whose tokens are kept beyond those of the text now;
// beyond it the store keeps only the text's.
const keptLines = 4000;

// lineTokens(text) is the core's: for each line of text (every line
// followed by "\n"), [from, to, kind, ...]. Gives the editor's source of
// tokens: for lines [{ text }], each line's tokens, the same for a line as
// long as its text stays.
export function textColours(lineTokens) {
  let read = new Map();
  return (lines) => {
    const texts = [...new Set(lines.map((line) => line.text))];
    const unread = texts.filter((text) => !read.has(text));
    if (unread.length > 0) {
      if (read.size + unread.length > keptLines + texts.length)
        read = new Map(texts.filter((text) => read.has(text)).map((text) => [text, read.get(text)]));
      const tokens = lineTokens(unread.map((text) => `${text}\n`).join(''));
      unread.forEach((text, i) => read.set(text, tokens[i] || []));
    }
    return lines.map((line) => read.get(line.text));
  };
}
