// The three colour schemes of the editor and the machine view.
#pragma once

#include <QColor>

class QLabel;
class QPlainTextEdit;
class QTableView;

namespace kestrin {

struct TColourScheme {
  QColor EditorBackground, EditorText;
  QColor CellBackground, HeadingBackground, CellText;
  QColor LabelText;
};

extern const TColourScheme ClassicScheme;
extern const TColourScheme SimpleScheme;
extern const TColourScheme HardcoreScheme;

// Sets, in this order, the editor's background and text, each grid's cell
// background, heading background and text, and the label's text colour.
void ApplyScheme(const TColourScheme& scheme, QPlainTextEdit& editor,
                 QTableView& registers, QTableView& memory, QLabel& label);

}  // namespace kestrin
