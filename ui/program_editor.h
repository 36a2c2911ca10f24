// The program editor: a plain-text editor with a gutter at its left edge, in
// the manner of Qt's Code Editor example. For every line the gutter shows its
// number and the cell that Load places it in, a dot for a breakpoint and a
// triangle for a line with an address warning (its reasons in the tooltips of
// the mark and the line); a faulty line's number is red and underlined. The
// next instruction's line, the faulty lines and the marked address fields
// are extra selections. Its accessible description is the cursor's line as
// the gutter tells it.
//
// A program line is a text block, as EditorLines reads it: line n is block
// n - 1. The editor only draws what it is given per line; where a line goes
// and why it is faulty are the core's.
// Breakpoints follow their lines as the text is edited, as the session says
// (BreakpointsAfterEdit), and go when their lines are deleted or can hold
// none any more; faulty marks are data of their text blocks. A text
// can have many thousands of faulty lines: only the lines in view are given
// to the editor as extra selections.
#pragma once

#include <QColor>
#include <QPlainTextEdit>
#include <QString>
#include <span>
#include <string>
#include <vector>

namespace kestrin {

// What the gutter shows beside one program line, as the session gives it.
struct TGutterEntry {
  QString Cell;              // "000:L", "001", or empty
  bool Instruction = false;  // may hold a breakpoint
  QString Warning;           // why an address of the line is almost surely a slip, or empty
};
std::vector<TGutterEntry> GutterEntries(std::span<const std::string> lines);

// The gutter's columns, in pixels from its left edge.
struct TGutterColumns {
  int Number = 0, NumberWidth = 0;
  int Cell = 0, CellWidth = 0;
};

struct TLineFault {
  int Line;        // from 1
  QString Reason;  // the tooltip
};

// An address field the core marks: its line (from 1), its first character
// (from 0), its length and its tooltip.
struct TAddressMarkEntry {
  int Line;
  int Column;
  int Length;
  QString Text;
};

class TProgramEditor : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit TProgramEditor(QWidget* parent = nullptr);

  // One entry per program line, from line 1; lines beyond the list show
  // their number only.
  void SetGutterLines(std::vector<TGutterEntry> lines);
  // The gutter's background and text: the grids' heading colours. line is
  // the background of the next instruction's line, fault a faulty line's
  // marks.
  void SetColours(const QColor& background, const QColor& text, const QColor& line, const QColor& fault);

  // Highlights the whole width of line (from 1) and scrolls it into view;
  // 0 highlights none.
  void SetNextLine(int line);
  int NextLine() const { return NextLineNumber; }
  // Underlines each faulty line with its reason as tooltip, replacing the
  // marks there were; a mark goes when its line is edited. lines are in
  // order.
  void SetFaultyLines(const std::vector<TLineFault>& lines);
  // Marks each address field of marks (in the text's order) with a dotted
  // underline of its own and its tooltip, replacing the marks there were.
  // The selections follow from the event loop, so it may be called from
  // inside an edit.
  void SetAddressMarks(std::vector<TAddressMarkEntry> marks);

  // Sets or clears the breakpoint on line (from 1) if it is an instruction
  // line; otherwise nothing happens. A line that is an instruction no more
  // when SetGutterLines tells so loses its breakpoint.
  void ToggleBreakpoint(int line);
  void ClearBreakpoints();
  // The lines (from 1) that hold a breakpoint, in order.
  std::vector<int> Breakpoints() const;

  // While one stands, the editor's selections are only asked for, and reach
  // Qt from the event loop afterwards: for whatever runs inside the
  // document's own signals (contentsChanged comes from inside Qt's edit,
  // a clear among them, which still goes through the old selections).
  class TSelectionsLater {
   public:
    explicit TSelectionsLater(TProgramEditor& editor) : Editor(editor) { ++Editor.SelectionsDeferred; }
    ~TSelectionsLater() { --Editor.SelectionsDeferred; }
    TSelectionsLater(const TSelectionsLater&) = delete;
    TSelectionsLater& operator=(const TSelectionsLater&) = delete;

   private:
    TProgramEditor& Editor;
  };

  // Read-only or not; read-only, the keys still move the cursor and select
  // (the arrows, Page Up and Down, Home and End), so that the keys that act
  // on the cursor's line can be aimed without a mouse.
  void SetReadOnly(bool readOnly);

  // The program line (from 1) the text cursor is on.
  int CursorLine() const;
  // What a screen reader hears of the cursor's line, as the gutter tells it
  // (the session's EditorLineName): the editor's accessible description,
  // renewed as the cursor moves and as the line's marks change.
  QString CursorLineName() const;
  // What the gutter shows beside line (from 1): the number, a blank, the cell.
  QString GutterText(int line) const;
  // Where the gutter's columns stand: the number's, right-aligned, and the
  // cell's, each as wide as its widest text; the breakpoint's dot left of
  // them. The gutter is as wide as they are.
  TGutterColumns GutterColumns() const;
  int GutterWidth() const;
  // The address warnings of line (from 1), marked in the gutter, or empty.
  QString WarningOf(int line) const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool viewportEvent(QEvent* event) override;

 private:
  friend class TGutter;

  void PaintGutter(QPaintEvent* event);
  void GutterClicked(int y);
  // The line (from 1) at the gutter's or the viewport's height y, or 0.
  int LineAt(int y) const;
  void ShowLineToolTip(int line, const QPoint& globalPos, QWidget* over);
  void TextChanged(int position, int removed, int added);
  void MoveBreakpoints(int position, int removed, int added);
  // The only way selections reach Qt: ApplySelections hands them over at
  // once, from a command, never while Qt is handing over the last ones nor
  // while a TSelectionsLater stands;
  // RequestSelections has them handed over from the event loop, once for
  // any number of requests. What Qt calls the editor with (a change of the
  // text, a repaint, a scroll) only requests them: Qt may be going through
  // the old selections at that moment.
  void ApplySelections();
  void RequestSelections();
  QList<QTextEdit::ExtraSelection> Selections();
  // The reason of a faulty line's block, or none.
  const QString* FaultOf(const QTextBlock& block) const;
  // The address mark at the column (from 0) of line (from 1), or none.
  const TAddressMarkEntry* AddressMarkAt(int line, int column) const;
  // The blocks that may be in view, from the first visible one.
  int FirstShownBlock() const;
  int ShownBlocks() const;
  void UpdateGutterWidth();
  void DescribeCursorLine();
  QTextBlock BlockOfLine(int line) const;
  bool IsInstruction(int line) const;

  QWidget* Gutter;
  QFont GutterFont;
  QColor GutterPaper, GutterInk, LinePaper, FaultInk;
  std::vector<TGutterEntry> Lines;
  // The marks of the last SetFaultyLines carry this number; older ones are
  // no marks any more.
  int FaultGeneration = 0;
  std::vector<TAddressMarkEntry> AddressMarks;
  // The first block Selections gave selections from.
  int SelectionsFrom = -1;
  bool ApplyingSelections = false;
  bool SelectionsRequested = false;
  int SelectionsDeferred = 0;
  // The breakpoints' lines (from 1), in order, and where each line began
  // before the edit being told.
  struct TBreakpoint {
    int Line;
    int Start;
  };
  std::vector<TBreakpoint> BreakpointMarks;
  void NoteBreakpointStarts();
  // The text's blocks before the edit being told.
  int BlockCount = 1;
  int NextLineNumber = 0;
};

}  // namespace kestrin
