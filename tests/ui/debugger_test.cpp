// The window as a debugger, driven as a user drives it: the gutter's cells
// and breakpoints, the next instruction's line, the faulty lines, the cells'
// tooltips, and the last step explained with what it changed; the machine
// view itself marks nothing.
#include <gtest/gtest.h>

#include <QDir>
#include <QGroupBox>
#include <QHelpEvent>
#include <QImage>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolBar>
#include <QToolTip>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tests/ui/ui_test_support.h"
#include "ui/machine_view.h"
#include "ui/program_editor.h"

inline void PrintTo(const std::vector<int>& lines, std::ostream* out) {
  for (const int line : lines) *out << line << ' ';
}

namespace kestrin {
namespace {

// A message box as it was shown, and what the last-step box read meanwhile.
using test::TBox;

class DebuggerTest : public test::WindowTest {
 protected:
  TProgramEditor& Program() {
    auto* editor = dynamic_cast<TProgramEditor*>(&Editor());
    if (editor == nullptr) throw std::runtime_error("TextRE is no program editor");
    return *editor;
  }
  QTableWidgetItem& Word(int word) { return *Memory().item(word % MemoryRows, word / MemoryRows); }
  QTableWidgetItem& Register(int row) { return *Part<QTableWidget>("RegistersSG").item(row, 0); }
  QString StepText() { return Part<QLabel>("StepL").text(); }

  // The lines (from 1) highlighted across the editor's whole width, once
  // the editor has handled what it was told.
  std::set<int> HighlightedLines() {
    QApplication::processEvents();
    std::set<int> lines;
    for (const QTextEdit::ExtraSelection& s : Editor().extraSelections())
      if (s.format.boolProperty(QTextFormat::FullWidthSelection)) lines.insert(s.cursor.blockNumber() + 1);
    return lines;
  }

  // The faulty marks: line (from 1) and tooltip.
  std::vector<std::pair<int, QString>> FaultMarks() {
    QApplication::processEvents();
    std::vector<std::pair<int, QString>> marks;
    for (const QTextEdit::ExtraSelection& s : Editor().extraSelections())
      if (s.format.underlineStyle() == QTextCharFormat::WaveUnderline)
        marks.emplace_back(s.cursor.blockNumber() + 1, s.format.toolTip());
    return marks;
  }

  // The text the tooltip over line (from 1) shows, as a reader sees it.
  QString ToolTipOver(int line) {
    const QRect row = Editor().cursorRect(QTextCursor(Editor().document()->findBlockByNumber(line - 1)));
    QHelpEvent help(QEvent::ToolTip, row.center(), Editor().viewport()->mapToGlobal(row.center()));
    QApplication::sendEvent(Editor().viewport(), &help);
    const QString text = QToolTip::text();
    QToolTip::hideText();
    if (!Qt::mightBeRichText(text)) return text;
    QTextDocument shown;
    shown.setHtml(text);
    return shown.toPlainText();
  }

  bool LineInView(int line) {
    const QRect row = Editor().cursorRect(QTextCursor(Editor().document()->findBlockByNumber(line - 1)));
    return Editor().viewport()->rect().contains(row);
  }

  // Clicks the gutter beside line (from 1).
  void ClickGutter(int line) {
    QWidget& gutter = Part<QWidget>("TextGutter");
    const QRect row = Editor().cursorRect(QTextCursor(Editor().document()->findBlockByNumber(line - 1)));
    QTest::mouseClick(&gutter, Qt::LeftButton, Qt::NoModifier, QPoint(4, row.center().y()));
  }

  void PressF5OnLine(int line) {
    QTextCursor cursor(Editor().document()->findBlockByNumber(line - 1));
    Editor().setTextCursor(cursor);
    QApplication::setActiveWindow(Form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    QTest::keyClick(&Editor(), Qt::Key_F5);
  }
};

TEST_F(DebuggerTest, TheAidsLieInsideTheWindowAsItIs) {
  auto& step = Part<QGroupBox>("StepGB");
  EXPECT_EQ(step.title(), "Last step");
  EXPECT_TRUE(step.isFlat());
  EXPECT_EQ(step.parentWidget(), Form.get());
  EXPECT_EQ(Part<QLabel>("StepL").parentWidget(), &step);
  // Right of "Current cell", above "Content of memory", inside the window.
  const QRect area = step.geometry();
  EXPECT_EQ(area.left(), Part<QGroupBox>("CurrentGB").geometry().right() + 1);
  EXPECT_LT(area.bottom(), Part<QGroupBox>("MemoryGB").geometry().top());
  EXPECT_EQ(area.right(), Part<QGroupBox>("MemoryGB").geometry().right());
  EXPECT_TRUE(Form->rect().contains(area));
  // Both labels below the box's caption, one above the other.
  for (const char* label : {"StepL", "ChangedL"}) {
    EXPECT_EQ(Part<QLabel>(label).parentWidget(), &step) << label;
    EXPECT_TRUE(step.rect().contains(Part<QLabel>(label).geometry())) << label;
    EXPECT_GE(Part<QLabel>(label).y(), Part<QLabel>("CurrentL").y()) << label;
  }
  EXPECT_FALSE(Part<QLabel>("StepL").geometry().intersects(Part<QLabel>("ChangedL").geometry()));
  // A long effect is cut at the edge, never broken between a register and
  // its value; the tooltip gives it whole.
  EXPECT_FALSE(Part<QLabel>("StepL").wordWrap());
  EXPECT_FALSE(Part<QLabel>("ChangedL").wordWrap());
  const auto inWindow = [this](const char* name) {
    QWidget& part = Part<QWidget>(name);
    return QRect(part.mapTo(Form.get(), QPoint(0, 0)), part.size());
  };
  for (const char* other : {"TopTB", "TextRE", "RegistersSG", "CurrentL", "MemorySG"})
    EXPECT_FALSE(inWindow("StepL").intersects(inWindow(other))) << other;

  // The gutter inside the editor, in the grids' heading colours.
  QWidget& gutter = Part<QWidget>("TextGutter");
  EXPECT_EQ(gutter.parentWidget(), &Editor());
  EXPECT_EQ(gutter.width(), Program().GutterWidth());
  EXPECT_EQ(Editor().viewport()->geometry().left(), gutter.width());
  const struct {
    const char* Item;
    QColor Heading;
  } schemes[] = {{"Simple", QColor(192, 192, 192)}, {"Hardcore", QColor(0, 68, 0)},
                 {"Classic", QColor(0, 0, 170)}};
  for (const auto& scheme : schemes) {
    Action(scheme.Item).trigger();
    const QImage painted = gutter.grab().toImage();
    EXPECT_EQ(painted.pixelColor(painted.width() - 2, painted.height() - 2), scheme.Heading)
        << scheme.Item;
  }
}

TEST_F(DebuggerTest, TheGutterShowsEveryLinesNumberAndCellAsTyped) {
  const struct {
    const char* Line;
    const char* Cell;
  } lines[] = {
      {"; adds two numbers", ""},
      {"LOAD M($005)", "000:L"},
      {"$0000000007", "001"},  // data after a left half: the next word
      {"ADD M($006)", "002:L"},
      {"FOO", "002:R"},  // faulty, and yet placed as an instruction half
      {"", ""},          // faulty, and placing nothing
      {"   ; a note", ""},
      {"$12", "003"},
      {"HALT", "004:L"},
  };
  QString text;
  for (const auto& line : lines) text += QLatin1String(line.Line) + QLatin1Char('\n');
  // Typed key by key, so that the gutter follows every change.
  test::Type(Editor(), text);
  for (int i = 0; i < static_cast<int>(std::size(lines)); ++i) {
    const QString cell = QLatin1String(lines[i].Cell);
    EXPECT_EQ(Program().GutterText(i + 1), QString::number(i + 1) + QLatin1Char(' ') + cell) << i + 1;
  }

  // A line typed in front moves every cell on by one half.
  QTextCursor cursor(Editor().document()->findBlockByNumber(1));
  cursor.insertText(QStringLiteral("LSH\n"));
  EXPECT_EQ(Program().GutterText(2), "2 000:L");
  EXPECT_EQ(Program().GutterText(3), "3 000:R");
  EXPECT_EQ(Program().GutterText(4), "4 001");
  EXPECT_EQ(Program().GutterText(10), "10 004:L");
}

TEST_F(DebuggerTest, AnEighteenCharacterInstructionFitsOnOneLineBesideTheGutter) {
  QStringList lines;
  for (int i = 0; i < 2048; ++i) lines << QStringLiteral("JUMP+ M($00A,0:19)");
  Type(lines);
  EXPECT_EQ(Editor().geometry(), QRect(5, 15, 241, 379));
  EXPECT_EQ(Program().GutterText(2048), "2048 3FF:R");
  for (const int block : {0, 2047})
    EXPECT_EQ(Editor().document()->findBlockByNumber(block).layout()->lineCount(), 1) << block;
}

// Where each command leaves the highlight.
TEST_F(DebuggerTest, TheNextInstructionsLineFollowsEveryCommand) {
  Type({"; adds", "LOAD M($002)", "ADD M($003)", "STOR M($004)", "HALT", "$0000000005",
        "$0000000007", "$0000000000"});
  EXPECT_EQ(HighlightedLines(), std::set<int>{});

  const struct {
    const char* Command;
    int Line;  // 0: none
  } steps[] = {
      {"LoadButton", 2}, {"StepButton", 3}, {"StepButton", 4}, {"UndoButton", 3},
      {"StepButton", 4}, {"StepButton", 5}, {"StepButton", 0},  // the end
      {"UndoButton", 5}, {"ResetButton", 2},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(std::string(step.Command) + " to line " + std::to_string(step.Line));
    Click(step.Command);
    EXPECT_EQ(HighlightedLines(), step.Line == 0 ? std::set<int>{} : std::set<int>{step.Line});
  }
  // The cells keep their texts and the scheme's colours.
  EXPECT_EQ(Word(0).text(), "01 00 20 50 03");
  EXPECT_FALSE(Word(0).data(Qt::BackgroundRole).isValid());
  EXPECT_FALSE(Word(0).data(Qt::ForegroundRole).isValid());
}

TEST_F(DebuggerTest, AnInstructionThatTheProgramRewroteStillShowsItsLine) {
  Type({"LOAD M($002)", "STOR M($001,8:19)", "LOAD M($000)", "HALT", "$0000000005"});
  Click({"LoadButton", "StepButton", "StepButton"});
  EXPECT_EQ(HighlightedLines(), std::set<int>{3});
  EXPECT_EQ(Word(1).toolTip(),
            "Word $001\nHex: 01 00 5F F0 00\nDecimal: 4301254656\n"
            "Instructions: LOAD M($005) | HALT\nPlaced by line 3 (left) and line 4 (right)\n"
            "Last written at step 2 by STOR M($001,8:19) at 000:R (line 2): LOAD M($000) | HALT → "
            "LOAD M($005) | HALT");
  EXPECT_EQ(StepText(), "STOR M($001,8:19) at 000:R\nleft address of M($001) := $005");
}

TEST_F(DebuggerTest, TheNextLineIsScrolledIntoView) {
  QStringList lines;
  for (int i = 0; i < 300; ++i) lines << QStringLiteral("; comment");
  lines << QStringLiteral("LOAD M($001)") << QStringLiteral("HALT");
  lines.prepend(QStringLiteral("JUMP M($000,20:39)"));  // line 1 goes to the end
  Type(lines);
  Click("LoadButton");
  EXPECT_TRUE(LineInView(1));
  Click("StepButton");
  EXPECT_EQ(HighlightedLines(), std::set<int>{302});
  EXPECT_TRUE(LineInView(302));
}

// A loop counting 2, 1, 0 down, with breakpoints on SUB and JUMP+.
const QStringList CountingLoop{
    "LOAD M($003)", "SUB M($004)", "STOR M($003)", "JUMP+ M($000,0:19)", "HALT",
    "$0000000002",  "$0000000001",
};

TEST_F(DebuggerTest, RunStopsAtEachBreakpointInTheLoopAndGoesOnToTheEnd) {
  Type(CountingLoop);
  ClickGutter(2);
  PressF5OnLine(4);
  EXPECT_EQ(Program().Breakpoints(), (std::vector<int>{2, 4}));
  Click("LoadButton");

  const QString sub = "Execution stopped at the breakpoint on the line 2, before the cell $000:R.";
  const QString jump = "Execution stopped at the breakpoint on the line 4, before the cell $001:R.";
  const QString stops[] = {sub, jump, sub, jump, sub, jump};
  for (const QString& stop : stops) {
    SCOPED_TRACE(stop.toStdString());
    const std::vector<TBox> shown = Click("RunButton");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Text, stop);
    EXPECT_EQ(HighlightedLines(), std::set<int>{stop == sub ? 2 : 4});
  }
  const std::vector<TBox> end = Click("RunButton");
  ASSERT_EQ(end.size(), 1u);
  EXPECT_EQ(end[0].Text, "Program was successfully executed");
  EXPECT_EQ(Form->Session().Word(3), FromInt64(-1));
}

TEST_F(DebuggerTest, StepIgnoresBreakpoints) {
  Type(CountingLoop);
  Program().ToggleBreakpoint(2);
  Form->ToggleBreakpoint(3);
  Click("LoadButton");
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(Click("StepButton").empty()) << i;
  EXPECT_EQ(Label().text(), "001:R");
}

TEST_F(DebuggerTest, BreakpointsStandOnInstructionLinesInBothModesAndFollowTheirLines) {
  Type({"; a comment", "LOAD M($003)", "$0000000002", "HALT"});
  // A comment and a data line take none.
  Form->ToggleBreakpoint(1);
  ClickGutter(3);
  PressF5OnLine(3);
  Form->ToggleBreakpoint(9);
  EXPECT_EQ(Program().Breakpoints(), std::vector<int>{});

  // Set and cleared again, by click and by F5.
  ClickGutter(2);
  ClickGutter(2);
  PressF5OnLine(4);
  PressF5OnLine(4);
  EXPECT_EQ(Program().Breakpoints(), std::vector<int>{});

  // Drawn as a dot in the gutter beside its line.
  const auto dotted = [this](int line) {
    const QImage gutter = Part<QWidget>("TextGutter").grab().toImage();
    const QRect row = Editor().cursorRect(QTextCursor(Editor().document()->findBlockByNumber(line - 1)));
    for (int y = row.top(); y <= row.bottom(); ++y)
      for (int x = 0; x < 10; ++x)
        if (const QColor c = gutter.pixelColor(x, y); c.red() > 150 && c.green() < 100 && c.blue() < 100)
          return true;
    return false;
  };
  EXPECT_FALSE(dotted(2));
  Form->ToggleBreakpoint(2);
  EXPECT_TRUE(dotted(2));
  EXPECT_FALSE(dotted(4));
  // Lines typed before and after move it with its line.
  QTextCursor(Editor().document()->findBlockByNumber(0)).insertText(QStringLiteral("LSH\n"));
  QTextCursor(Editor().document()->findBlockByNumber(2)).insertText(QStringLiteral("RSH\n"));
  EXPECT_EQ(Editor().document()->findBlockByNumber(3).text(), "LOAD M($003)");
  EXPECT_EQ(Program().Breakpoints(), std::vector<int>{4});

  // Read-only in execution mode, and still set by click and by F5.
  Click({"LoadButton", "StepButton"});
  ASSERT_TRUE(Editor().isReadOnly());
  ClickGutter(6);
  PressF5OnLine(1);
  EXPECT_EQ(Program().Breakpoints(), (std::vector<int>{1, 4, 6}));

  Click("ResetButton");
  Click("NewButton");
  EXPECT_EQ(Program().Breakpoints(), std::vector<int>{});
}

// Edits as the keys make them, on a text with breakpoints on lines 2, 4, 6.
TEST_F(DebuggerTest, ABreakpointGoesWithItsLineAndWithAnInstructionThatItWasOn) {
  const QStringList text{"; start", "LOAD M($007)", "ADD M($008)", "SUB M($008)", "LSH", "RSH", "HALT"};
  const auto select = [this](int fromLine, int fromColumn, int toLine, int toColumn) {
    QTextCursor cursor(Editor().document()->findBlockByNumber(fromLine - 1));
    cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, fromColumn);
    const QTextBlock to = Editor().document()->findBlockByNumber(toLine - 1);
    cursor.setPosition(to.position() + toColumn, QTextCursor::KeepAnchor);
    Editor().setTextCursor(cursor);
  };
  const struct {
    const char* What;
    std::function<void()> Edit;
    std::vector<int> After;
  } cases[] = {
      {"line 4 selected whole and deleted",
       [&] { select(4, 0, 5, 0); QTest::keyClick(&Editor(), Qt::Key_Delete); }, {2, 5}},
      {"line 4 deleted from the end of line 3",
       [&] { select(3, 11, 4, 11); QTest::keyClick(&Editor(), Qt::Key_Backspace); }, {2, 5}},
      {"Backspace at the start of line 4",
       [&] { select(4, 0, 4, 0); QTest::keyClick(&Editor(), Qt::Key_Backspace); }, {2, 5}},
      {"lines 2 to 4 cut", [&] { select(2, 0, 5, 0); Editor().cut(); }, {3}},
      {"Enter at the start of line 2",
       [&] { select(2, 0, 2, 0); QTest::keyClick(&Editor(), Qt::Key_Return); }, {3, 5, 7}},
      {"two lines pasted above line 1",
       [&] { select(1, 0, 1, 0); Editor().insertPlainText(QStringLiteral("LSH\nRSH\n")); }, {4, 6, 8}},
      {"line 4 retyped",
       [&] { select(4, 0, 4, 11); test::Type(Editor(), QStringLiteral("DIV M($008)")); }, {2, 4, 6}},
      {"line 4 made a comment, and an instruction again",
       [&] {
         select(4, 0, 4, 0);
         test::Type(Editor(), QStringLiteral(";"));
         QTest::keyClick(&Editor(), Qt::Key_Backspace);
       }, {2, 6}},
      {"line 6 made data",
       [&] { select(6, 0, 6, 3); test::Type(Editor(), QStringLiteral("$0000000001")); }, {2, 4}},
      {"line 2 emptied and typed again",
       [&] {
         select(2, 0, 2, 12);
         QTest::keyClick(&Editor(), Qt::Key_Delete);
         test::Type(Editor(), QStringLiteral("LOAD M($007)"));
       }, {4, 6}},
      {"a scheme chosen, line 6 made a comment and that undone", [&] {
         Action("Simple").trigger();
         select(6, 0, 6, 0);
         test::Type(Editor(), QStringLiteral(";"));
         QTest::keyClick(&Editor(), Qt::Key_Z, Qt::ControlModifier);
       }, {2, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    Type(text);
    for (const int line : {2, 4, 6}) Form->ToggleBreakpoint(line);
    ASSERT_EQ(Program().Breakpoints(), (std::vector<int>{2, 4, 6}));
    c.Edit();
    EXPECT_EQ(Program().Breakpoints(), c.After) << EditorText(EditorLines(Editor())).toStdString();
  }
}

TEST_F(DebuggerTest, OpenClearsTheBreakpoints) {
  const QString path = QDir::temp().filePath(QStringLiteral("kestrin_debugger_open.txt"));
  test::WriteBytes(path, "LOAD M($001)\r\nHALT\r\n");
  Type({"LOAD M($001)", "HALT"});
  Form->ToggleBreakpoint(1);
  Form->ToggleBreakpoint(2);
  ASSERT_EQ(Program().Breakpoints().size(), 2u);
  Open(path);
  EXPECT_EQ(Editor().toPlainText(), "LOAD M($001)\nHALT");
  EXPECT_EQ(Program().Breakpoints(), std::vector<int>{});
  QFile::remove(path);
}

TEST_F(DebuggerTest, CheckMarksEachFaultyLineWithItsReason) {
  Type({"LOAD M($001)", "FOO", "", "$12", "HALT"});
  // Nothing marked before the first Check.
  EXPECT_TRUE(FaultMarks().empty());
  const std::vector<TBox> shown = Click("CheckButton");
  ASSERT_EQ(shown.size(), 1u);
  const std::vector<std::pair<int, QString>> expected{
      {2, "unknown instruction \"FOO\""},
      {3, "an empty line: write \";\" for a blank line"},
      {4, "a data word must be \"$\" and ten hexadecimal digits; this one has 2"},
  };
  EXPECT_EQ(FaultMarks(), expected);

  // The reason is the tooltip over its line.
  EXPECT_EQ(ToolTipOver(2), "unknown instruction \"FOO\"");

  // An edited line loses its mark; the others keep theirs.
  QTextCursor(Editor().document()->findBlockByNumber(1)).insertText(QStringLiteral("L"));
  EXPECT_EQ(FaultMarks(), (std::vector<std::pair<int, QString>>{expected[1], expected[2]}));
  // The next Check marks afresh, and Load marks too and still places all.
  Editor().setPlainText(QStringLiteral("LOAD M($001)\nFOO"));
  EXPECT_TRUE(FaultMarks().empty());
  Click("LoadButton");
  EXPECT_EQ(FaultMarks(), (std::vector<std::pair<int, QString>>{expected[0]}));
  EXPECT_EQ(Word(0).text(), "01 00 10 00 00");
  Click("CheckButton");
  EXPECT_EQ(FaultMarks(), (std::vector<std::pair<int, QString>>{expected[0]}));
  // Outside the extra selection that highlights the next line, no line is
  // highlighted across the width.
  EXPECT_EQ(HighlightedLines(), std::set<int>{1});
}

// An address that is almost surely a slip is marked in the gutter as the
// text is typed, by a triangle of its own colour, with its reason in the
// tooltips of the mark and of the line; Check's report stays as it is, and
// the mark goes when the address is put right.
TEST_F(DebuggerTest, AnAddressWarningIsMarkedInTheGutterWithItsReason) {
  QWidget& gutter = Part<QWidget>("TextGutter");
  const auto rowOf = [&](int line) {
    return Editor().cursorRect(QTextCursor(Editor().document()->findBlockByNumber(line - 1)));
  };
  const auto toolTipOverGutter = [&](int line) {
    const QPoint at(3, rowOf(line).center().y());
    QHelpEvent help(QEvent::ToolTip, at, gutter.mapToGlobal(at));
    QApplication::sendEvent(&gutter, &help);
    const QString text = QToolTip::text();
    QToolTip::hideText();
    QTextDocument shown;
    shown.setHtml(text);
    return shown.toPlainText();
  };
  // Amber pixels in the line's row of the gutter, left of its number.
  const auto marked = [&](int line) {
    QApplication::processEvents();
    const QImage painted = gutter.grab().toImage();
    const QRect row = rowOf(line);
    for (int y = row.top(); y <= row.bottom(); ++y)
      for (int x = 0; x < 12; ++x) {
        const QColor c = painted.pixelColor(x, y);
        if (c.red() > 200 && c.green() > 120 && c.green() < 200 && c.blue() < 60) return true;
      }
    return false;
  };

  Type({"LOAD M($002)", "ADD M($00F)", "STOR M($003)", "HALT", "$0000000005"});
  const QString reason =
      "reads M($00F), a word no line places, no instruction writes and no \"; given\" line names: it "
      "holds 0 after a Load";
  EXPECT_EQ(Program().WarningOf(2), reason);
  EXPECT_EQ(toolTipOverGutter(2), reason);
  EXPECT_EQ(ToolTipOver(2), reason);
  EXPECT_TRUE(marked(2));
  EXPECT_FALSE(marked(1));
  // A screen reader hears it with the line, as the gutter shows it.
  Editor().setTextCursor(QTextCursor(Editor().document()->findBlockByNumber(1)));
  EXPECT_EQ(Editor().accessibleDescription(), "Line 2, cell 000:R, address warning: " + reason);
  // Beside a breakpoint on the same line, both show.
  ClickGutter(2);
  EXPECT_EQ(Program().Breakpoints(), std::vector<int>{2});
  EXPECT_TRUE(marked(2));

  const std::vector<TBox> shown = Click("CheckButton");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].Text, "The text of program is correct");

  QTextCursor field(Editor().document()->findBlockByNumber(1));
  field.movePosition(QTextCursor::EndOfBlock);
  field.movePosition(QTextCursor::Left, QTextCursor::MoveAnchor, 2);
  field.deleteChar();
  field.insertText(QStringLiteral("2"));
  EXPECT_EQ(Editor().document()->findBlockByNumber(1).text(), "ADD M($002)");
  EXPECT_EQ(Program().WarningOf(2), "");
  EXPECT_FALSE(marked(2));
}

// A data word typed above the data moves it: the address that named it is
// marked, with where its line now goes; Ctrl+Shift+A rewrites it as one
// step of the editor's undo.
TEST_F(DebuggerTest, AStaleAddressIsMarkedAndMendedAsOneUndoStep) {
  const auto addressMarks = [this] {
    QApplication::processEvents();
    std::vector<std::pair<int, QString>> marks;
    for (const QTextEdit::ExtraSelection& s : Editor().extraSelections())
      if (s.format.underlineStyle() == QTextCharFormat::DotLine)
        marks.emplace_back(s.cursor.blockNumber() + 1, s.cursor.selectedText());
    return marks;
  };
  Type({"LOAD M($002)", "ADD M($003)", "STOR M($00F)", "HALT", "$0000000007", "$0000000005"});
  Click("LoadButton");
  EXPECT_TRUE(addressMarks().empty());
  QTextCursor(Editor().document()->findBlockByNumber(4)).insertText(QStringLiteral("$0000000009\n"));
  const QString inserted = Editor().toPlainText();
  EXPECT_EQ(addressMarks(), (std::vector<std::pair<int, QString>>{{1, "$002"}, {2, "$003"}}));
  // Not a faulty line: no red mark, and Check says what it said.
  EXPECT_TRUE(FaultMarks().empty());

  // The tooltip over the field.
  QTextCursor field(Editor().document()->findBlockByNumber(0));
  field.setPosition(8);
  const QRect at = Editor().cursorRect(field);
  QHelpEvent help(QEvent::ToolTip, at.center(), Editor().viewport()->mapToGlobal(at.center()));
  QApplication::sendEvent(Editor().viewport(), &help);
  QTextDocument shown;
  shown.setHtml(QToolTip::text());
  QToolTip::hideText();
  EXPECT_EQ(shown.toPlainText(), "M($002) named line 6 ($0000000007), which now goes to $003");

  Editor().setFocus();
  QApplication::setActiveWindow(Form.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
  QTest::keyClick(&Editor(), Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(Editor().toPlainText(),
            "LOAD M($003)\nADD M($004)\nSTOR M($00F)\nHALT\n$0000000009\n$0000000007\n$0000000005");
  EXPECT_TRUE(addressMarks().empty());
  QTest::keyClick(&Editor(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Editor().toPlainText(), inserted);
  EXPECT_EQ(addressMarks().size(), 2u);
}

// A reason quotes its line, which may look like markup: it shows as typed.
TEST_F(DebuggerTest, AFaultyLinesTooltipShowsItsReasonAsPlainText) {
  const QStringList lines{"<h1>BIG", "<b>X</b>", "<i>a&lt&gt</i>", "$<i>12"};
  Type(lines);
  Click("CheckButton");
  const std::vector<std::pair<int, QString>> marks = FaultMarks();
  ASSERT_EQ(marks.size(), static_cast<std::size_t>(lines.size()));
  for (const auto& [line, reason] : marks) {
    SCOPED_TRACE(lines[line - 1].toStdString());
    EXPECT_TRUE(reason.contains(QLatin1Char('<'))) << reason.toStdString();
    EXPECT_EQ(ToolTipOver(line), reason);
  }
  // So does a file's name in a message.
  const QString name = QDir::temp().filePath(QStringLiteral("<h1>BIG<b>X</b>.txt"));
  const auto box = Open(name);
  EXPECT_TRUE(box->Shown);
  EXPECT_TRUE(box->PlainText);
  EXPECT_TRUE(box->Text.contains(QStringLiteral("<h1>BIG<b>X</b>.txt"))) << box->Text.toStdString();
}

TEST_F(DebuggerTest, FaultyLinesComeIntoViewMarked) {
  // Of many thousands of faulty lines, those in view carry the marks.
  Type(QStringList(5000, QStringLiteral("FOO")));
  Click("CheckButton");
  const auto marked = [this] {
    std::set<int> lines;
    for (const auto& mark : FaultMarks()) lines.insert(mark.first);
    return lines;
  };
  EXPECT_TRUE(marked().count(1));
  EXPECT_FALSE(marked().count(5000));
  Editor().verticalScrollBar()->setValue(Editor().verticalScrollBar()->maximum());
  QApplication::processEvents();
  EXPECT_TRUE(marked().count(5000));
  EXPECT_FALSE(marked().count(1));
  EXPECT_TRUE(LineInView(5000));
}

// The machine view marks nothing: the next word and a changed one look like
// any other of the same text, in the grid's own font, and the grid stays
// where the user scrolled it. What changed is named in the Last step box.
TEST_F(DebuggerTest, TheViewMarksNothingAndTheLastStepBoxNamesTheChanges) {
  // Words 0 and 1 hold the same two instructions; the store changes word 3.
  Type({"LOAD M($004)", "ADD M($004)", "LOAD M($004)", "ADD M($004)", "STOR M($003)", "HALT",
        "$0000000000", "$0000000001"});
  Form->show();
  const auto cell = [this](int word) {
    QTableWidget& memory = Memory();
    const QRect rect = memory.visualRect(memory.model()->index(word % MemoryRows, word / MemoryRows));
    return memory.viewport()->grab(rect).toImage();
  };
  const auto boldCells = [this] {
    std::vector<QString> cells;
    for (int r = 0; r < 2; ++r)
      if (Register(r).font().bold() || Register(r).data(Qt::FontRole).isValid()) cells.push_back(r == 0 ? "AC" : "MQ");
    for (int w = 0; w < MemorySize; ++w)
      if (Word(w).font().bold() || Word(w).data(Qt::FontRole).isValid()) cells.push_back(QString::number(w));
    return cells;
  };
  QScrollBar& scroll = *Memory().verticalScrollBar();
  const struct {
    const char* Command;
    int Next;  // the next instruction's word
    const char* Changes;
  } steps[] = {
      {"LoadButton", 0, ""},
      {"StepButton", 0, "changed: AC"},
      {"StepButton", 1, "changed: AC"},
      {"StepButton", 1, "changed: AC"},
      {"StepButton", 2, "changed: AC"},
      {"StepButton", 2, "changed: M($003)"},
      {"UndoButton", 2, "undone: step 5, M($003)"},
      {"RunButton", 1024, "2 steps; changed: M($003)"},
  };
  // At the top the two words are in sight; further down the next word is
  // out of it, and stays so.
  for (int top : {0, 130}) {
    scroll.setValue(top);
    QApplication::processEvents();
    Click("ResetButton");
    for (const auto& step : steps) {
      SCOPED_TRACE(std::string(step.Command) + " from row " + std::to_string(top));
      Click(step.Command);
      QApplication::processEvents();
      ASSERT_EQ(Word(0).text(), Word(1).text());
      if (top == 0) {
        EXPECT_EQ(cell(0), cell(1)) << "next word " << step.Next;
      }
      EXPECT_EQ(boldCells(), std::vector<QString>{});
      EXPECT_EQ(scroll.value(), top);
      EXPECT_EQ(Part<QLabel>("ChangedL").text(), step.Changes);
      EXPECT_EQ(Part<QLabel>("ChangedL").toolTip(), step.Changes);
      EXPECT_EQ(Part<QLabel>("StepL").toolTip(), Part<QLabel>("StepL").text());
    }
  }
  // Past once another command follows.
  Click("InfoButton");
  EXPECT_EQ(Part<QLabel>("ChangedL").text(), "");
}

// While Run's message is up, the Last step box already tells of the run.
TEST_F(DebuggerTest, BehindRunsMessageTheLastStepBoxTellsOfTheRun) {
  Type({"LOAD M($002)", "STOR M($003)", "HALT", "$0000000005", "$0000000000"});
  Click("LoadButton");
  QString meanwhile;
  QTimer closer;
  closer.setInterval(1);
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      meanwhile = Part<QLabel>("ChangedL").text();
      box->accept();
    }
  });
  closer.start();
  Action("RunButton").trigger();
  EXPECT_EQ(meanwhile, "3 steps; changed: M($003), AC");
}

// After a load, a new text: the highlight of the loaded text's next line
// does not come back on the new one.
TEST_F(DebuggerTest, NoLineIsHighlightedFromTheLoadOfAnotherText) {
  Type({"; adds", "LOAD M($002)", "HALT"});
  Click("LoadButton");
  EXPECT_EQ(HighlightedLines(), std::set<int>{2});
  Click("NewButton");
  EXPECT_EQ(HighlightedLines(), std::set<int>{});
  QApplication::setActiveWindow(Form.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
  Editor().setFocus();
  QTest::keyClicks(&Editor(), QStringLiteral("; one"));
  QTest::keyClick(&Editor(), Qt::Key_Return);
  QTest::keyClicks(&Editor(), QStringLiteral("; two"));
  Click("CheckButton");
  EXPECT_EQ(HighlightedLines(), std::set<int>{});
  EXPECT_EQ(Word(0).toolTip().contains(QStringLiteral("Placed by")), false);
  Click("LoadButton");
  EXPECT_EQ(HighlightedLines(), std::set<int>{});  // comments: no instruction placed
}

// In execution mode the last line tells which step last wrote the word.
TEST_F(DebuggerTest, TooltipsGiveEveryReadingOfAWord) {
  Type({"LOAD M($001)", "ADD M($002)", "$8000000005", "$0000000007"});
  Click("LoadButton");
  EXPECT_EQ(Register(0).toolTip(),
            "AC\nHex: 00 00 00 00 00\nDecimal: 0\n"
            "Instructions: opcode $00 address $000 | opcode $00 address $000")
      << "no history: no last write";
  Click("StepButton");
  EXPECT_EQ(Word(1).toolTip(),
            "Word $001\nHex: 80 00 00 00 05\nDecimal: -5\n"
            "Instructions: opcode $80 address $000 | opcode $00 address $005\nPlaced by line 3\n"
            "Not written since the load");
  EXPECT_EQ(Word(0).toolTip(),
            "Word $000\nHex: 01 00 10 50 02\nDecimal: 4296036354\n"
            "Instructions: LOAD M($001) | ADD M($002)\nPlaced by line 1 (left) and line 2 (right)\n"
            "Not written since the load");
  EXPECT_EQ(Word(0x3FF).toolTip(),
            "Word $3FF\nHex: 00 00 00 00 00\nDecimal: 0\n"
            "Instructions: opcode $00 address $000 | opcode $00 address $000\n"
            "Not written since the load");
  EXPECT_EQ(Register(0).toolTip(),
            "AC\nHex: 80 00 00 00 05\nDecimal: -5\n"
            "Instructions: opcode $80 address $000 | opcode $00 address $005\n"
            "Last written at step 1 by LOAD M($001) at 000:L (line 1): 0 → -5");
  EXPECT_EQ(Register(1).toolTip(),
            "MQ\nHex: 00 00 00 00 00\nDecimal: 0\n"
            "Instructions: opcode $00 address $000 | opcode $00 address $000\n"
            "Not written since the load");
  EXPECT_EQ(Register(0).text(), "80 00 00 00 05");
  // Once the text is edited its lines are not the loaded ones: none named.
  Click("StepButton");
  Click("UndoButton");
  Click("UndoButton");
  Editor().moveCursor(QTextCursor::End);
  Editor().insertPlainText(QStringLiteral("\n; edited"));
  Click("StepButton");
  EXPECT_EQ(Register(0).toolTip(),
            "AC\nHex: 80 00 00 00 05\nDecimal: -5\n"
            "Instructions: opcode $80 address $000 | opcode $00 address $005\n"
            "Last written at step 1 by LOAD M($001) at 000:L: 0 → -5");
}

// Qt's own setPlainText after a load, as an accessibility client's "set
// text" calls it: the document clears itself and tells of the change from
// inside the clear, while it still goes through the old selections. The
// highlight and the marks of the loaded text go, and come back on no line.
TEST_F(DebuggerTest, TheWholeTextSetThroughQtAfterALoadLeavesNoSelectionBehind) {
  const QStringList texts[] = {
      {"LOAD M($002)", "FOO", "HALT"},
      {},
      {"; one line"},
      {"LOAD M($002)", "ADD M($002)", "HALT", "$0000000005"},
  };
  for (const QStringList& text : texts) {
    SCOPED_TRACE(text.join(QLatin1Char('|')).toStdString());
    Type({"; a text with a faulty line", "LOAD M($003)", "LOD", "HALT"});
    Click("LoadButton");
    ASSERT_EQ(HighlightedLines(), std::set<int>{2});
    ASSERT_EQ(FaultMarks().size(), 1u);
    Type(text);
    EXPECT_EQ(HighlightedLines(), std::set<int>{});
    EXPECT_EQ(FaultMarks().size(), 0u);
    EXPECT_EQ(EditorLines(Editor()), text);
  }
}

// One instruction of each kind after the step that executes it.
TEST_F(DebuggerTest, TheLastStepBoxExplainsTheStepJustTaken) {
  const struct {
    QStringList Text;
    int Steps;
    const char* Explained;
  } cases[] = {
      {{"LOAD M($001)", "ADD M($002)", "$0000000005", "$0000000007"}, 2,
       "ADD M($002) at 000:R\nAC 5 + 7 = 12"},
      {{"LOAD M($001)", "JUMP+ M($00A,0:19)", "$0000000005"}, 2,
       "JUMP+ M($00A,0:19) at 000:R\nAC ≥ 0: jumps to 00A:L"},
      {{"LOAD M($001)", "STOR M($004)", "$000000000C"}, 2, "STOR M($004) at 000:R\nM($004) := 12"},
      {{"LOAD M($001)", "STOR M($002,8:19)", "$0000000123", "$0000000000"}, 2,
       "STOR M($002,8:19) at 000:R\nleft address of M($002) := $123"},
      {{"LOAD MQ,M($001)", "MUL M($001)", "$8000000006"}, 2,
       "MUL M($001) at 000:R\nMQ -6 × (-6) = 36: AC 0, MQ 36"},
      {{"LOAD M($001)", "LSH", "$0000000005"}, 2, "LSH at 000:R\nAC 5 × 2 = 10"},
      {{"HALT"}, 1, "HALT at 000:L\nthe program ends"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Explained);
    Click("ResetButton");  // back to editing mode, if not there
    Type(c.Text);
    Click("LoadButton");
    EXPECT_EQ(StepText(), "");  // nothing yet in editing mode
    for (int i = 0; i < c.Steps; ++i) Click("StepButton");
    EXPECT_EQ(StepText(), QString::fromUtf8(c.Explained));
  }

  // After Undo, the step now last.
  Click("ResetButton");
  Type(cases[0].Text);
  Click({"LoadButton", "StepButton", "StepButton", "UndoButton"});
  EXPECT_EQ(StepText(), "LOAD M($001) at 000:L\nAC := 5");
  Click("UndoButton");
  EXPECT_EQ(StepText(), "");
}

// A Run that changes three words and AC: the words named do not fit the
// box, so it counts them, and its tooltip names them all. An Undo says what
// it undid; back at the load the box is empty.
TEST_F(DebuggerTest, TheLastStepBoxFitsALongRunAndTellsWhatAnUndoUndid) {
  // A loop of 11 rounds that counts down in M($00E) and keeps the last two
  // counts in M($00F) and M($010); then HALT.
  Type({"LOAD M($00E)", "STOR M($010)", "SUB M($011)", "STOR M($00E)", "STOR M($00F)",
        "JUMP+ M($000,0:19)", "HALT", "$0000000000", "$0000000000", "$0000000000", "$0000000000",
        "$0000000000", "$0000000000", "$0000000000", "$0000000000", "$0000000000", "$0000000000",
        "$000000000A", "$0000000000", "$0000000005", "$0000000001"});
  QLabel& changed = Part<QLabel>("ChangedL");
  const auto fits = [&](const QLabel& label) {
    return label.fontMetrics().horizontalAdvance(label.text()) <= label.contentsRect().width();
  };
  Click({"LoadButton", "RunButton"});
  EXPECT_EQ(changed.text(), "67 steps; changed: 3 words and AC");
  EXPECT_TRUE(fits(changed));
  EXPECT_EQ(changed.toolTip(), "67 steps; changed: M($00E), M($00F), M($010), AC");
  // The named form where it fits.
  Click("UndoButton");
  EXPECT_EQ(changed.text(), "undone: step 67");  // HALT wrote nothing
  EXPECT_EQ(StepText(), "JUMP+ M($000,0:19) at 002:R\nAC < 0: no jump");
  Click("UndoButton");
  EXPECT_EQ(changed.text(), "undone: step 66");
  Click("UndoButton");
  EXPECT_EQ(changed.text(), "undone: step 65, M($00F)");
  EXPECT_EQ(changed.toolTip(), "undone: step 65, M($00F)");
  EXPECT_EQ(StepText(), "STOR M($00E) at 001:R\nM($00E) := -1");
  Click("StepButton");
  EXPECT_EQ(changed.text(), "changed: M($00F)");
  // Undone back to the load: editing mode, nothing in the box.
  while (Action("UndoButton").isEnabled()) Click("UndoButton");
  EXPECT_EQ(StepText(), "");
  EXPECT_EQ(changed.text(), "");
  EXPECT_EQ(changed.toolTip(), "");
}

// In execution mode the text is read-only, and yet the keys move the cursor
// and select, so that F5 and the history's keys can be aimed by keyboard.
TEST_F(DebuggerTest, InExecutionModeTheKeysMoveTheCursorInTheReadOnlyText) {
  QStringList text{"LOAD M($00A)", "ADD M($00A)", "STOR M($00B)", "HALT"};
  for (int i = 0; i < 60; ++i) text << QStringLiteral("$0000000001");
  Type(text);
  Click({"LoadButton", "StepButton"});
  ASSERT_TRUE(Editor().isReadOnly());
  QApplication::setActiveWindow(Form.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
  Editor().setFocus();
  Editor().moveCursor(QTextCursor::Start);
  const struct {
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
    int Line;  // from 1, where the cursor is then
    int Column;
    bool Selected;
  } keys[] = {
      {Qt::Key_Down, Qt::NoModifier, 2, 0, false},
      {Qt::Key_End, Qt::NoModifier, 2, 11, false},
      {Qt::Key_Home, Qt::NoModifier, 2, 0, false},
      {Qt::Key_Right, Qt::NoModifier, 2, 1, false},
      {Qt::Key_Left, Qt::NoModifier, 2, 0, false},
      {Qt::Key_Down, Qt::ShiftModifier, 3, 0, true},
      {Qt::Key_Up, Qt::NoModifier, 2, 0, false},
      {Qt::Key_PageDown, Qt::NoModifier, -1, 0, false},  // a page further
      {Qt::Key_PageUp, Qt::NoModifier, 2, 0, false},
      {Qt::Key_Down, Qt::NoModifier, 3, 0, false},
  };
  for (const auto& key : keys) {
    SCOPED_TRACE(QKeySequence(key.Key | key.Modifiers).toString().toStdString());
    QTest::keyClick(&Editor(), key.Key, key.Modifiers);
    const QTextCursor cursor = Editor().textCursor();
    if (key.Line > 0) {
      EXPECT_EQ(cursor.blockNumber() + 1, key.Line);
    } else {
      EXPECT_GT(cursor.blockNumber() + 1, 10);
    }
    EXPECT_EQ(cursor.positionInBlock(), key.Column);
    EXPECT_EQ(cursor.hasSelection(), key.Selected);
  }
  // Typing changes nothing, and F5 sets the breakpoint on the line reached.
  QTest::keyClicks(&Editor(), QStringLiteral("x"));
  QTest::keyClick(&Editor(), Qt::Key_Delete);
  EXPECT_EQ(EditorLines(Editor()), text);
  QTest::keyClick(&Editor(), Qt::Key_F5);
  EXPECT_EQ(Program().Breakpoints(), std::vector<int>{3});
}

TEST_F(DebuggerTest, TheFailingStepIsExplainedWhileItsErrorIsShown) {
  // Words 1 to 4 empty: the division in word 5 fails on the zero in word 7.
  Type({"LOAD M($006)", "STOR M($008)", "$0000000000", "$0000000000", "$0000000000",
        "$0000000000", "DIV M($007)", "HALT", "$0000000064", "$0000000000"});
  Click({"LoadButton", "StepButton", "StepButton", "StepButton"});
  const std::vector<TBox> shown = Click("RunButton");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].Text, "Runtime error DIVISION_BY_ZERO has been found in the cell $005:L. "
                           "The execution will be terminated!");
  EXPECT_EQ(shown[0].StepMeanwhile, "DIV M($007) at 005:L\nAC 100 ÷ 0: division by zero");
  // Reloaded: editing mode, nothing to explain.
  EXPECT_EQ(StepText(), "");
  EXPECT_EQ(HighlightedLines(), std::set<int>{1});

  const struct {
    QStringList Text;
    const char* Explained;
  } failures[] = {
      {{"LOAD M($7D0)"}, "LOAD M($7D0) at 000:L\naddress $7D0 is beyond memory ($000 to $3FF)"},
      {{"$0000000000", "$1100500000"}, "opcode $11 address $005 at 001:L\nopcode $11 is no instruction"},
  };
  for (const auto& failure : failures) {
    Type(failure.Text);
    Click("LoadButton");
    const std::vector<TBox> boxes = Click("RunButton");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].StepMeanwhile, QString::fromUtf8(failure.Explained));
  }
}

// Ctrl+E shows the text's "; expect" checks, before a run and after it.
TEST_F(DebuggerTest, CtrlEShowsTheChecksOfTheText) {
  Type({"; expect M($004) = 12", "; expect AC = 13", "LOAD M($002)", "ADD M($003)", "STOR M($004)",
        "HALT", "$00 00 00 00 05", "$00 00 00 00 07"});
  const auto pressCtrlE = [this] {
    return Answering([this] {
      QApplication::setActiveWindow(Form.get());
      ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
      QTest::keyClick(&Editor(), Qt::Key_E, Qt::ControlModifier);
    });
  };
  ExpectBoxes(pressCtrlE(),
              {{false, "The program has not run to an end yet: load it and run it, then the checks of its "
                       "\"; expect\" lines are shown here.\n"
                       "line 1: M($004) = 12 - not checked\n"
                       "line 2: AC = 13 - not checked"}});
  Click({"LoadButton", "RunButton"});
  const QStringList view = ViewTexts();
  ExpectBoxes(pressCtrlE(), {{false, "The checks of the last run (halt after 4 steps):\n"
                                     "line 1: M($004) = 12 - passed\n"
                                     "line 2: AC = 13 - FAILED, found 00 00 00 00 0C (12)"}});
  EXPECT_EQ(ViewTexts(), view);  // the command changes nothing
  EXPECT_FALSE(Editor().toPlainText().contains(QChar(0x05)));  // no control character typed
  // Back in editing mode and edited, the run belongs to another text.
  Click({"UndoButton", "UndoButton", "UndoButton", "UndoButton"});
  Editor().moveCursor(QTextCursor::End);
  Editor().insertPlainText(QStringLiteral("\n; edited"));
  ExpectBoxes(pressCtrlE(),
              {{false, "The text was edited since the Load: load it and run it again, then the checks of "
                       "its \"; expect\" lines are shown here.\n"
                       "line 1: M($004) = 12 - not checked\n"
                       "line 2: AC = 13 - not checked"}});
}

// A text with cases: Ctrl+E runs each from a fresh Load on a machine of its
// own, in kestrin-run's words, and the student's machine stays where it is.
TEST_F(DebuggerTest, CtrlERunsTheCasesOfTheText) {
  Type({"LOAD M($002)", "ADD M($003)", "STOR M($004)", "HALT", "$00 00 00 00 05", "$00 00 00 00 07",
        "; case small", "; given M($002) = 1, 2", "; expect M($004) = 3", "; case wrong", "; points 2",
        "; expect M($004) = 10", "; hint Both words are added."});
  Click({"LoadButton", "StepButton"});
  const QStringList view = ViewTexts();
  const std::vector<TBox> boxes = Answering([this] {
    QApplication::setActiveWindow(Form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    QTest::keyClick(&Editor(), Qt::Key_E, Qt::ControlModifier);
  });
  ExpectBoxes(boxes, {{false, "The cases of the text, each run from a fresh Load: 1 of 3 points, 1 of 2 cases passed.\n"
                              "case small: passed, 1 of 1 point\n"
                              "line 9: M($004) = 3 - passed\n"
                              "case wrong: FAILED, 0 of 2 points\n"
                              "line 12: M($004) = 10 - FAILED, found 00 00 00 00 0C (12)\n"
                              "M($004) was written at step 3 by STOR M($004) (line 3) with 12; expected 10\n"
                              "hint: Both words are added."}});
  EXPECT_EQ(ViewTexts(), view);
}

// A program that never ends is judged where Run stops, at step 65535: every
// steps <= N fails, and PC is where that step left it, inside a round of 8.
TEST_F(DebuggerTest, CtrlEJudgesAnEndlessRunAtTheStepLimit) {
  Type({"; expect PC = 003:R", "; expect steps <= 70000", "LOAD M($010)", "LOAD M($010)", "ADD M($011)",
        "STOR M($012)", "LOAD M($010)", "SUB M($011)", "STOR M($012)", "LOAD M($012)", "LOAD M($010)",
        "JUMP M($001,0:19)"});
  Click({"LoadButton", "RunButton"});
  const std::vector<TBox> boxes = Answering([this] {
    QApplication::setActiveWindow(Form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    QTest::keyClick(&Editor(), Qt::Key_E, Qt::ControlModifier);
  });
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(boxes[0].Text.endsWith("line 1: PC = 003:R - passed\n"
                                     "line 2: steps <= 70000 - FAILED, found 65535 steps without an end"))
      << boxes[0].Text.toStdString();
}

// The history's keys, pressed in the editor with the cursor on a line.
class HistoryKeysTest : public DebuggerTest {
 protected:
  std::vector<TBox> PressOnLine(int line, const char* key) {
    Editor().setTextCursor(QTextCursor(Editor().document()->findBlockByNumber(line - 1)));
    return Press(key);
  }
  std::vector<TBox> Press(const char* key) {
    return Answering([this, key] {
      QApplication::setActiveWindow(Form.get());
      ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
      QTest::keySequence(&Editor(), QKeySequence(QString::fromLatin1(key)));
    });
  }
  QString Info(std::initializer_list<const char*> lines) {
    QStringList joined;
    for (const char* line : lines) joined << QString::fromUtf8(line);
    return joined.join(QLatin1Char('\n'));
  }
};

// 000 LOAD M($002) | ADD M($003), 001 STOR M($004) | HALT, then 5, 7, 0.
const QStringList Sum{"LOAD M($002)", "ADD M($003)", "STOR M($004)", "HALT",
                      "$0000000005",  "$0000000007", "$0000000000", "; the end"};

TEST_F(HistoryKeysTest, EachKeyIsItsOwnAndNoneIsOnTheToolBar) {
  std::set<QString> keys;
  int actions = 0;
  // The window's keys: the tool bar's and those of the window itself.
  for (const QAction* action : Form->actions() + Part<QToolBar>("TopTB").actions()) {
    if (action->shortcut().isEmpty()) continue;
    ++actions;
    EXPECT_TRUE(keys.insert(action->shortcut().toString()).second) << action->objectName().toStdString();
  }
  EXPECT_EQ(actions, 10 + static_cast<int>(WindowKeys.size() + HistoryKeys.size()))
      << "the tool bar's ten, the window's own (F5, Ctrl+E, Shift+F1, ...), the history's eight";
  EXPECT_EQ(Part<QToolBar>("TopTB").actions().size(), 15);
  const char* names[] = {"LineOriginAction",    "ACOriginAction",      "MQOriginAction",
                         "BackToLineWriteAction", "BackToACWriteAction", "BackToMQWriteAction",
                         "RunBackAction",       "WrittenAction"};
  const char* shortcuts[] = {"Alt+W", "Alt+A", "Alt+M", "Alt+Shift+W", "Alt+Shift+A", "Alt+Shift+M",
                             "Shift+F9", "Alt+C"};
  for (std::size_t i = 0; i < std::size(names); ++i)
    EXPECT_EQ(Action(names[i]).shortcut(), QKeySequence(QString::fromLatin1(shortcuts[i]))) << names[i];
}

// Alt+W for the word of the cursor's line, Alt+A and Alt+M for the
// registers: an Information box, and nothing else changes.
TEST_F(HistoryKeysTest, AltWAltAAltMTellWhereAValueCameFrom) {
  Type(Sum);
  Click("LoadButton");
  const QString empty = "The history is empty: no step has been taken since the load.";
  for (const char* key : {"Alt+W", "Alt+A", "Alt+M", "Alt+C", "Alt+Shift+W", "Shift+F9"})
    ExpectBoxes(PressOnLine(7, key), {{false, empty}});
  Click("RunButton");
  const QStringList view = ViewTexts();
  const QString step = StepText();
  ExpectBoxes(PressOnLine(7, "Alt+W"),
              {{false, Info({"Where the value of M($004), 12, came from, newest step first:",
                             "Step 3: STOR M($004) at 001:L (line 3): M($004) 0 → 12, from AC 12 (step 2)",
                             "Step 2: ADD M($003) at 000:R (line 2): AC 5 → 12, from AC 5 (step 1) and "
                             "M($003) 7 (as loaded by line 6)",
                             "Step 1: LOAD M($002) at 000:L (line 1): AC 0 → 5, from M($002) 5 (as loaded "
                             "by line 5)"})}});
  ExpectBoxes(PressOnLine(2, "Alt+W"), {{false, "M($000) has not been written since the load."}});
  ExpectBoxes(PressOnLine(8, "Alt+W"),
              {{false, "Line 8 places no word: put the cursor on a line of an instruction or a data word."}});
  ExpectBoxes(Press("Alt+A"),
              {{false, Info({"Where the value of AC, 12, came from, newest step first:",
                             "Step 2: ADD M($003) at 000:R (line 2): AC 5 → 12, from AC 5 (step 1) and "
                             "M($003) 7 (as loaded by line 6)",
                             "Step 1: LOAD M($002) at 000:L (line 1): AC 0 → 5, from M($002) 5 (as loaded "
                             "by line 5)"})}});
  ExpectBoxes(Press("Alt+M"), {{false, "MQ has not been written since the load."}});
  EXPECT_EQ(ViewTexts(), view);
  EXPECT_EQ(StepText(), step);
  EXPECT_EQ(Form->Session().Steps(), 4u);
}

// A chain longer than a box: the same key again shows the next links, and
// after the last the first again.
TEST_F(HistoryKeysTest, TheSameKeyAgainShowsTheChainsNextLinks) {
  QStringList text{"LOAD M($007)"};
  for (int i = 0; i < 11; ++i) text << "ADD M($007)";
  text << "STOR M($008)" << "HALT" << "$0000000001" << "$0000000000";
  Type(text);
  Click({"LoadButton", "RunButton"});
  const std::vector<TBox> first = Press("Alt+A");
  ASSERT_EQ(first.size(), 1u);
  QStringList lines = first[0].Text.split(QLatin1Char('\n'));
  ASSERT_EQ(lines.size(), 12);
  EXPECT_EQ(lines[0], "Where the value of AC, 12, came from, newest step first:");
  EXPECT_EQ(lines[1], "Step 12: ADD M($007) at 005:R (line 12): AC 11 → 12, from AC 11 (step 11) and "
                      "M($007) 1 (as loaded by line 15)");
  EXPECT_TRUE(lines[10].startsWith("Step 3: ")) << lines[10].toStdString();
  EXPECT_EQ(lines[11], "Steps before these made it too: Alt+A again shows them.");
  ExpectBoxes(Press("Alt+A"),
              {{false, Info({"Where the value of AC, 12, came from, continued:",
                             "Step 2: ADD M($007) at 000:R (line 2): AC 1 → 2, from AC 1 (step 1) and "
                             "M($007) 1 (as loaded by line 15)",
                             "Step 1: LOAD M($007) at 000:L (line 1): AC 0 → 1, from M($007) 1 (as loaded "
                             "by line 15)"})}});
  const std::vector<TBox> again = Press("Alt+A");
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0].Text, first[0].Text);
  // Another place in between starts its own chain; back to AC, from the top.
  Press("Alt+A");
  Press("Alt+M");
  const std::vector<TBox> top = Press("Alt+A");
  ASSERT_EQ(top.size(), 1u);
  EXPECT_EQ(top[0].Text, first[0].Text);
}

// Alt+Shift+W goes back to the state before the step that wrote the cursor
// line's word, as Undo after Undo: Step and Run go on from there.
TEST_F(HistoryKeysTest, AltShiftWGoesBackToTheStepThatWroteTheWord) {
  Type(Sum);
  Click({"LoadButton", "RunButton"});
  EXPECT_TRUE(PressOnLine(7, "Alt+Shift+W").empty());
  EXPECT_EQ(Form->Session().Steps(), 2u);
  EXPECT_EQ(Label().text(), "001:L");
  EXPECT_EQ(HighlightedLines(), std::set<int>{3});
  EXPECT_EQ(MemoryCell(4), "00 00 00 00 00");
  EXPECT_EQ(StepText(), "ADD M($003) at 000:R\nAC 5 + 7 = 12");
  EXPECT_EQ(Part<QLabel>("ChangedL").text(), "undone: steps 3 to 4, M($004)");
  ExpectMode(false, true);
  // The same view as after as many Undos.
  const QStringList back = ViewTexts();
  Click({"StepButton", "UndoButton"});
  EXPECT_EQ(ViewTexts(), back);
  Click("StepButton");
  EXPECT_EQ(MemoryCell(4), "00 00 00 00 0C");

  EXPECT_TRUE(Press("Alt+Shift+A").empty());
  EXPECT_EQ(Label().text(), "000:R");
  EXPECT_EQ(StepText(), "LOAD M($002) at 000:L\nAC := 5");
  ExpectBoxes(Press("Alt+Shift+M"), {{false, "MQ has not been written since the load."}});
  EXPECT_EQ(Form->Session().Steps(), 1u);
  EXPECT_TRUE(Press("Alt+Shift+A").empty());
  ExpectMode(true, true);  // back at the load
  ExpectBoxes(Click("RunButton"), {{false, "Program was successfully executed"}});
}

// Shift+F9 runs backwards to each stop that Run made at the breakpoints,
// and at last to the load.
TEST_F(HistoryKeysTest, ShiftF9RunsBackToThePreviousBreakpointStop) {
  Type(CountingLoop);
  ClickGutter(2);
  ClickGutter(4);
  Click("LoadButton");
  std::vector<QString> stops;
  while (Click("RunButton").at(0).Text.startsWith("Execution stopped"))
    stops.push_back(Label().text() + QString::number(Form->Session().Steps()));
  ASSERT_EQ(stops.size(), 6u);
  for (auto stop = stops.rbegin(); stop != stops.rend(); ++stop) {
    EXPECT_TRUE(Press("Shift+F9").empty());
    EXPECT_EQ(Label().text() + QString::number(Form->Session().Steps()), *stop);
    EXPECT_EQ(HighlightedLines(), std::set<int>{Label().text() == "000:R" ? 2 : 4});
  }
  EXPECT_TRUE(Press("Shift+F9").empty());
  EXPECT_EQ(Label().text(), "000:L");
  ExpectMode(true, true);
  // Run forwards again stops where it stopped first.
  const std::vector<TBox> shown = Click("RunButton");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].Text, "Execution stopped at the breakpoint on the line 2, before the cell $000:R.");
}

TEST_F(HistoryKeysTest, AltHShowsWhatTheRunWrote) {
  Type({"LOAD M($002)", "STOR M($001,8:19)", "LOAD M($000)", "HALT", "$0000000005"});
  Click({"LoadButton", "StepButton"});
  ExpectBoxes(Press("Alt+C"), {{false, Info({"Since the load, 1 step wrote:",
                                             "AC: written once, last at step 1: 0 → 5"})}});
  Click("RunButton");
  const QStringList view = ViewTexts();
  ExpectBoxes(Press("Alt+C"),
              {{false, Info({"Since the load, 4 steps wrote:", "AC: written 2 times, last at step 3: 0 → 0",
                             "M($001), instructions: written once, last at step 2: LOAD M($000) | HALT → "
                             "LOAD M($005) | HALT",
                             "The program rewrote its own instructions: M($001)."})}});
  EXPECT_EQ(ViewTexts(), view);
}

}  // namespace
}  // namespace kestrin
