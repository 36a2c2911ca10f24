// The window driven as a user drives it: commands through the tool bar's
// actions and their keys, the answers read from the message boxes and from
// what the grids and the label show.
#include "ui/main_form.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFontInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QTextCursor>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "machine/word.h"
#include "program_text/loader.h"
#include "tests/ui/ui_test_support.h"
#include "ui/machine_view.h"

// Readable failure messages.
inline void PrintTo(const QStringList& lines, std::ostream* out) {
  *out << '[' << lines.join(QStringLiteral("|")).toStdString() << ']';
}

namespace kestrin {
namespace {

using test::App;

// A cleared word as the grids print it: five hex byte pairs for 40 bits. Tests compare the whole
// string, so the blanks between the pairs count too.
const QString Zero = QStringLiteral("00 00 00 00 00");
// Shown when a program ends without a runtime error, be it at HALT, by running off the last word
// or by a jump beyond memory.
const QString Success = QStringLiteral("Program was successfully executed");

using test::ExpectBoxes;
using test::TBox;
using test::TExpectedBox;
using WindowTest = test::WindowTest;

TEST_F(WindowTest, StartsEmptyClearedAndInEditingMode) {
  EXPECT_EQ(Form->windowTitle(), "Kestrin");
  EXPECT_EQ(Form->size(), QSize(783, 427));
  // Equal minimum and maximum sizes mean that the user cannot resize the window, which the pixel
  // positions of the layout rely on.
  EXPECT_EQ(Form->minimumSize(), Form->maximumSize());
  EXPECT_FALSE(Form->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(Form->windowFlags() & Qt::WindowMinimizeButtonHint);

  EXPECT_TRUE(Editor().toPlainText().isEmpty());
  EXPECT_EQ(Label().text(), "000:L");
  EXPECT_EQ(Registers().item(0, 0)->text(), Zero);
  EXPECT_EQ(Registers().item(1, 0)->text(), Zero);
  // ASSERT ends the test at the first wrong cell, so a view that was never drawn gives one failure
  // and not one for each word.
  for (int word = 0; word < MemorySize; ++word) ASSERT_EQ(MemoryCell(word), Zero) << word;
  // The two flags are editing mode and whether a step can be made, in the order of the last two
  // fields of TModeCase. An empty machine can be stepped, since zero words execute.
  ExpectMode(true, true);

  EXPECT_TRUE(Action("Classic").isChecked());
  EXPECT_FALSE(Action("Simple").isChecked());
  EXPECT_FALSE(Action("Hardcore").isChecked());
  // Both dialogs are looked up by object name before any command has run, so they have to exist
  // from the window's construction on.
  EXPECT_EQ(Part<QFileDialog>("FileOD").windowTitle(), "Open IAS-program");
  EXPECT_EQ(Part<QFileDialog>("FileSD").windowTitle(), "Save IAS-program");
}

// Every command of the tool bar's table reaches a slot of the window.
TEST_F(WindowTest, EachToolBarRowNamesASlotOfTheWindow) {
  // A misspelt slot name in the table would compile and fail only when the button is used. The
  // loop finds it by asking the meta-object for each name.
  for (const TToolItem& item : ToolBar) {
    if (item.Window.empty()) continue;
    // indexOfSlot wants a full signature, while the table holds the bare name, so the empty
    // parameter list is added. It returns -1 for a name that is not a slot.
    const std::string slot = std::string(item.Window) + "()";
    EXPECT_GE(Form->metaObject()->indexOfSlot(slot.c_str()), 0) << slot;
  }
}

TEST_F(WindowTest, HeadingsNameTheRegistersAndTheMemoryAddresses) {
  EXPECT_EQ(Registers().verticalHeaderItem(0)->text(), "AC");
  EXPECT_EQ(Registers().verticalHeaderItem(1)->text(), "MQ");
  EXPECT_TRUE(Registers().horizontalHeader()->isHidden());
  ASSERT_EQ(Memory().columnCount(), 4);
  ASSERT_EQ(Memory().rowCount(), 256);
  for (int c = 0; c < 4; ++c)
    EXPECT_EQ(Memory().horizontalHeaderItem(c)->text(), QString::number(c));
  EXPECT_EQ(Memory().verticalHeaderItem(0)->text(), "00");
  // Row headings are the low two hex digits of an address and column headings the leading one:
  // word $21A stands in column 2, row 1A.
  EXPECT_EQ(Memory().verticalHeaderItem(0x1A)->text(), "1A");
  EXPECT_EQ(Memory().verticalHeaderItem(255)->text(), "FF");

  for (QTableWidget* grid : {&Registers(), &Memory()}) {
    EXPECT_EQ(grid->verticalHeader()->width(), 22);
    EXPECT_EQ(grid->columnWidth(0), 118);
    EXPECT_EQ(grid->rowHeight(0), 20);
    EXPECT_EQ(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(grid->selectionMode(), QAbstractItemView::SingleSelection);
    // QFontInfo tells about the font really in use, whereas QFont would only repeat what was asked
    // for. The check therefore fails where the machine has no fixed-pitch font to offer.
    EXPECT_TRUE(QFontInfo(grid->font()).fixedPitch());
  }
  EXPECT_EQ(Memory().horizontalHeader()->height(), 20);
}

TEST_F(WindowTest, ComponentsSitWhereTheLayoutPutsThem) {
  // geometry() is relative to the parent widget, so the repeated corner {5, 15} is a place inside
  // a box and not in the window. A component moved to another parent needs new numbers here.
  const struct {
    const char* Name;
    QRect Geometry;
  } layout[] = {
      {"TopTB", {0, 0, 783, 24}},        {"TextGB", {4, 24, 251, 399}},
      {"TextRE", {5, 15, 241, 379}},     {"RegistersGB", {254, 24, 152, 62}},
      {"RegistersSG", {5, 15, 142, 42}}, {"CurrentGB", {405, 24, 117, 62}},
      {"CurrentL", {5, 17, 105, 40}},    {"MemoryGB", {254, 89, 525, 334}},
      {"MemorySG", {5, 15, 515, 314}},
  };
  for (const auto& component : layout)
    EXPECT_EQ(Part<QWidget>(component.Name).geometry(), component.Geometry) << component.Name;
  for (const char* name : {"TextGB", "RegistersGB", "CurrentGB", "MemoryGB"})
    EXPECT_TRUE(Part<QGroupBox>(name).isFlat()) << name;

  const QFont label = Part<QLabel>("CurrentL").font();
  EXPECT_TRUE(label.bold());
  // pixelSize() is -1 for a font set in points, so this also checks that the label's size does not
  // depend on the screen's resolution.
  EXPECT_EQ(label.pixelSize(), 35);
  EXPECT_TRUE(QFontInfo(label).fixedPitch());
  EXPECT_TRUE(QFontInfo(Editor().font()).fixedPitch());
  EXPECT_EQ(Editor().lineWrapMode(), QPlainTextEdit::WidgetWidth);
  EXPECT_EQ(Editor().horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

// What the fixed geometry must give a user: no component hides another, and
// the four memory columns show side by side, none of them scrolled away.
TEST_F(WindowTest, ComponentsDoNotOverlapAndAllMemoryColumnsShow) {
  // The group boxes are left out because their edges touch: by the layout above, TextGB covers x =
  // 4 to 254 and RegistersGB starts at 254, which intersects() would count as an overlap.
  const char* parts[] = {"TopTB", "TextRE", "RegistersSG", "CurrentL", "MemorySG"};
  // Brings parts with different parents into the window's coordinates, as rectangles taken from
  // geometry() could not be compared with each other.
  const auto inWindow = [&](const char* name) {
    const QWidget* part = &Part<QWidget>(name);
    return QRect(part->mapTo(Form.get(), QPoint(0, 0)), part->size());
  };
  for (std::size_t i = 0; i < std::size(parts); ++i) {
    EXPECT_TRUE(Form->rect().contains(inWindow(parts[i]))) << parts[i];
    // Starting at i + 1 compares each pair once and no part with itself, which would of course
    // intersect.
    for (std::size_t j = i + 1; j < std::size(parts); ++j)
      EXPECT_FALSE(inWindow(parts[i]).intersects(inWindow(parts[j]))) << parts[i] << " " << parts[j];
  }
  QTableWidget* memory = &Memory();
  // A maximum of 0 means there is nothing to scroll. With 118 pixels for each column, the heading
  // and four columns take 22 + 4 * 118 = 494 of the grid's 515, which leaves 21 for the frame and
  // the vertical scroll bar.
  EXPECT_EQ(memory->horizontalScrollBar()->maximum(), 0);
  for (int column = 0; column < 4; ++column) {
    // visualItemRect() answers in viewport coordinates, so it is compared with the viewport's
    // rectangle and not with that of the grid, which includes headings and frame.
    const QRect cell = memory->visualItemRect(memory->item(0, column));
    EXPECT_TRUE(memory->viewport()->rect().contains(cell)) << column;
  }
}

// A line break made with Shift+Enter stays inside its line, as it does in a
// file, so that the window and kestrin-run number the lines of a text alike.
TEST_F(WindowTest, ALineSeparatorStaysInsideItsLine) {
  Editor().setPlainText(QStringLiteral("LOAD M($001)"));
  Editor().moveCursor(QTextCursor::End);
  // Shift+Return puts U+2028 into the current block and starts no new one. toPlainText() would
  // turn that character into a line feed, so the lines have to be taken from the blocks.
  QTest::keyClick(&Editor(), Qt::Key_Return, Qt::ShiftModifier);
  QTest::keyClicks(&Editor(), QStringLiteral("HALT"));
  EXPECT_EQ(EditorLines(Editor()), QStringList{QStringLiteral("LOAD M($001)") + QChar::LineSeparator +
                                                QStringLiteral("HALT")});
}

TEST_F(WindowTest, ToolBarHoldsTheFifteenItemsInOrder) {
  const struct {
    const char* Name;
    const char* Hint;  // none for a separator
  } items[] = {
      {"NewButton", "New text of program"},
      {"OpenButton", "Open text of program"},
      {"SaveButton", "Save text of program"},
      {"Sep1", nullptr},
      {"CheckButton", "Check text of program"},
      {"LoadButton", "Load text of program to memory"},
      {"Sep2", nullptr},
      {"RunButton", "Execute program till the end"},
      {"StepButton", "Make next step"},
      {"UndoButton", "Undo last step"},
      {"ResetButton", "Reload program"},
      {"Sep3", nullptr},
      {"InterfaceButton", "Color settings"},
      {"Sep4", nullptr},
      {"InfoButton", "Information"},
  };
  const QList<QAction*> actions = Part<QToolBar>("TopTB").actions();
  // The loop below indexes both lists up to 14, so a wrong count has to end the test here.
  ASSERT_EQ(actions.size(), 15);
  std::vector<QImage> pictures;
  for (int i = 0; i < 15; ++i) {
    QAction* action = actions.at(i);
    SCOPED_TRACE(items[i].Name);
    EXPECT_EQ(action->objectName(), items[i].Name);
    EXPECT_EQ(action->isSeparator(), items[i].Hint == nullptr);
    if (items[i].Hint == nullptr) {
      // Separators have a width of their own, read from the widget the tool bar made for the
      // action.
      EXPECT_EQ(Part<QToolBar>("TopTB").widgetForAction(action)->width(), 8);
      continue;
    }
    // the hint as it stands, also where the command has a key
    EXPECT_EQ(action->toolTip(), items[i].Hint);
    EXPECT_EQ(Part<QToolBar>("TopTB").widgetForAction(action)->toolTip(), items[i].Hint);
    // The picture must really draw: a missing resource or SVG support gives
    // a null or blank pixmap.
    const QImage picture = action->icon().pixmap(16, 16).toImage();
    ASSERT_FALSE(picture.isNull());
    // Both loops stop at the first pixel that is not fully transparent; one is enough to tell a
    // drawn picture from a blank one.
    bool painted = false;
    for (int y = 0; y < picture.height() && !painted; ++y)
      for (int x = 0; x < picture.width() && !painted; ++x)
        painted = qAlpha(picture.pixel(x, y)) > 0;
    EXPECT_TRUE(painted);
    // Compares with the pictures collected so far, so two commands that load the same image are
    // found whichever of them is wrong.
    for (const QImage& other : pictures) EXPECT_NE(picture, other);
    pictures.push_back(picture);
  }

  // Index 12 is InterfaceButton in the table above, counted from 0 with the separators included.
  // Inserting an item before it shifts this number.
  QAction* interface = actions.at(12);
  QMenu* menu = &Part<QMenu>("InterfaceMenu");
  EXPECT_EQ(interface->menu(), menu);
  ASSERT_EQ(menu->actions().size(), 3);
  EXPECT_EQ(menu->actions().at(0)->text(), "Classic");
  EXPECT_EQ(menu->actions().at(1)->text(), "Simple");
  EXPECT_EQ(menu->actions().at(2)->text(), "Hardcore");
  auto* button = qobject_cast<QToolButton*>(Part<QToolBar>("TopTB").widgetForAction(interface));
  ASSERT_NE(button, nullptr);
  // InstantPopup opens the menu at the first click; the button has no command of its own to run.
  EXPECT_EQ(button->popupMode(), QToolButton::InstantPopup);
}

// Where a sequence of commands leaves the window.
struct TModeCase {
  const char* Name;
  QStringList Text;
  std::vector<const char*> Commands;
  // What ExpectMode must find after the last command: whether the window is in editing mode and
  // whether a step can be made.
  bool Editing, CanStep;
};

// googletest prints a parameter through this overload; without it a failure would list the raw
// bytes of the struct.
void PrintTo(const TModeCase& c, std::ostream* out) { *out << c.Name; }

// Joins the window fixture to the parameters. googletest builds a new fixture for each case, so
// none sees the window another one left.
class ModeTest : public WindowTest, public ::testing::WithParamInterface<TModeCase> {};

TEST_P(ModeTest, CommandsFollowTheHistoryAndThePosition) {
  Type(GetParam().Text);
  // The boxes Click returns are dropped here, so a case such as RuntimeError passes whatever its
  // message says; CommandTest checks the texts.
  for (const char* command : GetParam().Commands) Click(command);
  ExpectMode(GetParam().Editing, GetParam().CanStep);
}

// Two commands share a word, so these fill the left and right half of word 0: two steps go from
// 000:L over 000:R to 001:L.
const QStringList TwoLoads{"LOAD M($001)", "LOAD M($001)"};

// Editing is true in the cases that end with no step left to undo, and CanStep is false in the two
// whose program has ended. Cases without LoadButton step through cleared memory, which works
// because zero words execute. In StepAfterTheEnd the second StepButton and the final LoadButton
// come while disabled, so the one step that met HALT still stands and the mode stays as it was.
INSTANTIATE_TEST_SUITE_P(
    Window, ModeTest,
    ::testing::Values(
        TModeCase{"Load", TwoLoads, {"LoadButton"}, true, true},
        TModeCase{"Step", TwoLoads, {"LoadButton", "StepButton"}, false, true},
        TModeCase{"RunToTheEnd", TwoLoads, {"RunButton"}, false, false},
        TModeCase{"UndoOfTheOnlyStep", TwoLoads, {"StepButton", "UndoButton"}, true, true},
        TModeCase{"UndoOfOneOfTwoSteps", TwoLoads, {"StepButton", "StepButton", "UndoButton"},
                  false, true},
        TModeCase{"UndoAfterTheEnd", {"HALT"}, {"LoadButton", "StepButton", "UndoButton"}, true,
                  true},
        TModeCase{"Reload", TwoLoads, {"StepButton", "StepButton", "ResetButton"}, true, true},
        TModeCase{"RuntimeError", {"DIV M($001)"}, {"LoadButton", "StepButton"}, true, true},
        // Disabled commands do nothing, however they are triggered.
        TModeCase{"StepAfterTheEnd", {"HALT"},
                  {"LoadButton", "StepButton", "StepButton", "LoadButton"}, false, false}),
    [](const auto& info) { return std::string(info.param.Name); });

// A command sequence, the message boxes it shows and the label afterwards.
struct TCommandCase {
  const char* Name;
  QStringList Text;
  std::vector<const char*> Commands;
  // The boxes of all commands together, in the order shown. An empty list demands that no command
  // shows one.
  std::vector<TExpectedBox> Boxes;
  // The address in hex and the half, L or R, of the command to be executed next.
  QString LabelAfter;
};

void PrintTo(const TCommandCase& c, std::ostream* out) { *out << c.Name; }

class CommandTest : public WindowTest, public ::testing::WithParamInterface<TCommandCase> {};

TEST_P(CommandTest, ShowsItsMessagesAndItsPosition) {
  Type(GetParam().Text);
  std::vector<TBox> shown;
  // Boxes are gathered over the whole sequence, so an unexpected one from an early LoadButton
  // fails the case as surely as a wrong last one.
  for (const char* command : GetParam().Commands)
    for (TBox& box : Click(command)) shown.push_back(box);
  ExpectBoxes(shown, GetParam().Boxes);
  EXPECT_EQ(Label().text(), GetParam().LabelAfter);
}

// Addresses in the labels are hex: the last word is $3FF, so 400:L is the first place beyond
// memory, reached by running through zero words and shown after HALT as well. A jump keeps its own
// target, hence 7D0:R for bits 20:39 of $7D0. After a runtime error the label is back at 000:L,
// while the message names the failing cell: the DIV in the second half of word 0 gives $000:R.
// Messages about the text count lines from 1.
INSTANTIATE_TEST_SUITE_P(
    Window, CommandTest,
    ::testing::Values(
        TCommandCase{"CheckOfAnEmptyText", {}, {"CheckButton"},
                     {{false, "The text of program is correct"}}, "000:L"},
        TCommandCase{"CheckOfAFaultyText",
                     {"LOAD M($001)", "FOO", "$12"},
                     {"CheckButton"},
                     {{false,
                       "The text of program is incorrect - 2 error(s)\n\n"
                       "The error INVALID_COMMAND_FORMAT has been found on the line 2 - \"FOO\"\n"
                       "The error INVALID_HEX_FORMAT has been found on the line 3 - \"$12\""}},
                     "000:L"},
        TCommandCase{"RunOfTheEmptyMemory", {}, {"RunButton"}, {{false, Success}}, "400:L"},
        TCommandCase{"StepsThroughTheHalves",
                     TwoLoads + QStringList{"LOAD M($001)"},
                     {"LoadButton", "StepButton", "StepButton"},
                     {},
                     "001:L"},
        TCommandCase{"StepOntoHalt", {"LOAD M($001)", "HALT"},
                     {"LoadButton", "StepButton", "StepButton"},
                     {{false, Success}}, "400:L"},
        TCommandCase{"StepOfAJumpBeyondMemory", {"JUMP M($7D0,20:39)"}, {"LoadButton", "StepButton"},
                     {{false, Success}}, "7D0:R"},
        TCommandCase{"UndoGoesBackOneHalf", TwoLoads,
                     {"LoadButton", "StepButton", "StepButton", "UndoButton"}, {}, "000:R"},
        TCommandCase{"StepIntoADivisionByZero",
                     {"LOAD M($001)", "DIV M($001)"},
                     {"LoadButton", "StepButton", "StepButton"},
                     {{true, "Runtime error DIVISION_BY_ZERO has been found in the cell $000:R. "
                             "The execution will be terminated!"}},
                     "000:L"},
        TCommandCase{"UnknownOpcode",
                     {"$0000000000", "$1100000000"},
                     {"LoadButton", "RunButton"},
                     {{true, "Runtime error UNKNOWN_COMMAND has been found in the cell $001:L. "
                             "The execution will be terminated!"}},
                     "000:L"}),
    [](const auto& info) { return std::string(info.param.Name); });

// KESTRIN_VERSION is joined to its neighbours by the compiler, so the macro has to be a string
// literal for this to build.
TEST_F(WindowTest, InformationNamesTheProgramAndTheWayToWork) {
  // One line break for each LF CR of the text.
  ExpectBoxes(Click("InfoButton"),
              {{false,
                "Kestrin - teaching emulator of the IAS computer, version " KESTRIN_VERSION "\n"
                "\n"
                "How to work:\n"
                "1. Type the text of program or load it from file;\n"
                "2. Click the button \"Check text of program\" to check the text of program;\n"
                "3. Click the button \"Load text of program to memory\" to load the text of "
                "program to memory;\n"
                "4. Use the buttons \"Execute program till the end\", \"Make next step\" and "
                "\"Undo last step\" to execute or debug the program;\n"
                "5. Click the button \"Reload program\" to exit from the mode of execution and "
                "debugging and to reload the text of program to memory."}});
}

// Words 1 to 4 are empty, so the division in word 5 comes after a store that
// the reload must take back.
const QStringList DivisionInWordFive{
    "LOAD M($006)", "STOR M($007)", "$0000000000", "$0000000000", "$0000000000",
    "$0000000000",  "DIV M($008)",  "HALT",        "$0000000019", "$0000000000",
    "$0000000000",
};

// One step loads $19 from word 6 into AC. The run then stores it in word 7, passes the empty words
// 1 to 4 and fails in word 5, where the divisor, word 8, is zero.
TEST_F(WindowTest, RuntimeErrorReportsTheCellThenReloadsTheText) {
  Type(DivisionInWordFive);
  Click({"LoadButton", "StepButton"});
  // Makes sure that the step reached the view; otherwise the zero found in AC after the reload
  // would prove nothing.
  ASSERT_EQ(Registers().item(0, 0)->text(), "00 00 00 00 19");

  const std::vector<TBox> shown = Click("RunButton");
  ExpectBoxes(shown, {{true, "Runtime error DIVISION_BY_ZERO has been found in the cell $005:L. "
                             "The execution will be terminated!"}});
  // The view is redrawn only after the reload.
  EXPECT_EQ(shown[0].LabelMeanwhile, "000:R");

  EXPECT_EQ(Label().text(), "000:L");
  EXPECT_EQ(Registers().item(0, 0)->text(), Zero);
  // The STOR had put $19 here before the division failed, so zero shows that memory was loaded
  // afresh and not merely the position set back.
  EXPECT_EQ(MemoryCell(7), Zero);
  EXPECT_EQ(MemoryCell(6), "00 00 00 00 19");
  // The reload empties the history too, so Undo cannot lead back into the failed run.
  EXPECT_EQ(Form->Session().Steps(), 0);
  ExpectMode(true, true);
}

TEST_F(WindowTest, FailedLoadShowsTheMessageAndTheMachineAsTheLoadLeftIt) {
  Type({"LOAD M($001)", "HALT"});
  Click("LoadButton");
  const QString loaded = MemoryCell(0);
  // The first program must really have filled word 0, or the zeros expected after the failed load
  // could not be told from never having loaded.
  ASSERT_NE(loaded, Zero);

  Type({"LOAD M($0G1)"});
  // G is no hex digit, so the load stops at this operand.
  ExpectBoxes(Click("LoadButton"), {{true, "'$0G1' is not a valid integer value."}});
  // A NUL in the field is named by its sign, and the message goes on after it.
  Type({QStringLiteral("LOAD M($1") + QChar(0) + QStringLiteral("2)")});
  ExpectBoxes(Click("LoadButton"), {{true, QStringLiteral("'$1\u24002' is not a valid integer value.")}});
  // Asked of the machine as well as of the grid: a failed load leaves the old program in neither
  // of them.
  EXPECT_EQ(Form->Session().Word(0), TWord{});
  EXPECT_EQ(MemoryCell(0), Zero);
  ExpectMode(true, true);
}

TEST_F(WindowTest, FailedReloadInExecutionModeReturnsToEditingMode) {
  // An unchecked text loads up to its faulty line; stepping it and then
  // reloading meets the same line again.
  Type({"LOAD M($001)", "LOAD M(G12)"});
  ASSERT_EQ(Click("LoadButton").size(), 1u);
  Click("StepButton");
  ExpectMode(false, true);
  ASSERT_EQ(Click("ResetButton").size(), 1u);
  EXPECT_EQ(Form->Session().Steps(), 0);
  EXPECT_EQ(Label().text(), "000:L");
  // Even though the reload failed, the window must not stay in execution mode, where LoadButton is
  // disabled.
  ExpectMode(true, true);
}

TEST_F(WindowTest, FailedReloadAfterARuntimeErrorShowsBothMessages) {
  Type({"DIV M($001)"});
  Click("LoadButton");
  // Typed but not loaded: memory keeps the DIV while the editor holds a line that cannot be
  // loaded. The run fails on the first, and the reload it causes fails on the second.
  Type({"LOAD M($0G1)"});
  const std::vector<TBox> shown = Click("RunButton");
  // Both boxes are read by index below, so the test has to end here if one is missing.
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_TRUE(shown[0].Text.startsWith("Runtime error DIVISION_BY_ZERO"));
  EXPECT_EQ(shown[1].Title, "Error");
  EXPECT_TRUE(shown[1].Text.endsWith("."));
  // The window goes on working.
  EXPECT_EQ(Click("InfoButton").size(), 1u);
}

TEST_F(WindowTest, EndlessRunStopsAtTheFullHistoryAndCanBeUndone) {
  Type({"JUMP M($000,0:19)"});
  Click("LoadButton");
  // A jump to itself is known to be endless from its first step on.
  ExpectBoxes(Click("RunButton"),
              {{false,
                "Execution stopped after 65535 steps without reaching the end of the program.\n"
                "\"Undo last step\" or \"Reload program\" go on from here.\n"
                "Endless: from step 1 the program repeats every step, cell 000:L."}});
  // The run stops because the history is full, so the 65535 in the message and MaxHistory have to
  // change together.
  EXPECT_EQ(Form->Session().Steps(), MaxHistory);
  EXPECT_EQ(Label().text(), "000:L");
  // The program has not ended, yet a further step could not be recorded, so stepping is disabled
  // as it is after a real end.
  ExpectMode(false, false);

  Click("UndoButton");
  EXPECT_EQ(Form->Session().Steps(), MaxHistory - 1);
  // Taking one step back frees one place in the history, and that alone enables stepping again.
  ExpectMode(false, true);
  Click("ResetButton");
  ExpectMode(true, true);
}

TEST_F(WindowTest, EditorLinesAreItsBlocksWithoutAFinalEmptyOne) {
  // A final line feed opens an empty block that is not a line: the last text has five blocks but
  // four lines. The empty text has one empty block and no lines, while a lone line feed has two
  // blocks and thus one empty line.
  const struct {
    const char* Text;
    QStringList Lines;
  } cases[] = {
      {"", {}},
      {"HALT", {"HALT"}},
      {"HALT\n", {"HALT"}},
      {"\n", {""}},
      {"LOAD M($001)\n\nHALT\n\n", {"LOAD M($001)", "", "HALT", ""}},
  };
  for (const auto& c : cases) {
    Editor().setPlainText(QString::fromLatin1(c.Text));
    EXPECT_EQ(EditorLines(Editor()), c.Lines) << c.Text;
    // And the way back, as Open fills the editor.
    Editor().setPlainText(EditorText(c.Lines));
    // EditorText has to keep no lines apart from one empty line, or the lists {} and {""} would
    // come back alike.
    EXPECT_EQ(EditorLines(Editor()), c.Lines) << c.Text;
  }
  // A long line wraps on screen but stays one line.
  const QString longLine(400, QLatin1Char('A'));
  Editor().setPlainText(longLine);
  // Four hundred characters without a blank wrap at this width, so counting screen rows in place
  // of blocks would give several lines.
  EXPECT_EQ(EditorLines(Editor()), QStringList{longLine});
}

TEST_F(WindowTest, KeysTriggerTheirCommandsOnlyWhileEnabled) {
  // In this order, each key acting on the state the keys before it left.
  const struct {
    const char* Command;
    QKeySequence Key;
    bool Fires;
  } keys[] = {
      {"NewButton", QKeySequence::New, true},
      {"OpenButton", QKeySequence::Open, true},
      {"SaveButton", QKeySequence::Save, true},
      {"CheckButton", Qt::Key_F7, true},
      {"LoadButton", Qt::Key_F8, true},
      {"StepButton", Qt::Key_F10, true},
      {"LoadButton", Qt::Key_F8, false},  // execution mode
      {"InfoButton", Qt::Key_F1, true},
      {"UndoButton", Qt::SHIFT | Qt::Key_F10, true},
      {"RunButton", Qt::Key_F9, true},
      {"StepButton", Qt::Key_F10, false},  // the program has ended
      {"ResetButton", Qt::Key_F12, true},
      {"UndoButton", Qt::SHIFT | Qt::Key_F10, false},  // editing mode
  };
  for (const auto& key : keys) {
    SCOPED_TRACE(key.Key.toString().toStdString());
    // The offscreen platform leaves a closed file dialog the active window;
    // a desktop gives the activation back to the window.
    QApplication::setActiveWindow(Form.get());
    // A window's shortcuts fire only while it is active, so a key sent too early would be counted
    // as one that does nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    QSignalSpy triggered(&Action(key.Command), &QAction::triggered);
    // Several of these commands open a modal box or dialog, and the key event does not return
    // until it is closed, so the key has to be sent from within Answering.
    Answering([&] { QTest::keySequence(&Editor(), key.Key); });
    EXPECT_EQ(triggered.count(), key.Fires ? 1 : 0);
  }
  EXPECT_EQ(Label().text(), "000:L");
}

TEST(MachineViewTest, ShowsEveryWordInItsColumnAndRow) {
  // Qt allows no widget before the application object exists, so this has to precede the grids and
  // the label.
  App();
  QTableWidget registers, memory;
  QLabel label;
  SetUpRegisterGrid(registers);
  SetUpMemoryGrid(memory);
  SetUpCurrentLabel(label);
  WriteHeadings(registers, memory);

  TIAS machine;
  // Gives each word its own value, so a swapped row or column shows. Multiplying by $10001 writes
  // the word's number into two 16-bit groups, and odd words are negative to bring in the sign bit.
  for (int word = 0; word < MemorySize; ++word)
    machine.Memory[word] = FromInt64((word * 0x10001LL) * ((word & 1) ? -1 : 1));
  // Words hold sign and magnitude: -1 is the sign bit and a 1, shown as 80 00 00 00 01, where
  // two's complement would show FF in each byte.
  machine.AC = FromInt64(-1);
  machine.MQ = FromInt64(MaxMagnitude);
  // 2000 lies beyond the last word, 1023, and the label still has to show it, as it does after a
  // jump out of memory.
  machine.PC = 0x7D0;
  machine.RightHalf = true;
  ShowState(PictureOf(machine), registers, memory, label);

  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 256; ++r)
      ASSERT_EQ(memory.item(r, c)->text().toStdString(), ToHexText(machine.Memory[c * 256 + r]))
          << c << " " << r;
  EXPECT_EQ(memory.item(0, 1)->text(), "00 01 00 01 00");    // word $100: 256 * 65537
  EXPECT_EQ(memory.item(255, 3)->text(), "80 03 FF 03 FF");  // word $3FF: -1023 * 65537
  EXPECT_EQ(registers.item(0, 0)->text(), "80 00 00 00 01");
  EXPECT_EQ(registers.item(1, 0)->text(), "7F FF FF FF FF");
  EXPECT_EQ(label.text(), "7D0:R");
  // Read after ShowState, so writing the cells must have left the headings in place.
  EXPECT_EQ(memory.verticalHeaderItem(0)->text(), "00");
}

}  // namespace
}  // namespace kestrin
