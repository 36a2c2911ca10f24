// The colours of the program text: each line's tokens (the instruction's
// name, its address and half, a data word's sign digit and other digits, a
// comment, an expectation line) as the core reads them, drawn as marks of
// the classes ed-token-<kind>, which the scheme colours (page.css). The
// lines not yet read are read in one call to the core, and a line read once
// is not read again while its text stays.

// The most line texts whose tokens are kept; beyond it the store starts afresh.
const keptLines = 4000;

// lineTokens(text) is the core's: for each line of text (every line
// followed by "\n"), [from, to, kind, ...]. Gives the editor's source of
// tokens: for lines [{ text }], each line's tokens.
export function textColours(lineTokens) {
  const read = new Map();
  return (lines) => {
    const texts = [...new Set(lines.map((line) => line.text))];
    let unread = texts.filter((text) => !read.has(text));
    if (unread.length > 0) {
      if (read.size + unread.length > keptLines) {
        read.clear();
        unread = texts;
      }
      const tokens = lineTokens(unread.map((text) => `${text}\n`).join(''));
      unread.forEach((text, i) => read.set(text, tokens[i] || []));
    }
    return lines.map((line) => read.get(line.text) || []);
  };
}
