// The colours of the program text: each line's tokens (the instruction's
// name, its address and half, a data word's sign digit and other digits, a
// comment, an expectation line) as the core reads them, drawn as marks of
// the classes cm-token-<kind>, which the scheme colours (page.css). Only the
// lines in view are read, in one call to the core, and a line read once is
// not read again while its text stays.
import { RangeSetBuilder } from '@codemirror/state';
import { Decoration, ViewPlugin } from '@codemirror/view';

// The most lines whose tokens are kept; beyond it the store starts afresh.
const keptLines = 4000;

// lineTokens(text) is the core's: for each line of text (every line
// followed by "\n"), [from, to, kind, ...].
export function textColours(lineTokens) {
  const marks = new Map();
  const mark = (kind) => {
    if (!marks.has(kind)) marks.set(kind, Decoration.mark({ class: `cm-token-${kind}` }));
    return marks.get(kind);
  };
  const read = new Map();

  function decorations(view) {
    const { doc } = view.state;
    const lines = [];
    for (const { from, to } of view.visibleRanges) {
      for (let n = doc.lineAt(from).number; n <= doc.lineAt(to).number; ++n)
        if (lines.length === 0 || lines[lines.length - 1].number < n) lines.push(doc.line(n));
    }
    const unread = [...new Set(lines.map((line) => line.text).filter((text) => !read.has(text)))];
    if (unread.length > 0) {
      if (read.size + unread.length > keptLines) read.clear();
      const tokens = lineTokens(unread.map((text) => `${text}\n`).join(''));
      unread.forEach((text, i) => read.set(text, tokens[i] || []));
    }
    const builder = new RangeSetBuilder();
    for (const line of lines) {
      const tokens = read.get(line.text);
      for (let i = 0; i + 2 < tokens.length; i += 3)
        builder.add(line.from + tokens[i], line.from + tokens[i + 1], mark(tokens[i + 2]));
    }
    return builder.finish();
  }

  return ViewPlugin.fromClass(class {
    constructor(view) { this.decorations = decorations(view); }
    update(update) {
      if (update.docChanged || update.viewportChanged) this.decorations = decorations(update.view);
    }
  }, { decorations: (plugin) => plugin.decorations });
}
