// The text of the window's message boxes, which can run to a report of many
// thousands of lines: the box stays Qt's message box, and a text longer than
// the screen holds scrolls inside it.
#pragma once

class QMessageBox;

namespace kestrin {

// Call once the box has its text (plain text), before it is shown. A text
// that fits is left to the box's own label. A longer one is shown instead in
// a read-only text view in the label's place, as tall as the screen allows,
// which lays out only the lines in sight; the hidden label keeps the text,
// so the box's text() and Ctrl+C still give all of it.
void LetMessageTextScroll(QMessageBox& box);

}  // namespace kestrin
