// The colour schemes (session/colour_schemes.h) applied to the editor and
// the machine view.
#pragma once

#include <QColor>

#include "session/colour_schemes.h"

class QLabel;
class QTableView;

namespace kestrin {
class TProgramEditor;

inline QColor ToQColor(const TRgb& colour) { return QColor(colour.Red, colour.Green, colour.Blue); }

// Sets, in this order, the editor's background and text, each grid's cell
// background, heading background and text, and the label's text colour.
// The editor's gutter takes the grids' heading colours, and its next line a
// blend of the editor's text into its background.
void ApplyScheme(const TColourScheme& scheme, TProgramEditor& editor,
                 QTableView& registers, QTableView& memory, QLabel& label);

}  // namespace kestrin
