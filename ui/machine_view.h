// The picture of the machine: the register grid, the memory grid and the
// current-cell label. The grids' headings are Qt's header views, so grid
// cell (column c + 1, row r + 1) is model()->index(r, c), and memory word
// c * 256 + r sits in row r, column c.
#pragma once

#include <QFont>
#include <QString>
#include <array>
#include <cstdint>
#include <bitset>
#include <string_view>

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

// A core text for the screen: each LF CR line break becomes one line break.
QString DisplayText(std::string_view text);

// What the cells' tooltips read (every reading of the word, machine/
// readings.h): the words as last shown, and for each half of memory the
// program line that placed it (0 for none). The window keeps one and renews
// it whenever it shows the machine; the tooltips are worked out only when
// asked for, so showing the machine costs nothing more.
struct TShownWords {
  TWord AC, MQ;
  std::array<TWord, MemorySize> Memory{};
  std::array<std::uint32_t, 2 * MemorySize> Lines{};
};
void ReadTooltipsFrom(QTableWidget& registers, QTableWidget& memory, const TShownWords& shown);

// Frames the memory cell of word, the next instruction's; a word outside
// memory frames none. The cells keep their texts and colours.
void MarkWord(QTableWidget& memory, int word);
// The framed word, or -1.
int MarkedWord(const QTableWidget& memory);

// Bold for the registers and words that the last command changed, the
// grid's own font for every other cell.
void EmphasiseChanged(QTableWidget& registers, QTableWidget& memory, bool ac, bool mq,
                      const std::bitset<MemorySize>& words);

}  // namespace kestrin
