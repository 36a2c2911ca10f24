#include "ui/machine_view.h"

#include <QHeaderView>
#include <QLabel>
#include <QString>
#include <QTableWidget>

#include "machine/cell_text.h"
#include "machine/word.h"

namespace kestrin {
namespace {

constexpr int HeadingWidth = 22;
constexpr int ColumnWidth = 118;
constexpr int RowHeight = 20;

QString HexText(const TWord& word) { return QString::fromLatin1(ToHexText(word)); }

// What both grids share: the cell font, 118 by 20 cells, grid lines, no
// editing, one cell selected at most, and headings that neither resize nor
// highlight.
void SetUpGrid(QTableWidget& grid, int rows, int columns) {
  grid.setFont(CourierFont(13));
  grid.setFrameShape(QFrame::NoFrame);
  grid.setShowGrid(true);
  grid.setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid.setSelectionMode(QAbstractItemView::SingleSelection);
  grid.setSelectionBehavior(QAbstractItemView::SelectItems);
  grid.setWordWrap(false);
  grid.setCornerButtonEnabled(false);
  grid.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid.setRowCount(rows);
  grid.setColumnCount(columns);

  for (QHeaderView* header : {grid.horizontalHeader(), grid.verticalHeader()}) {
    header->setFont(grid.font());
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    header->setMinimumSectionSize(1);
    header->setSectionResizeMode(QHeaderView::Fixed);
  }
  grid.horizontalHeader()->setDefaultSectionSize(ColumnWidth);
  grid.verticalHeader()->setDefaultSectionSize(RowHeight);

  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      auto* item = new QTableWidgetItem;
      item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      grid.setItem(r, c, item);
    }
  }
}

}  // namespace

QFont CourierFont(int pixelSize, bool bold) {
  QFont font;
  font.setFamilies({QStringLiteral("Courier New"), QStringLiteral("Liberation Mono")});
  font.setStyleHint(QFont::TypeWriter);
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  return font;
}

void SetUpRegisterGrid(QTableWidget& registers) {
  SetUpGrid(registers, 2, 1);
  registers.horizontalHeader()->hide();
  registers.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void SetUpMemoryGrid(QTableWidget& memory) {
  SetUpGrid(memory, MemoryRows, MemoryColumns);
  memory.horizontalHeader()->setFixedHeight(RowHeight);
  memory.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void SetUpCurrentLabel(QLabel& label) {
  label.setFont(CourierFont(35, true));
  label.setText(QStringLiteral("000:L"));
  label.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void WriteHeadings(QTableWidget& registers, QTableWidget& memory) {
  registers.verticalHeader()->setFixedWidth(HeadingWidth);
  registers.setVerticalHeaderLabels({QStringLiteral("AC"), QStringLiteral("MQ")});

  memory.verticalHeader()->setFixedWidth(HeadingWidth);
  QStringList columns;
  for (int i = 0; i < MemoryColumns; ++i) columns << QString::number(i);
  memory.setHorizontalHeaderLabels(columns);
  QStringList rows;
  for (int i = 0; i < MemoryRows; ++i)
    rows << QString::fromLatin1(ByteToHex(static_cast<std::uint8_t>(i)));
  memory.setVerticalHeaderLabels(rows);
}

void ShowState(const TIAS& machine, QTableWidget& registers, QTableWidget& memory,
               QLabel& label) {
  registers.item(0, 0)->setText(HexText(machine.AC));
  registers.item(1, 0)->setText(HexText(machine.MQ));
  for (int c = 0; c < MemoryColumns; ++c)
    for (int r = 0; r < MemoryRows; ++r)
      memory.item(r, c)->setText(HexText(machine.Memory[c * MemoryRows + r]));
  label.setText(QString::fromLatin1(CellText(machine.PC, machine.RightHalf)));
}

}  // namespace kestrin
