// The colour schemes, judged by the colours the window actually paints.
#include "ui/apply_scheme.h"

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QToolBar>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>

#include "tests/ui/ui_test_support.h"

namespace kestrin {
namespace {

// The colours each scheme must paint, written out here rather than taken
// from the schemes themselves.
const QColor Navy(0, 0, 128), Yellow(255, 255, 0), White(255, 255, 255), Black(0, 0, 0),
    Silver(192, 192, 192), Lime(0, 255, 0), DarkGreen(0, 68, 0);
struct TPainted {
  QColor EditorBackground, EditorText;
  QColor CellBackground, HeadingBackground, CellText;
  QColor LabelText;
};
const TPainted Classic{Navy, Yellow, Navy, QColor(0, 0, 170), Yellow, Navy};
const TPainted Simple{White, Black, White, Silver, Black, Black};
const TPainted Hardcore{Black, Lime, Black, DarkGreen, Lime, DarkGreen};

int Distance(const QColor& a, const QColor& b) {
  return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                   std::abs(a.blue() - b.blue())});
}

// The colour a text is painted in: the pixel furthest from the background,
// the core of a stroke, since the edges of the letters are blended into the
// background.
QColor InkOf(const QImage& image, const QColor& background) {
  QColor ink = background;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (Distance(image.pixelColor(x, y), background) > Distance(ink, background))
        ink = image.pixelColor(x, y);
  return ink;
}

// A cell or a heading without its grid lines, which run along its right and
// bottom edges.
QImage Inside(const QImage& cell) { return cell.copy(0, 0, cell.width() - 1, cell.height() - 1); }

// A point near the top right corner of a cell or a heading: clear of its
// text, which starts at the left or in the middle.
QColor BackgroundOf(const QImage& cell) { return cell.pixelColor(cell.width() - 4, 2); }

// Small letters may have no pixel of the pure colour; their cores come close.
constexpr int InkTolerance = 40;

class SchemeTest : public test::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    Editor().setPlainText(QStringLiteral("LOAD M($002)\nHALT\n$0000000007"));
    Action("LoadButton").trigger();
  }

  QImage Window() { return Form->grab().toImage(); }

  void ExpectPainted(const TPainted& scheme) {
    const QImage editor = Editor().viewport()->grab().toImage();
    EXPECT_EQ(editor.pixelColor(editor.width() - 5, editor.height() - 5), scheme.EditorBackground);
    EXPECT_LE(Distance(InkOf(editor, scheme.EditorBackground), scheme.EditorText), InkTolerance);

    auto& registers = Part<QTableWidget>("RegistersSG");
    for (QTableWidget* grid : {&Memory(), &registers}) {
      SCOPED_TRACE(grid->objectName().toStdString());
      const QImage cell = Inside(
          grid->viewport()->grab(grid->visualRect(grid->model()->index(1, 0))).toImage());
      EXPECT_EQ(BackgroundOf(cell), scheme.CellBackground);
      EXPECT_LE(Distance(InkOf(cell, scheme.CellBackground), scheme.CellText), InkTolerance);

      QHeaderView* rows = grid->verticalHeader();
      const QImage rowHeading = Inside(
          rows->grab(QRect(0, rows->sectionViewportPosition(1), rows->width(), rows->sectionSize(1)))
              .toImage());
      EXPECT_EQ(BackgroundOf(rowHeading), scheme.HeadingBackground);
      EXPECT_LE(Distance(InkOf(rowHeading, scheme.HeadingBackground), scheme.CellText), InkTolerance);
    }
    QHeaderView* columns = Memory().horizontalHeader();
    const QImage columnHeading = Inside(columns->grab(QRect(columns->sectionViewportPosition(2), 0,
                                                            columns->sectionSize(2), columns->height()))
                                            .toImage());
    EXPECT_EQ(BackgroundOf(columnHeading), scheme.HeadingBackground);
    EXPECT_LE(Distance(InkOf(columnHeading, scheme.HeadingBackground), scheme.CellText), InkTolerance);
    // the corner above the row headings is a heading cell too
    EXPECT_EQ(Memory().grab(QRect(2, 2, 4, 4)).toImage().pixelColor(1, 1), scheme.HeadingBackground);

    const QImage label = LabelArea();
    EXPECT_LE(Distance(InkOf(label, LabelBackground(label)), scheme.LabelText), InkTolerance);
  }

  // The label's top left corner is clear of its letters.
  static QColor LabelBackground(const QImage& label) { return label.pixelColor(0, 0); }

  QImage LabelArea() {
    return Part<QGroupBox>("CurrentGB").grab(Label().geometry()).toImage();
  }

  QString Ticked() {
    QString ticked;
    for (const char* name : {"Classic", "Simple", "Hardcore"})
      if (Action(name).isChecked()) ticked += QLatin1String(name);
    return ticked;
  }
};

TEST_F(SchemeTest, TheWindowStartsInClassic) {
  EXPECT_EQ(Ticked(), QStringLiteral("Classic"));
  ExpectPainted(Classic);
}

struct TSchemeCase {
  const char* Item;
  const TPainted* Scheme;
};
void PrintTo(const TSchemeCase& choice, std::ostream* out) { *out << choice.Item; }

class ChosenSchemeTest : public SchemeTest, public ::testing::WithParamInterface<TSchemeCase> {};

TEST_P(ChosenSchemeTest, PaintsItsColoursAndTicksOnlyItsItem) {
  // from another scheme, so that each case really changes something
  Action(GetParam().Scheme == &Simple ? "Hardcore" : "Simple").trigger();
  Action(GetParam().Item).trigger();
  EXPECT_EQ(Ticked(), QLatin1String(GetParam().Item));
  ExpectPainted(*GetParam().Scheme);
}

INSTANTIATE_TEST_SUITE_P(Items, ChosenSchemeTest,
                         ::testing::Values(TSchemeCase{"Classic", &Classic},
                                           TSchemeCase{"Simple", &Simple},
                                           TSchemeCase{"Hardcore", &Hardcore}),
                         [](const auto& info) { return std::string(info.param.Item); });

TEST_F(SchemeTest, ClassicAfterHardcoreGivesBackTheStartPicture) {
  const QImage start = Window();
  Action("Hardcore").trigger();
  ASSERT_NE(Window(), start);
  Action("Classic").trigger();
  EXPECT_EQ(Window(), start);
}

TEST_F(SchemeTest, ChoosingTheTickedSchemeAgainChangesNothing) {
  Action("Hardcore").trigger();
  const QImage before = Window();
  Action("Hardcore").trigger();
  EXPECT_EQ(Ticked(), QStringLiteral("Hardcore"));
  EXPECT_EQ(Window(), before);
}

// The window, the group boxes, the tool bar and the label's background keep
// their colours: outside the editor and the grids only the label's letters
// may change.
TEST_F(SchemeTest, OnlyTheEditorTheGridsAndTheLabelTextChange) {
  const QImage classic = Window();
  const QImage classicLabel = LabelArea();
  Action("Simple").trigger();
  const QImage simple = Window();
  const QImage simpleLabel = LabelArea();

  QList<QRect> coloured;
  for (QWidget* part : std::initializer_list<QWidget*>{&Editor(), &Memory(),
                                                       &Part<QTableWidget>("RegistersSG")})
    coloured << QRect(part->mapTo(Form.get(), QPoint(0, 0)), part->size());
  int changedElsewhere = 0;
  for (int y = 0; y < classic.height(); ++y)
    for (int x = 0; x < classic.width(); ++x) {
      if (classic.pixel(x, y) == simple.pixel(x, y)) continue;
      const bool inColoured = std::any_of(coloured.begin(), coloured.end(),
                                          [&](const QRect& r) { return r.contains(x, y); });
      const QRect label(Label().mapTo(Form.get(), QPoint(0, 0)), Label().size());
      if (!inColoured && !label.contains(x, y)) ++changedElsewhere;
    }
  EXPECT_EQ(changedElsewhere, 0);

  // the label's own background: what showed the group box's colour around
  // the letters in Classic shows it still
  const QColor background = LabelBackground(classicLabel);
  int backgroundChanged = 0;
  for (int y = 0; y < classicLabel.height(); ++y)
    for (int x = 0; x < classicLabel.width(); ++x)
      if (classicLabel.pixelColor(x, y) == background && simpleLabel.pixelColor(x, y) != background)
        ++backgroundChanged;
  EXPECT_EQ(backgroundChanged, 0);
}

// Editing mode, execution mode, and a finished program with Run and Step
// unavailable: the menu works in each and changes nothing but colours.
TEST_F(SchemeTest, TheMenuWorksInEveryMode) {
  const std::function<void()> modes[] = {
      [] {},
      [this] { Action("StepButton").trigger(); },
      [this] {
        test::CloseNextMessageBox();
        Action("RunButton").trigger();
      },
  };
  for (const auto& enter : modes) {
    enter();
    QList<bool> enabled;
    for (QAction* item : Part<QToolBar>("TopTB").actions()) enabled << item->isEnabled();
    const QStringList view = ViewTexts();
    const QString text = Editor().toPlainText();

    for (const TSchemeCase& choice : {TSchemeCase{"Hardcore", &Hardcore},
                                      TSchemeCase{"Classic", &Classic}}) {
      SCOPED_TRACE(std::string(choice.Item) + " in mode " + std::to_string(&enter - modes));
      Action(choice.Item).trigger();
      EXPECT_EQ(Ticked(), QLatin1String(choice.Item));
      ExpectPainted(*choice.Scheme);
    }
    QList<bool> enabledAfter;
    for (QAction* item : Part<QToolBar>("TopTB").actions()) enabledAfter << item->isEnabled();
    EXPECT_EQ(enabledAfter, enabled);
    EXPECT_EQ(ViewTexts(), view);
    EXPECT_EQ(Editor().toPlainText(), text);
  }
  EXPECT_FALSE(Action("RunButton").isEnabled());  // the last mode was reached
}

}  // namespace
}  // namespace kestrin
