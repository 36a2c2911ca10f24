// Kestrin's one window: the program editor, the machine view and the tool
// bar of commands. The window owns the machine. Every command runs to its end
// inside its handler, then redraws the whole view (ShowState) and works out
// which commands are available (UpdateButtons) from the machine alone:
//
//   history empty   editing mode:   New Open Save Check Load; text editable
//   history in use  execution mode: Undo Reload; text read-only
//   CanStep         Run Step (PC below 1024 and room in the history)
#pragma once

#include <QStringList>
#include <QWidget>
#include <string>
#include <vector>

#include "machine/ias.h"
#include "ui/machine_view.h"

class QAction;
class QActionGroup;
class QFileDialog;
class QGroupBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QTableWidget;
class QToolBar;

namespace kestrin {
struct TColourScheme;
class TProgramEditor;

// The text of the Information command, lines joined by LF CR.
std::string InformationText();

// The program text of an editor, one entry per text block (so a wrapped line
// is one line). A final empty block, such as the one after a last line break,
// is no line of its own, so an empty editor has no lines.
QStringList EditorLines(const QPlainTextEdit& editor);
// The editor text whose EditorLines are exactly lines.
QString EditorText(const QStringList& lines);
}  // namespace kestrin

class TMain_Form : public QWidget {
  Q_OBJECT

 public:
  explicit TMain_Form(QWidget* parent = nullptr);
  ~TMain_Form() override;

  const kestrin::TIAS& Machine() const { return IAS; }

  // The commands, as the tool bar and the menu call them.
  void NewButtonClick();
  void OpenButtonClick();
  void SaveButtonClick();
  void CheckButtonClick();
  void LoadButtonClick();
  void RunButtonClick();
  void StepButtonClick();
  void UndoButtonClick();
  void ResetButtonClick();
  void InfoButtonClick();
  void ClassicClick();
  void SimpleClick();
  void HardcoreClick();

  void UpdateButtons();

  // Sets or clears the breakpoint on line (from 1), as a click on the
  // line's gutter does; on a line that is no instruction nothing happens.
  void ToggleBreakpoint(int line);

 private:
  enum class TMessageKind { Information, Error };

  void FormCreate();
  void CreateToolBar();
  void CreateInterfaceMenu();
  void ChooseScheme(QAction* item, const kestrin::TColourScheme& scheme);
  // Runs a command so that a failure it raises ends only that command and is
  // shown in an error box.
  void Guarded(void (TMain_Form::*command)());
  void ShowMessage(TMessageKind kind, const QString& text);
  std::vector<std::string> ProgramLines() const;
  void ShowMachine();
  // The editor's gutter from the text as it now stands.
  void UpdateGutter();
  // After a run-time error: the message, then the text loaded afresh.
  void ReportRuntimeError(kestrin::ErrorCode error);

  kestrin::TIAS IAS;

  QToolBar* TopTB;
  QGroupBox* TextGB;
  kestrin::TProgramEditor* TextRE;
  QGroupBox* RegistersGB;
  QTableWidget* RegistersSG;
  QGroupBox* CurrentGB;
  QLabel* CurrentL;
  QGroupBox* StepGB;
  QLabel* StepL;
  QGroupBox* MemoryGB;
  QTableWidget* MemorySG;
  QFileDialog* FileOD;
  QFileDialog* FileSD;
  QMenu* InterfaceMenu;
  QActionGroup* SchemeGroup;
  QAction* Classic;
  QAction* Simple;
  QAction* Hardcore;
  const kestrin::TColourScheme* CurrentScheme = nullptr;
  // The words as last shown, which the cells' tooltips read.
  kestrin::TShownWords Shown;
};
