/*
 * Sets up two grids and a label once, then redraws them by changing only the texts of items that
 * already exist. The set-up calls therefore come before ShowState and ReadTooltipsFrom, which work
 * on those items, and before WriteHeadings, whose labels need the rows and columns to be there.
 * Set-up and redraw share one numbering: memory words run down a column before going on to the
 * next.
 */
#include "ui/machine_view.h"

#include <QHeaderView>
#include <QLabel>
#include <QString>
#include <QTableWidget>

#include "session/accessible_names.h"
#include "ui/fonts.h"
#include "ui/message_text.h"

namespace kestrin {
namespace {

constexpr int HeadingWidth = 22;
// With the heading, the memory grid's columns take 22 + 4 * 118 = 494 pixels, which leaves 21 of
// the 515 the window gives it for the scroll bar.
constexpr int ColumnWidth = 118;
constexpr int RowHeight = 20;

// A cell of either grid: its text is what ShowState wrote; its tooltip, and
// its accessible name and description, are asked for when they are wanted,
// so that drawing a picture costs no more than its texts.
class TWordItem : public QTableWidgetItem {
 public:
  explicit TWordItem(int word) : Word(word) {}
  // Not owned, and shared by the cells of both grids. While it is null, the tooltip and
  // description come from the base class like any other role.
  const std::function<std::string(int)>* Reading = nullptr;

  QVariant data(int role) const override {
    switch (role) {
      case Qt::AccessibleTextRole:
        // text() asks data() for the display role, which goes to the base class, so this call does
        // not come back here.
        return ToQString(CellName(Word, text().toStdString()));
      case Qt::ToolTipRole:
      case Qt::AccessibleDescriptionRole:
        if (Reading != nullptr) return DisplayText((*Reading)(Word));
        break;
      default:
        break;
    }
    return QTableWidgetItem::data(role);
  }

 private:
  int Word;  // the memory word, or ACCell, MQCell
};

// What both grids share: the cell font, 118 by 20 cells, grid lines, no
// editing, one cell selected at most, and headings that neither resize nor
// highlight.
void SetUpGrid(QTableWidget& grid, int rows, int columns, bool isMemory) {
  grid.setFont(CourierFont(13));
  grid.setFrameShape(QFrame::NoFrame);
  grid.setShowGrid(true);
  grid.setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid.setSelectionMode(QAbstractItemView::SingleSelection);
  grid.setSelectionBehavior(QAbstractItemView::SelectItems);
  grid.setWordWrap(false);
  grid.setCornerButtonEnabled(false);
  grid.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The counts come before the items, because setItem places an item only in a cell that exists.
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
      // Memory row 5, column 2 is word 2 * 256 + 5 = 517; in the register grid the row alone
      // chooses the register.
      auto* item = new TWordItem(isMemory ? c * MemoryRows + r : (r == 0 ? ACCell : MQCell));
      // Replaces the default flags, so a cell can be neither edited nor dragged. The grid owns the
      // item once it is set.
      item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      grid.setItem(r, c, item);
    }
  }
}

}  // namespace

void SetUpRegisterGrid(QTableWidget& registers) {
  SetUpGrid(registers, 2, 1, false);
  registers.horizontalHeader()->hide();
  registers.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void SetUpMemoryGrid(QTableWidget& memory) {
  SetUpGrid(memory, MemoryRows, MemoryColumns, true);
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
    rows << ToQString(RowHeading(i));
  memory.setVerticalHeaderLabels(rows);
}

void ShowState(const TMachinePicture& machine, QTableWidget& registers, QTableWidget& memory,
               QLabel& label) {
  registers.item(0, 0)->setText(QString::fromLatin1(machine.AC));
  registers.item(1, 0)->setText(QString::fromLatin1(machine.MQ));
  // The index repeats the formula that numbered the items, so a cell's text and its tooltip
  // concern the same word; change both together.
  for (int c = 0; c < MemoryColumns; ++c)
    for (int r = 0; r < MemoryRows; ++r)
      memory.item(r, c)->setText(QString::fromLatin1(machine.Word(static_cast<std::size_t>(c * MemoryRows + r))));
  label.setText(QString::fromLatin1(machine.Cell));
}

void ReadTooltipsFrom(QTableWidget& registers, QTableWidget& memory,
                      const std::function<std::string(int)>& reading) {
  // Each item keeps the address of reading, not a copy, so a function assigned to the same object
  // later is used without another call.
  for (QTableWidget* grid : {&registers, &memory})
    for (int r = 0; r < grid->rowCount(); ++r)
      for (int c = 0; c < grid->columnCount(); ++c)
        if (auto* item = dynamic_cast<TWordItem*>(grid->item(r, c))) item->Reading = &reading;
}

}  // namespace kestrin
