#include "ui/machine_view.h"

#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QString>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include "machine/cell_text.h"
#include "machine/readings.h"
#include "machine/word.h"

namespace kestrin {
namespace {

constexpr int HeadingWidth = 22;
constexpr int ColumnWidth = 118;
constexpr int RowHeight = 20;

QString HexText(const TWord& word) { return QString::fromLatin1(ToHexText(word)); }

// The register grid's rows in TWordItem's numbering.
constexpr int ACItem = -1;
constexpr int MQItem = -2;

// A cell of either grid: its text is what ShowState wrote; its tooltip is
// read, when asked for, from the words the window last showed.
class TWordItem : public QTableWidgetItem {
 public:
  explicit TWordItem(int word) : Word(word) {}
  const TShownWords* Shown = nullptr;

  QVariant data(int role) const override {
    if (role != Qt::ToolTipRole || Shown == nullptr) return QTableWidgetItem::data(role);
    if (Word == ACItem) return DisplayText(WordReading("AC", Shown->AC));
    if (Word == MQItem) return DisplayText(WordReading("MQ", Shown->MQ));
    const auto word = static_cast<std::uint16_t>(Word);
    return DisplayText(WordReading(WordName(word), Shown->Memory[word], Shown->Lines[2u * word],
                                   Shown->Lines[2u * word + 1]));
  }

 private:
  int Word;  // the memory word, or ACItem, MQItem
};

// Paints the cells as usual, and a frame inside the marked one in the grid's
// text colour.
class TMarkDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  int Word = -1;

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    QStyledItemDelegate::paint(painter, option, index);
    if (index.column() * MemoryRows + index.row() != Word) return;
    painter->save();
    QPen pen(option.palette.color(QPalette::Text), 2);
    pen.setJoinStyle(Qt::MiterJoin);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(QRectF(option.rect).adjusted(1, 1, -2, -2));
    painter->restore();
  }
};

TMarkDelegate* MarkOf(const QTableWidget& memory) {
  return dynamic_cast<TMarkDelegate*>(memory.itemDelegate());
}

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
      auto* item = new TWordItem(isMemory ? c * MemoryRows + r : (r == 0 ? ACItem : MQItem));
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
  SetUpGrid(registers, 2, 1, false);
  registers.horizontalHeader()->hide();
  registers.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void SetUpMemoryGrid(QTableWidget& memory) {
  SetUpGrid(memory, MemoryRows, MemoryColumns, true);
  memory.setItemDelegate(new TMarkDelegate(&memory));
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

QString DisplayText(std::string_view text) {
  QString shown = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  shown.replace(QString::fromLatin1(LineBreak.data(), static_cast<qsizetype>(LineBreak.size())),
                QStringLiteral("\n"));
  return shown;
}

void ReadTooltipsFrom(QTableWidget& registers, QTableWidget& memory, const TShownWords& shown) {
  for (QTableWidget* grid : {&registers, &memory})
    for (int r = 0; r < grid->rowCount(); ++r)
      for (int c = 0; c < grid->columnCount(); ++c)
        if (auto* item = dynamic_cast<TWordItem*>(grid->item(r, c))) item->Shown = &shown;
}

void MarkWord(QTableWidget& memory, int word) {
  TMarkDelegate* mark = MarkOf(memory);
  if (mark == nullptr) return;
  if (word < 0 || word >= MemorySize) word = -1;
  if (mark->Word == word) return;
  for (const int w : {mark->Word, word})
    if (w >= 0) memory.viewport()->update(memory.visualRect(memory.model()->index(w % MemoryRows, w / MemoryRows)));
  mark->Word = word;
}

int MarkedWord(const QTableWidget& memory) {
  const TMarkDelegate* mark = MarkOf(memory);
  return mark == nullptr ? -1 : mark->Word;
}

void EmphasiseChanged(QTableWidget& registers, QTableWidget& memory, bool ac, bool mq,
                      const std::bitset<MemorySize>& changed) {
  const QFont bold = CourierFont(13, true);
  // Only the cells whose emphasis changes are touched: a font set on an item
  // redraws it.
  const auto emphasise = [&bold](QTableWidgetItem* item, bool on) {
    if (item->data(Qt::FontRole).isValid() == on) return;
    item->setData(Qt::FontRole, on ? QVariant(bold) : QVariant());
  };
  emphasise(registers.item(0, 0), ac);
  emphasise(registers.item(1, 0), mq);
  for (int c = 0; c < MemoryColumns; ++c)
    for (int r = 0; r < MemoryRows; ++r) emphasise(memory.item(r, c), changed[c * MemoryRows + r]);
}

}  // namespace kestrin
