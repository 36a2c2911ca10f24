// Kestrin's one window: the program editor, the machine view and the tool
// bar of commands. What a command does and says is the session's (session/);
// the window reads the editor's lines, hands them to the session, and of its
// reply draws the picture behind the messages, shows the messages and draws
// the picture after them (Draw): the machine view (ShowState), the aids and
// the commands. New, Open, Save and the colour schemes are the window's own:
// they concern only the editor and files.
//
// The debugger's aids are where the view leaves room: the editor's gutter
// (ui/program_editor.h) with breakpoints, the next instruction's line and
// the faulty lines in the editor, the cells' tooltips, the "Last step"
// box right of "Current cell" with what the last command changed, and keys
// that no tool bar command uses (F5, Ctrl+E, Shift+F1, the history's keys;
// session/window_keys.h lists them all). The machine view itself marks
// nothing.
#pragma once

#include <QStringList>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "session/session.h"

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

  // The session, for its questions (the machine's state among them).
  const kestrin::TSession& Session() const { return Session_; }

  // Sets or clears the breakpoint on line (from 1), as a click on the
  // line's gutter does; on a line that is no instruction nothing happens.
  void ToggleBreakpoint(int line);

 public Q_SLOTS:
  // The commands, as the tool bar (by the slot its table names) and the
  // menu call them.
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
  // The window's own keys, as their table (session/window_keys.h) names
  // them: the breakpoint on the cursor's line, the text's checks, the key
  // list, the mend of the stale addresses, the focus to the next or the
  // previous part of the window.
  void BreakpointKeyPress();
  void ChecksKeyPress();
  void KeyListKeyPress();
  void MendAddressesKeyPress();
  void NextPartKeyPress();
  void PreviousPartKeyPress();

 private:
  void FormCreate();
  void CreateToolBar();
  void CreateInterfaceMenu();
  void ChooseScheme(QAction* item, const kestrin::TColourScheme& scheme);
  // Runs a command so that a failure it raises ends only that command and is
  // shown in an error box.
  void Guarded(const std::function<void()>& command);
  void ShowMessage(kestrin::TMessageKind kind, const QString& text);
  std::vector<std::string> ProgramLines() const;
  // The editor's lines, read only if the command needs them.
  kestrin::TProgramLines LazyLines() const;
  // The lines (from 1) that hold a breakpoint.
  std::vector<std::size_t> BreakpointLines() const;
  // Shows what a command of the session gave back, in its order.
  void Show(const kestrin::TReply& reply);
  // Draws a picture of the session: the machine view if it holds one, the
  // aids and the commands.
  void Draw(const kestrin::TView& view);
  // The editor's gutter from the text as it now stands, and the aids the
  // session lets go once the text differs from the one loaded.
  void TextEdited();
  // The stale addresses marked in the editor, the mend of them all, and the
  // intent taken from a text New or Open put in the editor.
  void ShowAddressMarks(const std::vector<std::string>& lines);
  void MendStaleAddresses();
  void TextReplaced();

  kestrin::TSession Session_;

  QToolBar* TopTB;
  QGroupBox* TextGB;
  kestrin::TProgramEditor* TextRE;
  QGroupBox* RegistersGB;
  QTableWidget* RegistersSG;
  QGroupBox* CurrentGB;
  QLabel* CurrentL;
  QGroupBox* StepGB;
  QLabel* StepL;
  QLabel* ChangedL;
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
  // What the cells' tooltips read.
  std::function<std::string(int)> Reading;
};
