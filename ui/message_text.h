// The session's texts on the window's screen, and the text of its message
// boxes, which can run to a report of many thousands of lines: the box stays
// Qt's message box, and a text longer than the screen holds scrolls inside
// it.
#pragma once

#include <QString>
#include <string_view>

class QMessageBox;

namespace kestrin {

// A text of the session (UTF-8) as Qt's.
QString ToQString(std::string_view text);
// The same for the screen: each LF CR line break of the session's texts
// becomes one line break.
QString DisplayText(std::string_view text);

// Call once the box has its text (plain text), before it is shown. A text
// that fits is left to the box's own label. A longer one is shown instead in
// a read-only text view in the label's place, as tall as the screen allows,
// which lays out only the lines in sight; the hidden label keeps the text,
// so the box's text() and Ctrl+C still give all of it.
void LetMessageTextScroll(QMessageBox& box);

}  // namespace kestrin
