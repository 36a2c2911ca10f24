// The picture of the machine: the register grid, the memory grid and the
// current-cell label, drawn from the session's picture (session/view.h). The
// grids' headings are Qt's header views, so grid cell (column c + 1, row
// r + 1) is model()->index(r, c), and memory word c * 256 + r sits in row r,
// column c. Every cell is in the grid's own font and colours: the view marks
// nothing, and never scrolls the memory grid by itself.
#pragma once

#include <functional>
#include <string>

#include "session/view.h"

class QLabel;
class QTableWidget;

namespace kestrin {

inline constexpr int MemoryRows = 256;
inline constexpr int MemoryColumns = 4;

// Sizes, fonts, scrolling and the cell items; every cell is made once here
// and afterwards only gets new text.
void SetUpRegisterGrid(QTableWidget& registers);
void SetUpMemoryGrid(QTableWidget& memory);
void SetUpCurrentLabel(QLabel& label);

// The fixed headings ("AC", "MQ", "0".."3", "00".."FF") and the width of the
// heading column; written once, when the window is made.
void WriteHeadings(QTableWidget& registers, QTableWidget& memory);

// Rewrites both registers, all 1024 words and the label.
void ShowState(const TMachinePicture& machine, QTableWidget& registers, QTableWidget& memory,
               QLabel& label);

// The cells' tooltips: every reading of the cell's word, asked of reading
// (memory word 0 to 1023, AC 1024, MQ 1025) only when the tooltip is
// wanted, so that showing the machine costs nothing more. reading must
// outlive the grids.
void ReadTooltipsFrom(QTableWidget& registers, QTableWidget& memory,
                      const std::function<std::string(int)>& reading);

}  // namespace kestrin
