// Kestrin's one window: the program editor, the machine view and the tool
// bar of commands. What a command does and says is the session's (session/);
// the window reads the editor's lines, hands them to the session, shows the
// messages it gives back and redraws the whole view (ShowState) and the
// commands (UpdateButtons). New, Open, Save and the colour schemes are the
// window's own: they concern only the editor and files.
//
// The debugger's aids are drawn over that view from what the session and the
// core work out: the editor's gutter (ui/program_editor.h) with breakpoints,
// the next instruction's line and word, the faulty lines, the changed cells,
// the cells' tooltips, and the "Last step" box right of "Current cell".
#pragma once

#include <QStringList>
#include <QWidget>
#include <string>
#include <vector>

#include "machine/ias.h"
#include "session/session.h"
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

  const kestrin::TIAS& Machine() const { return Session.Machine; }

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
  void FormCreate();
  using THandler = void (TMain_Form::*)();
  // The click handler of a tool bar command; none for a separator and the
  // colour settings.
  static THandler HandlerOf(kestrin::TCommand command);
  void CreateToolBar();
  void CreateInterfaceMenu();
  void ChooseScheme(QAction* item, const kestrin::TColourScheme& scheme);
  // Runs a command so that a failure it raises ends only that command and is
  // shown in an error box.
  void Guarded(void (TMain_Form::*command)());
  void ShowMessage(kestrin::TMessageKind kind, const QString& text);
  std::vector<std::string> ProgramLines() const;
  void ShowMachine();
  // Shows what a command of the session gave back, in its order.
  void Show(const kestrin::TReply& reply);
  // The aids over the machine view: the next instruction's line and cell,
  // the last step explained, and the words as the tooltips read them.
  void ShowAids();
  // Bold for what the last command changed, and nothing once it is past.
  void ShowChanges();
  // The faulty lines that the last Check or Load found, marked in the text.
  void MarkFaults();
  // The editor's gutter from the text as it now stands.
  void UpdateGutter();

  kestrin::TSession Session;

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
