// Costs of the window on Qt's offscreen platform: the time until the window
// is shown, ShowState of a memory in which every word changes, and the Run
// command of an endless loop with its redraw and its message box, Check of a
// text of 100,000 faulty lines with its report box drawn, and the editor's
// gutter brought up to date after a key typed into a long text, and a Step
// in a short and in a long text. Targets: the
// window shown within 300 ms of start, ShowState at most 3 ms, the report box
// well under a second, the gutter of 2,048 lines at most 2 ms.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>

#include <array>
#include <functional>

#include "machine/ias.h"
#include "session/view.h"
#include "ui/machine_view.h"
#include "ui/main_form.h"
#include "ui/program_files.h"
#include "program_text/text_file.h"

namespace {

using namespace kestrin;

QApplication& App() {
  static int argc = 1;
  static char name[] = "bench_ui";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The offscreen platform's note on every fixed-size window would bury the
  // figures.
  static const QtMessageHandler previous = qInstallMessageHandler(
      [](QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (!message.contains(QLatin1String("propagateSizeHints"))) previous(type, context, message);
      });
  static auto* app = new QApplication(argc, argv);
  return *app;
}

template <typename T>
T* Child(TMain_Form& form, const char* name) {
  return form.findChild<T*>(QLatin1String(name));
}

// Closes every message box as soon as it is shown, after looking at it.
class TBoxCloser {
 public:
  explicit TBoxCloser(std::function<void(QMessageBox&)> look = {}) {
    Timer.setInterval(0);
    QObject::connect(&Timer, &QTimer::timeout, [look = std::move(look)] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        if (look) look(*box);
        box->accept();
      }
    });
    Timer.start();
  }

 private:
  QTimer Timer;
};

// The window on screen, with the parts that ShowState redraws.
struct TShownView {
  QApplication& Application = App();
  TMain_Form Form;
  QTableWidget& Registers = *Child<QTableWidget>(Form, "RegistersSG");
  QTableWidget& Memory = *Child<QTableWidget>(Form, "MemorySG");
  QLabel& Label = *Child<QLabel>(Form, "CurrentL");

  TShownView() {
    Form.show();
    QApplication::processEvents();
  }
};

// A cold start in this process, from the application object to the window
// drawn on screen: it runs once, before anything else has warmed up Qt.
void BM_StartUntilWindowShown(benchmark::State& state) {
  for (auto _ : state) {
    QElapsedTimer clock;
    clock.start();
    App();
    TMain_Form form;
    form.show();
    QApplication::processEvents();
    form.grab();  // the first paint, fonts and pictures included
    state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
  }
}
BENCHMARK(BM_StartUntilWindowShown)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_WindowShown(benchmark::State& state) {
  App();
  for (auto _ : state) {
    TMain_Form form;
    form.show();
    QApplication::processEvents();
    benchmark::DoNotOptimize(form.grab());
  }
}
BENCHMARK(BM_WindowShown)->Unit(benchmark::kMillisecond);

// Two machines whose every word, register and position differ.
std::array<TIAS, 2> DifferentMachines() {
  std::array<TIAS, 2> machines;
  for (int i = 0; i < MemorySize; ++i) {
    machines[0].Memory[i] = FromInt64(i * 0x10203LL);
    machines[1].Memory[i] = FromInt64(-i * 0x30201LL - 1);
  }
  machines[1].AC = FromInt64(-1);
  machines[1].PC = 0x3FF;
  machines[1].RightHalf = true;
  return machines;
}

// The pictures of two different machines shown in turn, so that every call
// changes every cell.
void BM_ShowState(benchmark::State& state) {
  TShownView view;
  const std::array<TIAS, 2> machines = DifferentMachines();
  const TMachinePicture pictures[2] = {PictureOf(machines[0]), PictureOf(machines[1])};
  int turn = 0;
  for (auto _ : state) {
    ShowState(pictures[turn], view.Registers, view.Memory, view.Label);
    turn ^= 1;
  }
}
BENCHMARK(BM_ShowState)->Unit(benchmark::kMicrosecond);

// The same with the session's work for it: the machine's picture made.
void BM_PictureAndShowState(benchmark::State& state) {
  TShownView view;
  const std::array<TIAS, 2> machines = DifferentMachines();
  int turn = 0;
  for (auto _ : state) {
    ShowState(PictureOf(machines[turn]), view.Registers, view.Memory, view.Label);
    turn ^= 1;
  }
}
BENCHMARK(BM_PictureAndShowState)->Unit(benchmark::kMicrosecond);

// The same followed by the repaint it causes.
void BM_ShowStateAndPaint(benchmark::State& state) {
  TShownView view;
  TIAS machines[2];
  for (int i = 0; i < MemorySize; ++i) machines[1].Memory[i] = FromInt64(i + 1);
  int turn = 0;
  for (auto _ : state) {
    ShowState(PictureOf(machines[turn]), view.Registers, view.Memory, view.Label);
    view.Form.repaint();
    turn ^= 1;
  }
}
BENCHMARK(BM_ShowStateAndPaint)->Unit(benchmark::kMicrosecond);

// One character typed into and taken out of the middle of a text of 2,048
// instruction and data lines: each edit places the whole text afresh for the
// gutter (the document's own bookkeeping of the edit included).
void BM_GutterUpdate2048Lines(benchmark::State& state) {
  TShownView view;
  QString text;
  for (int i = 0; i < 2048; ++i)
    text += i % 5 == 4 ? QStringLiteral("$0000000019\n") : QStringLiteral("JUMP+ M($00A,0:19)\n");
  auto* editor = Child<QPlainTextEdit>(view.Form, "TextRE");
  editor->setPlainText(text);
  QApplication::processEvents();
  QTextCursor cursor(editor->document()->findBlockByNumber(1024));
  bool typed = false;
  for (auto _ : state) {
    if (typed) cursor.deletePreviousChar();
    else cursor.insertText(QStringLiteral(" "));
    typed = !typed;
  }
}
BENCHMARK(BM_GutterUpdate2048Lines)->Unit(benchmark::kMicrosecond);

// Step and Undo in turn in the window, the text of the program as many lines
// long as the argument: a step's cost does not grow with the text.
void BM_StepInLongText(benchmark::State& state) {
  App();
  TMain_Form form;
  form.show();
  QString text = QStringLiteral("JUMP M($000,0:19)\n");
  for (std::int64_t i = 1; i < state.range(0); ++i) text += QStringLiteral("; a line of comment\n");
  Child<QPlainTextEdit>(form, "TextRE")->setPlainText(text);
  Child<QAction>(form, "LoadButton")->trigger();
  QApplication::processEvents();
  auto* step = Child<QAction>(form, "StepButton");
  auto* undo = Child<QAction>(form, "UndoButton");
  for (auto _ : state) {
    step->trigger();
    QApplication::processEvents();
    state.PauseTiming();
    undo->trigger();
    QApplication::processEvents();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StepInLongText)->Arg(20)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);

// Run of a jump to itself: 65535 steps until the history is full, the
// redraw, and the information box (closed as soon as it is shown).
void BM_RunEndlessLoop(benchmark::State& state) {
  App();
  TMain_Form form;
  form.show();
  Child<QPlainTextEdit>(form, "TextRE")->setPlainText(QStringLiteral("JUMP M($000,0:19)"));
  Child<QAction>(form, "LoadButton")->trigger();
  const TBoxCloser closer;
  for (auto _ : state) {
    state.PauseTiming();
    form.ResetButtonClick();
    state.ResumeTiming();
    Child<QAction>(form, "RunButton")->trigger();
  }
  if (form.Session().Steps() != MaxHistory) state.SkipWithError("Run did not fill the history");
}
BENCHMARK(BM_RunEndlessLoop)->Unit(benchmark::kMillisecond);

// The largest files Open accepts, opened into the editor as Open does and
// checked with the report shown: the most characters in lines of the
// longest length, as comments, as faulty lines (the longest report) and in
// characters beyond ASCII; and the most lines, each of them faulty (the
// report of most entries). Target: under a second and 200 MB for each. The
// peak memory is the whole process's.
void BM_OpenAndCheckLargestFile(benchmark::State& state) {
  const std::string longest(MaxProgramLineLength - 2, 'x');
  std::string wide;  // a letter of two bytes and a CJK character of three
  for (std::size_t n = 0; n < (MaxProgramLineLength - 2) / 2; ++n) wide += "\xC3\xA4\xE6\xBC\xA2";
  const std::pair<std::string, std::size_t> lines[] = {  // each with its characters
      {"; " + longest + "\r\n", MaxProgramLineLength + 1},
      {"x\n", 2},
      {"x " + longest + "\n", MaxProgramLineLength + 1},
      {"; " + wide + "\n", MaxProgramLineLength + 1}};
  const auto& [line, characters] = lines[state.range(0)];
  std::string text;
  for (std::size_t n = 0; n < MaxProgramLines && (n + 1) * characters <= MaxProgramCharacters; ++n)
    text += line;
  const QString path = QDir::temp().filePath(QStringLiteral("kestrin-bench-largest.txt"));
  {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.data(), static_cast<qint64>(text.size())) < 0) {
      state.SkipWithError("cannot write the file");
      return;
    }
  }
  App();
  TMain_Form form;
  form.show();
  QApplication::processEvents();
  auto* editor = Child<QPlainTextEdit>(form, "TextRE");
  const TBoxCloser closer;
  for (auto _ : state) {
    QStringList lines;
    QString error;
    if (!OpenProgramFile(path, lines, error)) {
      state.SkipWithError(error.toStdString().c_str());
      break;
    }
    editor->setPlainText(EditorText(lines));
    QApplication::processEvents();
    Child<QAction>(form, "CheckButton")->trigger();
  }
  QFile::remove(path);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
  state.counters["lines"] = static_cast<double>(editor->blockCount());
}
// 0: longest comment lines, 1: most lines, faulty, 2: longest faulty lines,
// 3: longest lines beyond ASCII.
BENCHMARK(BM_OpenAndCheckLargestFile)->DenseRange(0, 3)->ArgNames({"file"})->Unit(benchmark::kMillisecond);

// Check of 100,000 faulty lines: the report of 100,000 entries, and its box
// laid out and drawn once (then closed).
void BM_CheckReportOfHundredThousandLines(benchmark::State& state) {
  App();
  TMain_Form form;
  form.show();
  Child<QPlainTextEdit>(form, "TextRE")->setPlainText(QStringList(100000, QStringLiteral("FOO")).join('\n'));
  const TBoxCloser closer([](QMessageBox& box) { benchmark::DoNotOptimize(box.grab()); });
  for (auto _ : state) Child<QAction>(form, "CheckButton")->trigger();
}
BENCHMARK(BM_CheckReportOfHundredThousandLines)->Unit(benchmark::kMillisecond);

}  // namespace
