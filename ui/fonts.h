// The fonts of the window.
#pragma once

#include <QFont>

namespace kestrin {

// "Courier New", or a font of the same metrics where it is not installed:
// the editor, the grids and the current-cell label.
QFont CourierFont(int pixelSize, bool bold = false);
// A narrow sans-serif ("Liberation Sans Narrow", "Arial Narrow"): the
// editor's gutter, whose digits are to be large and its strip narrow.
QFont NarrowFont(int pixelSize);
// "MS Sans Serif", or a font like it: everything else.
QFont WindowFont();

}  // namespace kestrin
