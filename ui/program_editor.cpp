#include "ui/program_editor.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QToolTip>
#include <QtMath>
#include <algorithm>

#include "session/accessible_names.h"
#include "session/session.h"
#include "session/text_aids.h"
#include "ui/accessible_interfaces.h"
#include "ui/fonts.h"

namespace kestrin {

// The strip left of the text, painted and clicked through the editor.
class TGutter : public QWidget {
 public:
  explicit TGutter(TProgramEditor* editor) : QWidget(editor), Editor(editor) {
    setObjectName(QStringLiteral("TextGutter"));
  }
  QSize sizeHint() const override { return {Editor->GutterWidth(), 0}; }

 protected:
  void paintEvent(QPaintEvent* event) override { Editor->PaintGutter(event); }
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) Editor->GutterClicked(event->position().toPoint().y());
  }
  bool event(QEvent* event) override {
    if (event->type() != QEvent::ToolTip) return QWidget::event(event);
    auto* help = static_cast<QHelpEvent*>(event);
    Editor->ShowLineToolTip(Editor->LineAt(help->pos().y()), help->globalPos(), this);
    return true;
  }

 private:
  TProgramEditor* Editor;
};

namespace {

// A faulty line's mark, kept with its block.
struct TFaultData : QTextBlockUserData {
  TFaultData(int generation, QString reason) : Generation(generation), Reason(std::move(reason)) {}
  int Generation;
  QString Reason;
};

const QColor BreakpointColour(220, 40, 40);
// An address whose line went elsewhere: amber, apart from a fault's red, and
// seen on the three schemes' papers.
const QColor AddressColour(235, 150, 20);
// An address warning's triangle: amber, of its own beside the faults' red.
const QColor WarningColour(240, 170, 0);
// The gutter's font: 11-pixel digits, narrow, so that four-digit numbers
// and any cell fit in a strip that leaves an 18-character instruction room
// on one line of the 241-pixel editor.
constexpr int GutterPixelSize = 11;
// The strip left of the number that holds the breakpoint's dot.
constexpr int DotColumn = 9;
constexpr int DotSize = 7;
// Between the number and the cell.
constexpr int GutterGap = 3;

// A tooltip shows rich text when its text looks like it; a reason quotes its
// line, which may hold anything, so it goes as escaped text that keeps its
// blanks and wraps.
QString PlainToolTip(const QString& text) {
  return QStringLiteral("<p style='white-space:pre-wrap'>%1</p>").arg(text.toHtmlEscaped());
}

int Digits(int n) {
  int digits = 1;
  while (n >= 10) {
    n /= 10;
    ++digits;
  }
  return digits;
}

}  // namespace

std::vector<TGutterEntry> GutterEntries(std::span<const std::string> lines) {
  std::vector<TGutterEntry> gutter;
  gutter.reserve(lines.size());
  for (const TGutterLine& line : GutterLines(lines))
    gutter.push_back({QString::fromLatin1(line.Cell), line.Instruction, {}});
  for (const TTextWarning& warning : TextWarnings(lines)) {
    QString& text = gutter[warning.Line - 1].Warning;
    if (!text.isEmpty()) text += QLatin1Char('\n');
    text += QString::fromStdString(warning.Reason);
  }
  return gutter;
}

TProgramEditor::TProgramEditor(QWidget* parent)
    : QPlainTextEdit(parent), Gutter(new TGutter(this)), GutterFont(NarrowFont(GutterPixelSize)) {
  InstallAccessibleInterfaces();
  connect(this, &QPlainTextEdit::blockCountChanged, this, [this] { UpdateGutterWidth(); });
  connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect& rect, int dy) {
    if (dy != 0) Gutter->scroll(0, dy);
    else Gutter->update(0, rect.y(), Gutter->width(), rect.height());
    // Scrolled: the lines now in view get their selections, once Qt is done.
    if (FirstShownBlock() != SelectionsFrom) RequestSelections();
  });
  connect(document(), &QTextDocument::contentsChange, this, &TProgramEditor::TextChanged);
  connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this] { DescribeCursorLine(); });
  BlockCount = document()->blockCount();
  Gutter->setFont(GutterFont);
  UpdateGutterWidth();
  DescribeCursorLine();
}

QString TProgramEditor::CursorLineName() const {
  const int line = CursorLine();
  const auto n = static_cast<std::size_t>(line);
  const std::string cell = n <= Lines.size() ? Lines[n - 1].Cell.toStdString() : std::string();
  const QString* reason = FaultOf(textCursor().block());
  const std::string why = reason != nullptr ? reason->toStdString() : std::string();
  const bool breakpoint = std::any_of(BreakpointMarks.begin(), BreakpointMarks.end(),
                                      [line](const TBreakpoint& mark) { return mark.Line == line; });
  const std::string warning = WarningOf(line).toStdString();
  return QString::fromStdString(EditorLineName(
      {n, cell, breakpoint && IsInstruction(line), line == NextLineNumber, reason != nullptr, why, warning}));
}

void TProgramEditor::DescribeCursorLine() {
  // Qt tells a screen reader of the new description (DescriptionChanged),
  // and only when it differs.
  const QString name = CursorLineName();
  if (name != accessibleDescription()) setAccessibleDescription(name);
}

void TProgramEditor::SetGutterLines(std::vector<TGutterEntry> lines) {
  Lines = std::move(lines);
  std::erase_if(BreakpointMarks, [this](const TBreakpoint& mark) { return !IsInstruction(mark.Line); });
  Gutter->update();
  DescribeCursorLine();
}

void TProgramEditor::SetColours(const QColor& background, const QColor& text, const QColor& line,
                                const QColor& fault) {
  GutterPaper = background;
  GutterInk = text;
  LinePaper = line;
  FaultInk = fault;
  ApplySelections();
  Gutter->update();
}

TGutterColumns TProgramEditor::GutterColumns() const {
  const QFontMetricsF metrics(GutterFont);
  // The widest of each kind of character, so that no number and no cell
  // runs over its column whatever the font's widths.
  const auto widest = [&metrics](QLatin1StringView characters) {
    qreal width = 0;
    for (const QChar c : QString(characters)) width = std::max(width, metrics.horizontalAdvance(c));
    return width;
  };
  const qreal digit = widest(QLatin1StringView("0123456789"));
  const qreal hex = widest(QLatin1StringView("0123456789ABCDEF"));
  TGutterColumns columns;
  columns.Number = DotColumn;
  columns.NumberWidth = qCeil(digit * std::max(3, Digits(document()->blockCount())));
  columns.Cell = columns.Number + columns.NumberWidth + GutterGap;
  // as wide as "DDD:R"
  columns.CellWidth =
      qCeil(hex * 3 + metrics.horizontalAdvance(QLatin1Char(':')) + widest(QLatin1StringView("LR")));
  return columns;
}

int TProgramEditor::GutterWidth() const {
  const TGutterColumns columns = GutterColumns();
  return columns.Cell + columns.CellWidth;
}

void TProgramEditor::UpdateGutterWidth() {
  // The text area narrows by the gutter; the editor keeps its size.
  setViewportMargins(GutterWidth(), 0, 0, 0);
  const QRect area = contentsRect();
  Gutter->setGeometry(area.left(), area.top(), GutterWidth(), area.height());
}

void TProgramEditor::resizeEvent(QResizeEvent* event) {
  QPlainTextEdit::resizeEvent(event);
  UpdateGutterWidth();
}

QTextBlock TProgramEditor::BlockOfLine(int line) const {
  return line >= 1 ? document()->findBlockByNumber(line - 1) : QTextBlock();
}

bool TProgramEditor::IsInstruction(int line) const {
  return line >= 1 && static_cast<std::size_t>(line) <= Lines.size() &&
         Lines[static_cast<std::size_t>(line) - 1].Instruction;
}

QString TProgramEditor::GutterText(int line) const {
  QString text = QString::number(line);
  if (line >= 1 && static_cast<std::size_t>(line) <= Lines.size())
    text += QLatin1Char(' ') + Lines[static_cast<std::size_t>(line) - 1].Cell;
  return text;
}

void TProgramEditor::PaintGutter(QPaintEvent* event) {
  QPainter painter(Gutter);
  painter.fillRect(event->rect(), GutterPaper);
  painter.setFont(GutterFont);
  const QFontMetrics metrics(GutterFont);
  const TGutterColumns columns = GutterColumns();
  const int row = fontMetrics().height();
  // The number and the cell stand in the middle of the text's row.
  const int textTop = (row - metrics.height()) / 2;

  const auto holds = [this](int line) {
    return std::any_of(BreakpointMarks.begin(), BreakpointMarks.end(),
                       [line](const TBreakpoint& mark) { return mark.Line == line; });
  };

  QTextBlock block = firstVisibleBlock();
  int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
  while (block.isValid() && top <= event->rect().bottom()) {
    const int bottom = top + qRound(blockBoundingRect(block).height());
    if (block.isVisible() && bottom >= event->rect().top()) {
      const int n = block.blockNumber();
      const int line = n + 1;
      const bool faulty = FaultOf(block) != nullptr;
      const QString number = QString::number(line);
      const QRect numberArea(columns.Number, top + textTop, columns.NumberWidth, metrics.height());
      painter.setPen(faulty ? FaultInk : GutterInk);
      painter.drawText(numberArea, Qt::AlignRight | Qt::AlignTop, number);
      if (faulty) {
        // A second sign beside the colour: the number underlined.
        const int width = metrics.horizontalAdvance(number);
        painter.fillRect(QRect(numberArea.right() + 1 - width, numberArea.top() + metrics.ascent() + 1, width, 1),
                         FaultInk);
      }
      if (static_cast<std::size_t>(line) <= Lines.size())
        painter.drawText(QRect(columns.Cell, top + textTop, columns.CellWidth, metrics.height()),
                         Qt::AlignLeft | Qt::AlignTop, Lines[static_cast<std::size_t>(n)].Cell);
      if (static_cast<std::size_t>(line) <= Lines.size() && !Lines[static_cast<std::size_t>(n)].Warning.isEmpty()) {
        // A triangle round the breakpoint's place, so that both show.
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(WarningColour, 1.5));
        painter.setBrush(Qt::NoBrush);
        const double middle = top + row / 2.0;
        const double half = (DotColumn - 1) / 2.0;
        const QPointF corners[3] = {{DotColumn / 2.0, middle - half}, {DotColumn / 2.0 + half, middle + half},
                                    {DotColumn / 2.0 - half, middle + half}};
        painter.drawPolygon(corners, 3);
      }
      if (holds(line)) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(BreakpointColour);
        painter.drawEllipse(QRect(1, top + (row - DotSize) / 2, DotSize, DotSize));
        painter.setBrush(Qt::NoBrush);
        painter.setRenderHint(QPainter::Antialiasing, false);
      }
    }
    block = block.next();
    top = bottom;
  }
}

QString TProgramEditor::WarningOf(int line) const {
  return line >= 1 && static_cast<std::size_t>(line) <= Lines.size()
             ? Lines[static_cast<std::size_t>(line) - 1].Warning
             : QString();
}

int TProgramEditor::LineAt(int y) const {
  const QTextBlock block = cursorForPosition(QPoint(0, y)).block();
  const QRectF area = blockBoundingGeometry(block).translated(contentOffset());
  // Below the last line the nearest block is no line under the mouse.
  return block.isValid() && y >= area.top() && y < area.bottom() ? block.blockNumber() + 1 : 0;
}

void TProgramEditor::ShowLineToolTip(int line, const QPoint& globalPos, QWidget* over) {
  QString text;
  if (const QString* reason = line >= 1 ? FaultOf(BlockOfLine(line)) : nullptr) text = *reason;
  if (const QString warning = WarningOf(line); !warning.isEmpty())
    text += (text.isEmpty() ? QString() : QStringLiteral("\n")) + warning;
  if (text.isEmpty()) QToolTip::hideText();
  else QToolTip::showText(globalPos, PlainToolTip(text), over);
}

void TProgramEditor::GutterClicked(int y) {
  const QTextBlock block = cursorForPosition(QPoint(0, y)).block();
  if (block.isValid()) ToggleBreakpoint(block.blockNumber() + 1);
}

void TProgramEditor::ToggleBreakpoint(int line) {
  const QTextBlock block = BlockOfLine(line);
  if (!block.isValid() || !IsInstruction(line)) return;
  const auto at = std::lower_bound(BreakpointMarks.begin(), BreakpointMarks.end(), line,
                                   [](const TBreakpoint& mark, int n) { return mark.Line < n; });
  if (at != BreakpointMarks.end() && at->Line == line) BreakpointMarks.erase(at);
  else BreakpointMarks.insert(at, {line, block.position()});
  Gutter->update();
  DescribeCursorLine();
}

void TProgramEditor::NoteBreakpointStarts() {
  for (TBreakpoint& mark : BreakpointMarks) mark.Start = BlockOfLine(mark.Line).position();
}

void TProgramEditor::ClearBreakpoints() {
  BreakpointMarks.clear();
  BlockCount = document()->blockCount();
  Gutter->update();
  DescribeCursorLine();
}

std::vector<int> TProgramEditor::Breakpoints() const {
  std::vector<int> lines;
  for (const TBreakpoint& mark : BreakpointMarks)
    if (IsInstruction(mark.Line)) lines.push_back(mark.Line);
  return lines;
}

void TProgramEditor::SetReadOnly(bool readOnly) {
  setReadOnly(readOnly);
  if (readOnly) setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

int TProgramEditor::CursorLine() const { return textCursor().blockNumber() + 1; }

void TProgramEditor::SetNextLine(int line) {
  NextLineNumber = line;
  // Scrolled first, so that the selections are those of the lines in view.
  // Scrolled only when not already in full view, so that stepping through
  // the lines on screen keeps the text still.
  if (const QTextBlock block = BlockOfLine(line); block.isValid()) {
    const QRectF shown = blockBoundingGeometry(block).translated(contentOffset());
    if (shown.top() < 0 || shown.bottom() > viewport()->height()) {
      const int rows = std::max(1, viewport()->height() / std::max(1, fontMetrics().lineSpacing()));
      verticalScrollBar()->setValue(std::max(0, block.firstLineNumber() - rows / 3));
    }
  }
  ApplySelections();
  DescribeCursorLine();
}

void TProgramEditor::SetFaultyLines(const std::vector<TLineFault>& lines) {
  ++FaultGeneration;
  // One walk through the blocks, the lines being in order.
  QTextBlock block = document()->begin();
  for (const TLineFault& faulty : lines) {
    while (block.isValid() && block.blockNumber() + 1 < faulty.Line) block = block.next();
    if (!block.isValid()) break;
    if (block.blockNumber() + 1 == faulty.Line)
      block.setUserData(new TFaultData(FaultGeneration, faulty.Reason));
  }
  ApplySelections();
  Gutter->update();
  DescribeCursorLine();
}

void TProgramEditor::SetAddressMarks(std::vector<TAddressMarkEntry> marks) {
  AddressMarks = std::move(marks);
  RequestSelections();
}

const TAddressMarkEntry* TProgramEditor::AddressMarkAt(int line, int column) const {
  auto it = std::lower_bound(AddressMarks.begin(), AddressMarks.end(), line,
                             [](const TAddressMarkEntry& mark, int l) { return mark.Line < l; });
  for (; it != AddressMarks.end() && it->Line == line; ++it)
    if (column >= it->Column && column <= it->Column + it->Length) return &*it;
  return nullptr;
}

const QString* TProgramEditor::FaultOf(const QTextBlock& block) const {
  const auto* data = static_cast<const TFaultData*>(block.userData());
  return data != nullptr && data->Generation == FaultGeneration ? &data->Reason : nullptr;
}

int TProgramEditor::FirstShownBlock() const { return firstVisibleBlock().blockNumber(); }

int TProgramEditor::ShownBlocks() const {
  return viewport()->height() / std::max(1, fontMetrics().lineSpacing()) + 2;
}

void TProgramEditor::TextChanged(int position, int removed, int added) {
  MoveBreakpoints(position, removed, added);
  // The marks of the lines the edit touched go: they may no longer be faulty.
  bool unmarked = false;
  const QTextBlock last = document()->findBlock(position + added);
  for (QTextBlock block = document()->findBlock(position); block.isValid(); block = block.next()) {
    if (FaultOf(block) != nullptr) {
      block.setUserData(nullptr);
      unmarked = true;
    }
    if (block == last) break;
  }
  // A selection whose text the edit removed would stay behind, empty.
  if (unmarked || !extraSelections().isEmpty()) RequestSelections();
}

void TProgramEditor::MoveBreakpoints(int position, int removed, int added) {
  const int blocks = document()->blockCount();
  if (!BreakpointMarks.empty()) {
    const QTextBlock first = document()->findBlock(position);
    // The inserted text, within the document (Qt may count the document's
    // last line break in).
    QTextCursor inserted(document());
    inserted.setPosition(std::min(position + added, document()->characterCount() - 1));
    inserted.setPosition(position, QTextCursor::KeepAnchor);
    const QString text = inserted.selectedText();
    const int breaks = static_cast<int>(text.count(QChar::ParagraphSeparator));
    TTextEdit edit;
    edit.FromLine = static_cast<std::size_t>(first.blockNumber() + 1);
    edit.FromLineStart = position == first.position();
    edit.ToLine = edit.FromLine + static_cast<std::size_t>(std::max(0, BlockCount - blocks + breaks));
    // Only a breakpoint's line can be told to begin where the edit ended.
    const int end = position + removed;
    edit.ToLineStart = std::any_of(BreakpointMarks.begin(), BreakpointMarks.end(),
                                   [end](const TBreakpoint& mark) { return mark.Start == end; });
    edit.InsertedBreaks = static_cast<std::size_t>(breaks);
    edit.InsertedEndsLine = text.isEmpty() || text.endsWith(QChar::ParagraphSeparator);
    std::vector<std::size_t> lines;
    for (const TBreakpoint& mark : BreakpointMarks) lines.push_back(static_cast<std::size_t>(mark.Line));
    BreakpointMarks.clear();
    for (const std::size_t line : BreakpointsAfterEdit(lines, edit))
      if (line <= static_cast<std::size_t>(blocks)) BreakpointMarks.push_back({static_cast<int>(line), 0});
    NoteBreakpointStarts();
  }
  BlockCount = blocks;
}

void TProgramEditor::RequestSelections() {
  if (SelectionsRequested) return;
  SelectionsRequested = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        SelectionsRequested = false;
        ApplySelections();
      },
      Qt::QueuedConnection);
}

void TProgramEditor::ApplySelections() {
  // setExtraSelections asks for repaints, and their handler for selections
  // again: those come afterwards, from the event loop.
  if (ApplyingSelections || SelectionsDeferred > 0) return RequestSelections();
  ApplyingSelections = true;
  setExtraSelections(Selections());
  ApplyingSelections = false;
}

QList<QTextEdit::ExtraSelection> TProgramEditor::Selections() {
  QList<QTextEdit::ExtraSelection> selections;
  const QTextBlock next = BlockOfLine(NextLineNumber);
  if (next.isValid()) {
    // A full-width selection paints the row its cursor stands on: one for
    // each row of a wrapped line.
    const QTextLayout* layout = next.layout();
    const int rows = layout != nullptr ? std::max(1, layout->lineCount()) : 1;
    for (int row = 0; row < rows; ++row) {
      QTextEdit::ExtraSelection line;
      line.cursor = QTextCursor(next);
      if (row > 0)
        line.cursor.setPosition(next.position() +
                                std::min(layout->lineAt(row).textStart(), next.length() - 1));
      line.format.setBackground(LinePaper);
      line.format.setProperty(QTextFormat::FullWidthSelection, true);
      selections.append(line);
    }
  }
  SelectionsFrom = FirstShownBlock();
  QTextBlock block = document()->findBlockByNumber(SelectionsFrom);
  for (int n = ShownBlocks(); n > 0 && block.isValid(); --n, block = block.next()) {
    const QString* reason = FaultOf(block);
    if (reason == nullptr) continue;
    QTextEdit::ExtraSelection faulty;
    faulty.cursor = QTextCursor(block);
    faulty.cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    faulty.format.setUnderlineStyle(QTextCharFormat::WaveUnderline);
    faulty.format.setUnderlineColor(FaultInk);
    faulty.format.setToolTip(*reason);
    selections.append(faulty);
  }
  // The marked fields of the lines in view; each lies within its line as
  // the text now stands, or is no mark of this text.
  const int firstLine = SelectionsFrom + 1, lastLine = SelectionsFrom + ShownBlocks();
  auto mark = std::lower_bound(AddressMarks.begin(), AddressMarks.end(), firstLine,
                               [](const TAddressMarkEntry& m, int l) { return m.Line < l; });
  for (; mark != AddressMarks.end() && mark->Line <= lastLine; ++mark) {
    const QTextBlock line = BlockOfLine(mark->Line);
    if (!line.isValid() || mark->Column < 0 || mark->Length <= 0 ||
        mark->Column + mark->Length > line.length() - 1)
      continue;
    QTextEdit::ExtraSelection field;
    field.cursor = QTextCursor(line);
    field.cursor.setPosition(line.position() + mark->Column);
    field.cursor.setPosition(line.position() + mark->Column + mark->Length, QTextCursor::KeepAnchor);
    field.format.setUnderlineStyle(QTextCharFormat::DotLine);
    field.format.setUnderlineColor(AddressColour);
    field.format.setToolTip(mark->Text);
    selections.append(field);
  }
  return selections;
}

bool TProgramEditor::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const QTextCursor at = cursorForPosition(help->pos());
    const TAddressMarkEntry* mark =
        LineAt(help->pos().y()) != 0 ? AddressMarkAt(at.blockNumber() + 1, at.positionInBlock()) : nullptr;
    if (mark != nullptr)
      QToolTip::showText(help->globalPos(), PlainToolTip(mark->Text), viewport());
    else
      ShowLineToolTip(LineAt(help->pos().y()), help->globalPos(), viewport());
    return true;
  }
  return QPlainTextEdit::viewportEvent(event);
}

}  // namespace kestrin
