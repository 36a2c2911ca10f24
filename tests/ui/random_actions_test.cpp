// The real window under a long run of random actions, as a restless user
// gives them: typing, pasting, deleting, the editor's own undo, scrolling,
// breakpoints, the whole text set through Qt's own setPlainText, the
// samples and saved files opened, Save, Check, Load, Run, Step, Undo,
// Reload, New, Information and the colour schemes. After every
// action the window must still be what it says it is: the commands enabled
// as the machine's mode has them, the text read-only exactly in execution
// mode, a text that changes only where editing is allowed, breakpoints only
// on instruction lines, a saved text that opens again as it was saved, and
// message boxes that are errors or information. And nothing crashes.
//
// The seeds and the number of actions come from the environment, so that
// the same test runs briefly in every build and at length on demand:
//   KESTRIN_RANDOM_SEEDS    first seed and how many, "first:count" (17:1;
//                           seed 17 crashed the window at its 178th action,
//                           in three runs of five, while the editor handed
//                           Qt selections from inside Qt's own calls: a read
//                           of freed memory does not always crash)
//   KESTRIN_RANDOM_ACTIONS  actions per seed (300)
//   KESTRIN_RANDOM_VERBOSE  1: each action on stderr as it is done
// A failure names its seed and action, and the actions before it, so that it
// can be run again alone.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDirIterator>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <random>
#include <string>
#include <vector>

#include "session/session.h"
#include "tests/ui/ui_test_support.h"
#include "ui/program_editor.h"

namespace kestrin {
namespace {

int EnvironmentNumber(const char* name, int fallback) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return fallback;
  return std::atoi(value);
}

struct TSeeds {
  int First = 17, Count = 1;
};

TSeeds SeedsFromEnvironment() {
  TSeeds seeds;
  const char* value = std::getenv("KESTRIN_RANDOM_SEEDS");
  if (value == nullptr || *value == '\0') return seeds;
  const QStringList parts = QString::fromLatin1(value).split(QLatin1Char(':'));
  seeds.First = parts.value(0).toInt();
  seeds.Count = parts.size() > 1 ? parts.value(1).toInt() : 1;
  return seeds;
}

// Pieces of programs to type and paste: sound lines of every kind, faulty
// ones, hostile texts, and lines that wrap.
const char* const Pieces[] = {
    "LOAD M($005)",       "ADD M($006)",        "STOR M($007)",        "HALT",
    "JUMP M($000,0:19)",  "JUMP+ M($000,20:39)", "SUB M($006)",        "LSH",
    "RSH",                "MUL M($005)",        "DIV M($006)",         "LOAD MQ",
    "LOAD -M($005)",      "LOAD |M($006)|",     "STOR M($001,8:19)",   "$0000000007",
    "$8000000001",        "$FFFFFFFFFF",        "; a comment",         "   ; indented note",
    "",                   "FOO",                "$12",                 "LOAD M($3FF)",
    "LOAD M($400)",       "<h1>BIG",            "<b>X</b>",            "ADD M($00G)",
    "JUMP M($000,1:19)",  "   ",                "LOAD M($005) ; and a note that is long enough to wrap",
};

class RandomActionsTest : public test::WindowTest {
 protected:
  TProgramEditor& Program() { return dynamic_cast<TProgramEditor&>(Editor()); }
  QStringList Lines() { return EditorLines(Editor()); }
  bool Editing() { return Form->Session().Steps() == 0; }

  QString Piece() { return QString::fromLatin1(Pieces[Pick(std::size(Pieces))]); }
  std::size_t Pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(Random); }
  int Pick(int n) { return static_cast<int>(Pick(static_cast<std::size_t>(n))); }
  bool Chance(int percent) { return Pick(100) < percent; }

  QString RandomText(int maxLines) {
    QStringList lines;
    for (int n = 1 + Pick(maxLines); n > 0; --n) lines << Piece();
    return lines.join(QLatin1Char('\n')) + (Chance(50) ? QStringLiteral("\n") : QString());
  }

  void PutCursorAnywhere() {
    QTextCursor cursor(Editor().document());
    cursor.setPosition(Pick(Editor().document()->characterCount()));
    Editor().setTextCursor(cursor);
  }

  // Runs what with every dialog answered: a file dialog gets NextFileName
  // (or is cancelled when there is none), a message box is noted and closed.
  void Answering(const std::function<void()>& what) {
    QTimer closer;
    closer.setInterval(1);
    QObject::connect(&closer, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        const bool error = box->windowTitle() == QLatin1String("Error");
        EXPECT_TRUE(error || box->windowTitle() == QLatin1String("Information"))
            << box->windowTitle().toStdString();
        EXPECT_EQ(box->icon(), error ? QMessageBox::Critical : QMessageBox::Information);
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
        EXPECT_FALSE(box->text().isEmpty());
        Boxes << box->text();
        box->accept();
      } else if (auto* files = qobject_cast<QFileDialog*>(modal)) {
        if (NextFileName.isEmpty()) return files->reject();
        test::TShownFileDialog shown;
        const QString name = NextFileName;
        NextFileName.clear();
        test::GiveFileNames(*files, {name}, test::TAcceptBy::Button, shown);
      } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
        dialog->reject();
      }
    });
    closer.start();
    what();
    QApplication::processEvents();
  }

  // One random action; Done says what it was.
  void Act() {
    Boxes.clear();
    const QStringList before = Lines();
    const bool editing = Editing();
    const int kind = Pick(20);
    switch (kind) {
      case 0:
      case 1: {  // typing at some place
        PutCursorAnywhere();
        const QString text = Chance(30) ? QStringLiteral("\n") + Piece() : Piece().left(1 + Pick(8));
        Done = "typed \"" + text.toStdString() + "\"";
        test::Type(Editor(), text);
        if (!editing) {
          EXPECT_EQ(Lines(), before) << "typed into a read-only text";
        }
        return;
      }
      case 2:
      case 3: {  // pasting over a selection or at the cursor
        PutCursorAnywhere();
        if (Chance(40)) {
          QTextCursor cursor = Editor().textCursor();
          cursor.setPosition(Pick(Editor().document()->characterCount()), QTextCursor::KeepAnchor);
          Editor().setTextCursor(cursor);
        }
        // Now and then many faulty lines, more than the view shows.
        const QString text = Chance(5) && before.size() < 3000
                                 ? QStringLiteral("FOO\n").repeated(200 + Pick(400))
                                 : RandomText(12);
        Done = "pasted " + std::to_string(text.count(QLatin1Char('\n'))) + " lines";
        QApplication::clipboard()->setText(text);
        Editor().paste();
        if (!editing) {
          EXPECT_EQ(Lines(), before) << "pasted into a read-only text";
        }
        return;
      }
      case 4: {  // deleting a few lines with the keyboard
        if (before.isEmpty()) return;
        const int first = Pick(static_cast<int>(before.size()));
        QTextCursor cursor(Editor().document()->findBlockByNumber(first));
        cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, 1 + Pick(3));
        Editor().setTextCursor(cursor);
        Done = "deleted from line " + std::to_string(first + 1);
        QTest::keyClick(&Editor(), Qt::Key_Delete);
        if (!editing) {
          EXPECT_EQ(Lines(), before) << "deleted from a read-only text";
        }
        return;
      }
      case 5:  // the editor's own undo and redo
        Done = "Ctrl+Z";
        QTest::keyClick(&Editor(), Qt::Key_Z,
                        Chance(80) ? Qt::ControlModifier : Qt::ControlModifier | Qt::ShiftModifier);
        if (!editing) {
          EXPECT_EQ(Lines(), before) << "undid in a read-only text";
        }
        return;
      case 6: {  // scrolling
        QScrollBar& bar = *Editor().verticalScrollBar();
        Done = "scrolled";
        bar.setValue(Pick(bar.maximum() + 1));
        QApplication::processEvents();
        return;
      }
      case 7: {  // a breakpoint
        const int line = 1 + Pick(static_cast<int>(before.size()) + 1);
        Done = "breakpoint on line " + std::to_string(line);
        Form->ToggleBreakpoint(line);
        return;
      }
      case 8:
        Open();
        return;
      case 9:
        Save();
        return;
      case 10:
        Done.clear();
        SetWholeText();
        return;
      default:
        break;
    }
    // A command from the tool bar or the colour menu, enabled or not.
    const char* const commands[] = {"NewButton",  "CheckButton", "LoadButton", "RunButton",
                                    "StepButton", "UndoButton",  "ResetButton", "InfoButton",
                                    "Classic",    "Simple",      "Hardcore"};
    const char* name = commands[Pick(std::size(commands))];
    Done = name;
    QAction& action = Action(name);
    const bool enabled = action.isEnabled();
    const QStringList view = ViewTexts();
    const int history = Form->Session().Steps();
    Answering([&] { action.trigger(); });
    if (!enabled) {
      EXPECT_TRUE(Boxes.isEmpty()) << name << " disabled, and yet it spoke";
      EXPECT_EQ(ViewTexts(), view) << name << " disabled, and yet the view changed";
      EXPECT_EQ(Lines(), before) << name << " disabled, and yet the text changed";
      return;
    }
    const QString command = QLatin1String(name);
    if (command == QLatin1String("UndoButton")) {
      EXPECT_EQ(Form->Session().Steps(), history - 1);
    }
    if (command == QLatin1String("NewButton")) {
      EXPECT_TRUE(Lines().isEmpty());
    }
    if (command != QLatin1String("NewButton")) {
      EXPECT_EQ(Lines(), before) << name << " changed the text";
    }
    // Now and then the whole text is set at once after a command, while
    // what the command drew (the next line, the faulty marks) still stands.
    if (Chance(25)) SetWholeText();
  }

  // The whole text set through Qt's own setPlainText, as an accessibility
  // client's "set text" does: in editing mode only, as such a client
  // leaves a read-only text alone. Sometimes the empty text.
  void SetWholeText() {
    if (!Editing()) return;
    const QString text = Chance(20) ? QString() : RandomText(12);
    Done += (Done.empty() ? "" : ", then ") + std::string("setPlainText of ") +
            std::to_string(text.count(QLatin1Char('\n'))) + " line breaks";
    Editor().setPlainText(text);
    EXPECT_EQ(Editor().toPlainText(), text);
  }

  // A sample, a file saved before, or a file that is not there.
  void Open() {
    const bool enabled = Action("OpenButton").isEnabled();
    const QStringList before = Lines();
    QString path;
    const int which = Pick(10);
    if (which < 6 && !Samples.isEmpty()) {
      path = Samples[Pick(static_cast<int>(Samples.size()))];
    } else if (which < 9 && !Saved.isEmpty()) {
      path = Saved.keys()[Pick(static_cast<int>(Saved.size()))];
    } else {
      path = Folder.filePath(QStringLiteral("missing.txt"));
    }
    Done = "Open " + QFileInfo(path).fileName().toStdString();
    NextFileName = path;
    Answering([&] { Action("OpenButton").trigger(); });
    if (!enabled) {
      EXPECT_EQ(Lines(), before);
      EXPECT_TRUE(Boxes.isEmpty());
      NextFileName.clear();
      return;
    }
    EXPECT_TRUE(NextFileName.isEmpty()) << "no file dialog";
    if (path.endsWith(QLatin1String("missing.txt"))) {
      EXPECT_EQ(Boxes.size(), 1) << "no message for a missing file";
      EXPECT_EQ(Lines(), before);
    } else {
      EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join(QLatin1Char('|')).toStdString();
      if (Saved.contains(path)) {
        EXPECT_EQ(Lines(), Saved[path]) << "a saved text opened otherwise";
      }
      EXPECT_TRUE(Program().Breakpoints().empty());
    }
  }

  void Save() {
    const bool enabled = Action("SaveButton").isEnabled();
    const QString path = Folder.filePath(QStringLiteral("saved%1.txt").arg(Pick(3)));
    Done = "Save " + QFileInfo(path).fileName().toStdString();
    NextFileName = path;
    const QStringList lines = Lines();
    Answering([&] { Action("SaveButton").trigger(); });
    if (!enabled) {
      NextFileName.clear();
      return;
    }
    EXPECT_TRUE(NextFileName.isEmpty()) << "no file dialog";
    EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Lines(), lines);
    Saved[path] = lines;
  }

  // What holds after every action.
  void ExpectConsistent() {
    QApplication::processEvents();
    const bool editing = Editing();
    ExpectMode(editing, Form->Session().CanStep());
    // Breakpoints stand on instruction lines only, in order.
    std::vector<std::string> lines;
    for (const QString& line : Lines()) lines.push_back(line.toStdString());
    std::size_t previous = 0;
    for (const int line : Program().Breakpoints()) {
      EXPECT_TRUE(CanHoldBreakpoint(lines, static_cast<std::size_t>(line)))
          << "breakpoint on line " << line;
      EXPECT_GT(static_cast<std::size_t>(line), previous);
      previous = static_cast<std::size_t>(line);
    }
    // One next line at most, highlighted across the width.
    std::set<int> highlighted;
    for (const QTextEdit::ExtraSelection& s : Editor().extraSelections())
      if (s.format.boolProperty(QTextFormat::FullWidthSelection)) highlighted.insert(s.cursor.blockNumber());
    EXPECT_LE(highlighted.size(), 1u);
  }

  std::mt19937 Random;
  std::string Done;
  QStringList Boxes;
  QString NextFileName;
  QStringList Samples;
  QMap<QString, QStringList> Saved;
  QTemporaryDir TemporaryFolder;
  QDir Folder{TemporaryFolder.path()};
};

TEST_F(RandomActionsTest, TheWindowStaysSoundUnderRandomActions) {
  for (QDirIterator it(QStringLiteral(KESTRIN_SAMPLES_DIR), {QStringLiteral("*.txt")}); it.hasNext();)
    Samples << it.next();
  Samples.sort();
  ASSERT_FALSE(Samples.isEmpty());
  const TSeeds seeds = SeedsFromEnvironment();
  const int actions = EnvironmentNumber("KESTRIN_RANDOM_ACTIONS", 300);
  // Each action as it is done, for a run that crashes.
  const bool verbose = EnvironmentNumber("KESTRIN_RANDOM_VERBOSE", 0) != 0;
  for (int seed = seeds.First; seed < seeds.First + seeds.Count; ++seed) {
    Random.seed(static_cast<unsigned>(seed));
    Saved.clear();
    // Each seed starts from a new window.
    Form = std::make_unique<TMain_Form>();
    Form->show();
    std::vector<std::string> done;
    for (int n = 1; n <= actions; ++n) {
      Act();
      done.push_back(Done);
      if (verbose) std::fprintf(stderr, "seed %d, action %d: %s\n", seed, n, Done.c_str());
      SCOPED_TRACE("seed " + std::to_string(seed) + ", action " + std::to_string(n) + ": " + Done);
      ExpectConsistent();
      if (HasFailure()) {
        std::string story;
        for (std::size_t i = done.size() > 20 ? done.size() - 20 : 0; i < done.size(); ++i)
          story += "  " + std::to_string(i + 1) + ". " + done[i] + "\n";
        FAIL() << "after these actions of seed " << seed << ":\n" << story;
      }
    }
  }
}

// What the random actions found first, reduced: Open over a loaded text that
// is scrolled down, its next line highlighted and its faulty lines marked.
// The editor handed Qt new selections from inside its own change of the text,
// and again from the repaint that this asked for, while Qt was still going
// through the old ones.
TEST_F(RandomActionsTest, OpenOverAScrolledTextWithMarkedLines) {
  const QString sample = QStringLiteral(KESTRIN_SAMPLES_DIR "/07_counting_loop.txt");
  for (const int third : {1, 2, 3}) {
    SCOPED_TRACE(third);
    QStringList text;
    for (int i = 0; i < 30; ++i)
      text << QStringLiteral("LOAD M($005) ; and a note that is long enough to wrap") << QStringLiteral("FOO")
           << QStringLiteral("HALT");
    Type(text);
    Answering([&] { Action("LoadButton").trigger(); });
    QScrollBar& bar = *Editor().verticalScrollBar();
    bar.setValue(bar.maximum() * third / 3);
    QApplication::processEvents();
    NextFileName = sample;
    Answering([&] { Action("OpenButton").trigger(); });
    EXPECT_EQ(Lines().value(0), "; A counting loop with JUMP+: the sum 1 + 2 + ... + N");
    ExpectConsistent();
  }
}

}  // namespace
}  // namespace kestrin
