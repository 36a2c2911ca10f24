// The fonts of the window.
#pragma once

#include <QFont>

namespace kestrin {

// "Courier New", or a font of the same metrics where it is not installed:
// the editor, the grids and the current-cell label.
QFont CourierFont(int pixelSize, bool bold = false);
// "MS Sans Serif", or a font like it: everything else.
QFont WindowFont();

}  // namespace kestrin
