// The window as a screen reader meets it, through Qt's accessibility tree:
// the names of the cells, the labels and the buttons, the editor's line as
// the cursor moves, and the results of commands; the key list of Shift+F1;
// and the gutter's aids read by sight: their sizes and contrasts in every
// scheme.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QGroupBox>
#include <QImage>
#include <QTextBlock>
#include <QToolBar>
#include <QToolButton>
#include <cmath>
#include <map>
#include <tuple>
#include <string>
#include <vector>

#include "session/colour_schemes.h"
#include "session/history_view.h"
#include "session/tool_bar.h"
#include "session/window_keys.h"
#include "tests/ui/ui_test_support.h"
#include "ui/apply_scheme.h"
#include "ui/fonts.h"
#include "ui/program_editor.h"

namespace kestrin {
namespace {

// What Qt told the screen reader while a test listened: each event's kind,
// its object (which may be gone since) and the object's class, name and
// description at that moment.
struct THeard {
  QAccessible::Event Type;
  const QObject* Object;
  QString Class, Name, Description;
  QStringList Inside;  // for an alert, the names of the parts inside it
};
std::vector<THeard>& Heard() {
  static std::vector<THeard> heard;
  return heard;
}
bool& Listening() {
  static bool listening = false;
  return listening;
}

}  // namespace
}  // namespace kestrin

// Qt's widgets tell a screen reader of every change through this one
// function, which on the offscreen platform (no accessibility bridge of its
// own, so never active) does nothing. This program's own takes its place
// for the widgets' calls, and hears the changes a reader would be told of.
void QAccessible::updateAccessibility(QAccessibleEvent* event) {
  using kestrin::Heard;
  switch (event->type()) {
    case QAccessible::NameChanged:
    case QAccessible::DescriptionChanged:
    case QAccessible::Alert:
      break;
    default:
      return;
  }
  if (!kestrin::Listening()) return;
  QAccessibleInterface* face = event->accessibleInterface();
  const QObject* object = event->object();
  QStringList inside;
  if (face != nullptr && event->type() == QAccessible::Alert)
    for (int i = 0; i < face->childCount(); ++i) inside << face->child(i)->text(QAccessible::Name);
  Heard().push_back({event->type(), object,
                     object != nullptr ? QString::fromLatin1(object->metaObject()->className()) : QString(),
                     face != nullptr ? face->text(QAccessible::Name) : QString(),
                     face != nullptr ? face->text(QAccessible::Description) : QString(), inside});
}

namespace kestrin {
namespace {

// What the tree holds of one part: its role, name and description.
struct TNode {
  QAccessible::Role Role = QAccessible::NoRole;
  QString Name, Description;
};

class AccessibilityTest : public test::WindowTest {
 protected:
  void SetUp() override {
    test::WindowTest::SetUp();
    Heard().clear();
    Listening() = true;
  }
  void TearDown() override {
    Listening() = false;
    Heard().clear();
    test::WindowTest::TearDown();
  }

  TProgramEditor& Program() { return dynamic_cast<TProgramEditor&>(Editor()); }

  // Every node of the window's tree, walked from the window down, by the
  // name of its widget, and a grid's cells by "grid row,column".
  std::map<QString, TNode> Tree() {
    std::map<QString, TNode> nodes;
    Walk(QAccessible::queryAccessibleInterface(Form.get()), nodes, 0);
    return nodes;
  }

  static void Walk(QAccessibleInterface* node, std::map<QString, TNode>& nodes, int depth) {
    ASSERT_NE(node, nullptr);
    ASSERT_LT(depth, 12);
    const TNode seen{node->role(), node->text(QAccessible::Name), node->text(QAccessible::Description)};
    if (QAccessibleTableCellInterface* cell = node->tableCellInterface()) {
      const QObject* grid = cell->table()->object();
      nodes[grid->objectName() + QLatin1Char(' ') + QString::number(cell->rowIndex()) + QLatin1Char(',') +
            QString::number(cell->columnIndex())] = seen;
      return;
    }
    if (node->object() != nullptr && !node->object()->objectName().isEmpty())
      nodes[node->object()->objectName()] = seen;
    for (int i = 0; i < node->childCount(); ++i) Walk(node->child(i), nodes, depth + 1);
  }

  // The tree's names of the parts every mode shows, checked against what
  // the window draws.
  void ExpectNamesOfWhatIsShown(const std::map<QString, TNode>& tree, const char* mode) {
    SCOPED_TRACE(mode);
    for (const char* box : {"TextGB", "RegistersGB", "CurrentGB", "StepGB", "MemoryGB"})
      EXPECT_EQ(tree.at(box).Name, Part<QGroupBox>(box).title()) << box;
    EXPECT_EQ(tree.at("CurrentL").Name, "Current cell: " + Label().text());
    EXPECT_EQ(tree.at("StepL").Name,
              "Last step: " + (Part<QLabel>("StepL").text().isEmpty()
                                   ? QStringLiteral("none")
                                   : Part<QLabel>("StepL").text().replace(QLatin1Char('\n'), QLatin1String(", "))));
    // Each button: its hint, which stays its tooltip, and its key.
    for (const TToolItem& item : ToolBar) {
      if (IsSeparator(item)) continue;
      const QString name = QString::fromLatin1(item.Name.data(), static_cast<qsizetype>(item.Name.size()));
      QWidget* button = Part<QToolBar>("TopTB").widgetForAction(&Action(item.Name.data()));
      ASSERT_NE(button, nullptr) << item.Name;
      const TNode& node = tree.at(button->objectName().isEmpty() ? name : button->objectName());
      EXPECT_EQ(node.Name, QString::fromLatin1(item.Hint.data(), static_cast<qsizetype>(item.Hint.size())));
      EXPECT_EQ(Action(item.Name.data()).toolTip(), node.Name);
      EXPECT_EQ(node.Description,
                item.Key.empty() ? QStringLiteral("No key") : "Key: " + QString::fromLatin1(item.Key.data(),
                                                                               static_cast<qsizetype>(item.Key.size())))
          << item.Name;
    }
  }
};

// The tool bar's buttons carry no names of their own: they are found in
// the tree by their actions' names, given to them here.
void NameButtons(QToolBar& bar) {
  for (QAction* action : bar.actions())
    if (QWidget* button = bar.widgetForAction(action); button != nullptr && button->objectName().isEmpty())
      button->setObjectName(action->objectName() + QLatin1String("Widget"));
}

const QStringList Sum{"LOAD M($002)", "ADD M($003)", "STOR M($004)", "HALT",
                      "$0000000005",  "$0000000007", "$0000000000"};

TEST_F(AccessibilityTest, EveryCellLabelAndButtonHasItsNameInEitherMode) {
  NameButtons(Part<QToolBar>("TopTB"));
  // The window is heard as a window, by its title.
  QAccessibleInterface* window = QAccessible::queryAccessibleInterface(Form.get());
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->role(), QAccessible::Window);
  EXPECT_EQ(window->text(QAccessible::Name), "Kestrin");
  // Editing mode, nothing loaded.
  std::map<QString, TNode> tree = Tree();
  ExpectNamesOfWhatIsShown(tree, "editing");
  EXPECT_EQ(tree.at("RegistersSG 0,0").Name, "AC: 00 00 00 00 00, 0");
  EXPECT_EQ(tree.at("RegistersSG 1,0").Name, "MQ: 00 00 00 00 00, 0");
  EXPECT_EQ(tree.at("StepL").Name, "Last step: none");
  EXPECT_EQ(tree.at("MemorySG 26,2").Name, "Word $21A: 00 00 00 00 00, 0");

  // Loaded, then a step: execution mode.
  Type(Sum);
  Click({"LoadButton", "StepButton", "StepButton"});
  tree = Tree();
  ExpectNamesOfWhatIsShown(tree, "executing");
  EXPECT_EQ(tree.at("RegistersSG 0,0").Name, "AC: 00 00 00 00 0C, 12");
  EXPECT_EQ(tree.at("MemorySG 2,0").Name, "Word $002: 00 00 00 00 05, 5");
  EXPECT_EQ(tree.at("CurrentL").Name, "Current cell: 001:L");
  EXPECT_EQ(tree.at("StepL").Name, "Last step: ADD M($003) at 000:R, AC 5 + 7 = 12");
  EXPECT_EQ(tree.at("ChangedL").Name, "changed: AC");
  // The descriptions are the tooltips' readings.
  for (const auto& [grid, row, column] : {std::tuple{"RegistersSG", 0, 0}, std::tuple{"MemorySG", 2, 0}}) {
    const QString tooltip = Part<QTableWidget>(grid).item(row, column)->toolTip();
    EXPECT_TRUE(tooltip.contains(QLatin1String("Decimal: "))) << tooltip.toStdString();
    EXPECT_EQ(tree.at(QString::fromLatin1(grid) + QStringLiteral(" %1,%2").arg(row).arg(column)).Description,
              tooltip);
  }
  // Nothing of it is drawn: the texts stay.
  EXPECT_EQ(Registers().item(0, 0)->text(), "00 00 00 00 0C");
  EXPECT_EQ(Label().text(), "001:L");
  EXPECT_EQ(Part<QLabel>("ChangedL").text(), "changed: AC");
}

TEST_F(AccessibilityTest, TheEditorsLineTellsItsGutterAsTheCursorComesToIt) {
  Type(Sum);
  Form->ToggleBreakpoint(2);
  Click("LoadButton");
  QAccessibleInterface* editor = QAccessible::queryAccessibleInterface(&Editor());
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->text(QAccessible::Description), "Line 1, cell 000:L, next instruction");

  // Down: the next line is heard, as the gutter tells it.
  Heard().clear();
  QTest::keyClick(&Editor(), Qt::Key_Down);
  EXPECT_EQ(Program().CursorLine(), 2);
  const auto told = [] {
    QStringList descriptions;
    for (const THeard& heard : Heard())
      if (heard.Type == QAccessible::DescriptionChanged) descriptions << heard.Description;
    return descriptions;
  };
  EXPECT_EQ(told(), QStringList{"Line 2, cell 000:R, breakpoint"});
  // A step brings the next instruction to the cursor's line.
  Heard().clear();
  Click("StepButton");
  EXPECT_EQ(told(), QStringList{"Line 2, cell 000:R, breakpoint, next instruction"});
  // Moving within the line tells nothing new.
  Heard().clear();
  QTest::keyClick(&Editor(), Qt::Key_End);
  EXPECT_EQ(told(), QStringList{});
  QTest::keyClick(&Editor(), Qt::Key_Down);
  QTest::keyClick(&Editor(), Qt::Key_Down);
  EXPECT_EQ(told(), (QStringList{"Line 3, cell 001:L", "Line 4, cell 001:R"}));

  // A faulty line tells its reason, the one its mark's tooltip gives.
  Click("ResetButton");
  Type({"LOAD M($002)", "FOO", "; a note"});
  std::vector<test::TBox> boxes = Click("CheckButton");
  ASSERT_EQ(boxes.size(), 1U);
  Heard().clear();
  Editor().setTextCursor(QTextCursor(Editor().document()->findBlockByNumber(1)));
  ASSERT_EQ(told().size(), 1);
  EXPECT_TRUE(told()[0].startsWith(QLatin1String("Line 2, cell 000:R, faulty: "))) << told()[0].toStdString();
  EXPECT_GT(told()[0].size(), QString("Line 2, cell 000:R, faulty: ").size());
  Editor().setTextCursor(QTextCursor(Editor().document()->findBlockByNumber(2)));
  EXPECT_EQ(told().back(), "Line 3");
}

// What a screen reader, a braille display or dictation reads of the editor
// and writes into it: the text, the lines and the cursor as they are; edits
// only where the keyboard's go, so never into the read-only editor of
// execution mode.
TEST_F(AccessibilityTest, TheEditorTakesEditsThroughItsInterfaceOnlyWhenItTakesTypedOnes) {
  QAccessibleInterface* editor = QAccessible::queryAccessibleInterface(&Editor());
  ASSERT_NE(editor, nullptr);
  QAccessibleTextInterface* text = editor->textInterface();
  QAccessibleEditableTextInterface* editable = editor->editableTextInterface();
  ASSERT_NE(text, nullptr);
  ASSERT_NE(editable, nullptr);
  EXPECT_EQ(editor->role(), QAccessible::EditableText);
  EXPECT_TRUE(editor->state().editable);
  EXPECT_FALSE(editor->state().readOnly);

  const QString sum = Sum.join(QLatin1Char('\n'));
  editable->insertText(0, sum);
  ASSERT_EQ(Editor().toPlainText(), sum);
  EXPECT_EQ(text->characterCount(), sum.size());
  EXPECT_EQ(text->text(0, -1), sum);
  EXPECT_EQ(text->text(13, 24), "ADD M($003)");
  int start = 0, end = 0;
  EXPECT_EQ(text->textAtOffset(15, QAccessible::LineBoundary, &start, &end).trimmed(), "ADD M($003)");
  // Offsets out of the text are held inside it.
  EXPECT_EQ(text->text(-5, 1000), sum);
  // The cursor set through the interface moves the editor's, and the line
  // is told.
  Heard().clear();
  text->setCursorPosition(15);
  EXPECT_EQ(Program().CursorLine(), 2);
  EXPECT_EQ(text->cursorPosition(), 15);
  EXPECT_EQ(editor->text(QAccessible::Description), "Line 2, cell 000:R");
  text->setSelection(0, 13, 24);
  EXPECT_EQ(Editor().textCursor().selectedText(), "ADD M($003)");
  ASSERT_EQ(text->selectionCount(), 1);
  text->selection(0, &start, &end);
  EXPECT_EQ(std::pair(start, end), std::pair(13, 24));
  text->removeSelection(0);
  EXPECT_EQ(text->selectionCount(), 0);
  // Edits in editing mode, as typed ones.
  editable->replaceText(13, 16, QStringLiteral("SUB"));
  EXPECT_EQ(Editor().document()->findBlockByNumber(1).text(), "SUB M($003)");
  editable->replaceText(13, 16, QStringLiteral("ADD"));
  ASSERT_EQ(Editor().toPlainText(), sum);

  // Execution mode: read-only, and the text stays the one loaded.
  Click({"LoadButton", "StepButton"});
  const QStringList before = ViewTexts();
  EXPECT_TRUE(editor->state().readOnly);
  EXPECT_FALSE(editor->state().editable);
  editable->replaceText(0, text->characterCount(), QStringLiteral("HALT"));
  editable->insertText(0, QStringLiteral("HALT\n"));
  editable->deleteText(0, 13);
  editor->setText(QAccessible::Value, QStringLiteral("HALT"));
  QApplication::processEvents();
  EXPECT_EQ(Editor().toPlainText(), sum);
  EXPECT_EQ(ViewTexts(), before);
  // Reading and moving the cursor still work there.
  text->setCursorPosition(26);
  EXPECT_EQ(Program().CursorLine(), 3);

  // Reloaded, it takes edits again.
  Click("ResetButton");
  EXPECT_TRUE(editor->state().editable);
  editable->insertText(text->characterCount(), QStringLiteral("\nHALT"));
  EXPECT_EQ(Editor().toPlainText(), sum + "\nHALT");
}

TEST_F(AccessibilityTest, ACommandsResultIsHeard) {
  Type(Sum);
  Click("LoadButton");
  Heard().clear();
  Click("StepButton");
  // The Last step box's new name, as Qt tells a change of it.
  QStringList names;
  for (const THeard& heard : Heard())
    if (heard.Type == QAccessible::NameChanged && heard.Object == &Part<QLabel>("StepL")) names << heard.Name;
  EXPECT_EQ(names, QStringList{"Last step: LOAD M($002) at 000:L, AC := 5"});
  // Each label's new name is told once, and what changed before the step.
  const auto told = [this] {
    QStringList names;
    for (const THeard& heard : Heard())
      if (heard.Type == QAccessible::NameChanged &&
          (heard.Object == &Part<QLabel>("StepL") || heard.Object == &Part<QLabel>("ChangedL") ||
           heard.Object == &Part<QLabel>("CurrentL")))
        names << heard.Name;
    return names;
  };
  EXPECT_EQ(told(), (QStringList{"Current cell: 000:R", "changed: AC", "Last step: LOAD M($002) at 000:L, AC := 5"}));

  // A message box alerts the reader as it opens, its text heard whole,
  // after the labels' new names.
  Heard().clear();
  const std::vector<test::TBox> boxes = Click("RunButton");
  ASSERT_EQ(boxes.size(), 1U);
  EXPECT_EQ(told(), (QStringList{"Current cell: 400:L", "3 steps; changed: M($004), AC",
                                 "Last step: HALT at 001:R, the program ends"}));
  std::vector<THeard> alerts;
  for (const THeard& heard : Heard())
    if (heard.Type == QAccessible::Alert && heard.Class == QLatin1String("QMessageBox")) alerts.push_back(heard);
  ASSERT_EQ(alerts.size(), 1U);
  EXPECT_EQ(alerts[0].Name, "Information");
  EXPECT_TRUE(alerts[0].Inside.contains(boxes[0].Text)) << alerts[0].Inside.join(" | ").toStdString();
}

// Shift+F1: every key of the window, in either mode, as its shortcuts are.
TEST_F(AccessibilityTest, ShiftF1ListsEveryKeyTheWindowHas) {
  const auto press = [this] {
    return Answering([this] {
      QApplication::setActiveWindow(Form.get());
      ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
      QTest::keySequence(&Editor(), QKeySequence(QStringLiteral("Shift+F1")));
    });
  };
  std::vector<test::TBox> boxes = press();
  ASSERT_EQ(boxes.size(), 1U);
  EXPECT_EQ(boxes[0].Title, "Information");
  EXPECT_EQ(boxes[0].Icon, QMessageBox::Information);
  QStringList lines = boxes[0].Text.split(QLatin1Char('\n'));
  EXPECT_EQ(lines.takeFirst(), "Keys of the window:");
  // The shortcuts the window has, each listed once by its key, and nothing
  // else listed.
  QStringList shortcuts;
  for (const QAction* action : Form->actions() + Part<QToolBar>("TopTB").actions())
    if (!action->shortcut().isEmpty()) shortcuts << action->shortcut().toString(QKeySequence::PortableText);
  QStringList keys;
  for (const QString& line : lines) keys << line.section(QLatin1String(": "), 0, 0);
  for (QStringList* list : {&shortcuts, &keys}) list->sort();
  EXPECT_EQ(keys, shortcuts);
  EXPECT_TRUE(lines.contains("F10: Make next step"));
  EXPECT_TRUE(lines.contains("F5: Set or clear a breakpoint on the cursor's line"));
  EXPECT_TRUE(lines.contains("Shift+F9: Run backwards to the previous stop at a breakpoint, or to the load"));

  // In execution mode too, and nothing changes.
  Type(Sum);
  Click({"LoadButton", "StepButton"});
  const QStringList before = ViewTexts();
  const QString step = Part<QLabel>("StepL").text();
  boxes = press();
  ASSERT_EQ(boxes.size(), 1U);
  EXPECT_TRUE(boxes[0].Text.startsWith(QLatin1String("Keys of the window:\n")));
  EXPECT_EQ(ViewTexts(), before);
  EXPECT_EQ(Part<QLabel>("StepL").text(), step);
  EXPECT_EQ(Part<QLabel>("ChangedL").text(), "changed: AC");
}

// Tab is typed into the text and moves from cell to cell in a grid; Ctrl+Tab
// and Ctrl+Shift+Tab leave either for the next or the previous part, so that
// the keyboard alone reaches every part in either mode.
TEST_F(AccessibilityTest, CtrlTabLeavesTheEditorAndTheGrids) {
  QApplication::setActiveWindow(Form.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
  Editor().setFocus();
  QTest::keyClick(&Editor(), Qt::Key_Tab);
  EXPECT_EQ(Editor().toPlainText(), "\t");
  EXPECT_EQ(QApplication::focusWidget(), &Editor());
  QTest::keyClick(&Editor(), Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(QApplication::focusWidget(), &Part<QWidget>("MemorySG"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(QApplication::focusWidget(), &Part<QWidget>("RegistersSG"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(QApplication::focusWidget(), &Part<QWidget>("MemorySG"));
  EXPECT_EQ(Editor().toPlainText(), "\t");
}

// The contrast ratio of two colours as the WCAG measure it.
double Luminance(const QColor& c) {
  const auto linear = [](int v) {
    const double s = v / 255.0;
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(c.red()) + 0.7152 * linear(c.green()) + 0.0722 * linear(c.blue());
}
double Contrast(const QColor& a, const QColor& b) {
  const double x = Luminance(a), y = Luminance(b);
  return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

TEST_F(AccessibilityTest, TheGuttersDigitsAreLargeAndFitNoWiderThanBefore) {
  QWidget& gutter = Part<QWidget>("TextGutter");
  EXPECT_GE(gutter.font().pixelSize(), 11);
  // The width the gutter had with 9-pixel monospaced digits: a dot as high
  // as them, the number (three digits at least), a blank and five
  // characters of the cell.
  const QFontMetrics before(CourierFont(9));
  const auto widthBefore = [&before](int digits) {
    return before.height() + before.horizontalAdvance(QLatin1Char('9')) * (std::max(3, digits) + 6) + 2;
  };
  for (const int lines : {1, 999, 1000, 2048}) {
    QStringList text;
    for (int i = 0; i < lines; ++i) text << QStringLiteral("JUMP+ M($00A,0:19)");
    Type(text);
    SCOPED_TRACE(lines);
    EXPECT_LE(Program().GutterWidth(), widthBefore(static_cast<int>(QString::number(lines).size())));
    // The widest number of the text and the widest cell inside their columns.
    const QFontMetrics metrics(gutter.font());
    const TGutterColumns columns = Program().GutterColumns();
    const QString widest(QString::number(lines).size(), QLatin1Char('8'));
    EXPECT_LE(metrics.horizontalAdvance(widest), columns.NumberWidth);
    EXPECT_LE(metrics.boundingRect(widest).right(), columns.NumberWidth);
    EXPECT_GT(columns.Cell, columns.Number + columns.NumberWidth);
    for (const char* cell : {"3FF:R", "DDD:L", "000:L", "1FF"})
      EXPECT_LE(metrics.horizontalAdvance(QLatin1String(cell)), columns.CellWidth) << cell;
    EXPECT_LE(columns.Cell + columns.CellWidth, gutter.width());
    // An 18-character instruction still fits on one line beside it.
    EXPECT_EQ(Editor().document()->lastBlock().layout()->lineCount(), 1);
  }
}

TEST_F(AccessibilityTest, AFaultyLinesNumberStandsOutAndIsUnderlinedInEveryScheme) {
  Type({"LOAD M($002)", "FOO", "HALT"});
  Click("CheckButton");
  QApplication::processEvents();
  QWidget& gutter = Part<QWidget>("TextGutter");
  const QRect faultyRow = Editor().cursorRect(QTextCursor(Editor().document()->findBlockByNumber(1)));
  const QRect plainRow = Editor().cursorRect(QTextCursor(Editor().document()->findBlockByNumber(2)));
  const TGutterColumns columns = Program().GutterColumns();
  for (const TColourScheme& scheme : ColourSchemes) {
    SCOPED_TRACE(std::string(scheme.Name));
    Action(std::string(scheme.Name).c_str()).trigger();
    const QImage painted = gutter.grab().toImage();
    const QColor paper = ToQColor(scheme.HeadingBackground);
    const QColor fault = ToQColor(scheme.Fault);
    EXPECT_EQ(painted.pixelColor(painted.width() - 1, faultyRow.center().y()), paper);
    EXPECT_GE(Contrast(fault, paper), 3.0);
    // The longest run of the fault's colour in a row of the number's column:
    // an underline as wide as the number, on the faulty line alone.
    const auto longestRun = [&](const QRect& row) {
      int longest = 0;
      for (int y = row.top(); y <= row.bottom(); ++y) {
        int run = 0;
        for (int x = columns.Number; x < columns.Number + columns.NumberWidth; ++x) {
          run = painted.pixelColor(x, y) == fault ? run + 1 : 0;
          longest = std::max(longest, run);
        }
      }
      return longest;
    };
    EXPECT_GE(longestRun(faultyRow), QFontMetrics(gutter.font()).horizontalAdvance(QLatin1Char('2')) - 1);
    EXPECT_EQ(longestRun(plainRow), 0);
    // The next line's text on its bar, and the gutter's own digits.
    EXPECT_GE(Contrast(ToQColor(scheme.EditorText), ToQColor(NextLinePaper(scheme))), 4.5);
    EXPECT_GE(Contrast(ToQColor(scheme.CellText), paper), 4.5);
    EXPECT_GE(Contrast(fault, ToQColor(scheme.EditorBackground)), 3.0);
  }
}

}  // namespace
}  // namespace kestrin
