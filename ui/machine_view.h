// The picture of the machine: the register grid, the memory grid and the
// current-cell label. The grids' headings are Qt's header views, so grid
// cell (column c + 1, row r + 1) is model()->index(r, c), and memory word
// c * 256 + r sits in row r, column c.
#pragma once

#include <QFont>

#include "machine/ias.h"

class QLabel;
class QTableWidget;

namespace kestrin {

inline constexpr int MemoryRows = 256;
inline constexpr int MemoryColumns = 4;

// "Courier New", or a font of the same metrics where it is not installed.
QFont CourierFont(int pixelSize, bool bold = false);

// Sizes, fonts, scrolling and the cell items; every cell is made once here
// and afterwards only gets new text.
void SetUpRegisterGrid(QTableWidget& registers);
void SetUpMemoryGrid(QTableWidget& memory);
void SetUpCurrentLabel(QLabel& label);

// The fixed headings ("AC", "MQ", "0".."3", "00".."FF") and the width of the
// heading column; written once, when the window is made.
void WriteHeadings(QTableWidget& registers, QTableWidget& memory);

// Rewrites both registers, all 1024 words and the label from the machine.
void ShowState(const TIAS& machine, QTableWidget& registers, QTableWidget& memory,
               QLabel& label);

}  // namespace kestrin
