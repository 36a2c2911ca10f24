#include "ui/main_form.h"

#include <QAction>
#include <QActionGroup>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>
#include <exception>
#include <utility>
#include <iterator>

#include "session/accessible_names.h"
#include "ui/accessible_interfaces.h"
#include "ui/apply_scheme.h"
#include "ui/fonts.h"
#include "ui/machine_view.h"
#include "ui/message_text.h"
#include "ui/program_editor.h"
#include "ui/program_files.h"

// The tool bar pictures live in this library's resource; a static library's
// resource has to be registered by name, from the global namespace.
static void RegisterToolPictures() { Q_INIT_RESOURCE(icons); }

namespace kestrin {
namespace {

// New and Open replace the text without a question, as one edit of the
// editor, so that its own undo (Ctrl+Z) brings a text replaced by mistake
// back. setPlainText and clear would empty the undo history. The cursor
// inserts the text just as setPlainText does, so the lines are the same.
void ReplaceEditorText(QPlainTextEdit& editor, const QString& text) {
  QTextCursor cursor(editor.document());
  cursor.beginEditBlock();
  cursor.select(QTextCursor::Document);
  cursor.insertText(text);
  cursor.endEditBlock();
  // where setPlainText leaves the cursor and the view: at the start
  cursor.movePosition(QTextCursor::Start);
  editor.setTextCursor(cursor);
}

}  // namespace

QStringList EditorLines(const QPlainTextEdit& editor) {
  // The raw text, since toPlainText would also turn no-break spaces into
  // blanks and line separators into line breaks, and so change what a file
  // held. Its paragraph separators are the ends of the editor's blocks; a
  // line separator (Shift+Enter) stays inside its line, as it does in a file.
  QString text = editor.document()->toRawText();
  text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  QStringList lines = text.split(QLatin1Char('\n'));
  if (lines.last().isEmpty()) lines.removeLast();
  return lines;
}

QString EditorText(const QStringList& lines) {
  QString text = lines.join(QLatin1Char('\n'));
  if (!lines.isEmpty() && lines.last().isEmpty()) text += QLatin1Char('\n');
  return text;
}

}  // namespace kestrin

using namespace kestrin;

namespace {

QGroupBox* MakeGroupBox(QWidget* parent, const char* name, const char* caption,
                        QRect geometry) {
  auto* box = new QGroupBox(QString::fromLatin1(caption), parent);
  box->setObjectName(QLatin1String(name));
  box->setFlat(true);
  box->setGeometry(geometry);
  return box;
}

}  // namespace

TMain_Form::TMain_Form(QWidget* parent) : QWidget(parent) {
  InstallAccessibleInterfaces();
  RegisterToolPictures();
  setObjectName(QStringLiteral("Main_Form"));
  setWindowTitle(QStringLiteral("Kestrin"));
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setFont(WindowFont());
  setFixedSize(783, 427);

  // Made in tab order; the tool bar comes between them as the user tabs.
  TextGB = MakeGroupBox(this, "TextGB", "Text of program", {4, 24, 251, 399});
  TextRE = new TProgramEditor(TextGB);
  TextRE->setObjectName(QStringLiteral("TextRE"));
  TextRE->setGeometry(5, 15, 241, 379);
  TextRE->setFrameShape(QFrame::NoFrame);
  TextRE->setFont(CourierFont(13));
  TextRE->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  TextRE->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  TextRE->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

  MemoryGB = MakeGroupBox(this, "MemoryGB", "Content of memory", {254, 89, 525, 334});
  MemorySG = new QTableWidget(MemoryGB);
  MemorySG->setObjectName(QStringLiteral("MemorySG"));
  MemorySG->setGeometry(5, 15, 515, 314);
  SetUpMemoryGrid(*MemorySG);

  RegistersGB = MakeGroupBox(this, "RegistersGB", "Content of registers", {254, 24, 152, 62});
  RegistersSG = new QTableWidget(RegistersGB);
  RegistersSG->setObjectName(QStringLiteral("RegistersSG"));
  RegistersSG->setGeometry(5, 15, 142, 42);
  SetUpRegisterGrid(*RegistersSG);

  TopTB = new QToolBar(this);
  TopTB->setObjectName(QStringLiteral("TopTB"));
  TopTB->setGeometry(0, 0, 783, 24);
  TopTB->setMovable(false);
  TopTB->setFloatable(false);
  TopTB->setIconSize({16, 16});
  TopTB->setToolButtonStyle(Qt::ToolButtonIconOnly);
  TopTB->setStyleSheet(QStringLiteral("QToolBar::separator { width: 8px; }"));

  CurrentGB = MakeGroupBox(this, "CurrentGB", "Current cell", {405, 24, 117, 62});
  CurrentL = new QLabel(CurrentGB);
  CurrentL->setObjectName(QStringLiteral("CurrentL"));
  CurrentL->setGeometry(5, 17, 105, 40);
  SetUpCurrentLabel(*CurrentL);

  // The free area right of "Current cell", above "Content of memory": the
  // last step explained, in two lines below the box's caption (the
  // instruction, its effect), and what the last command changed in a third.
  // No line wraps, so that none breaks inside "AC 5"; the first two lines
  // are cut at the box's edge, and their label's tooltip gives them whole.
  // The third is the session's shorter form when the longer does not fit.
  StepGB = MakeGroupBox(this, "StepGB", "Last step", {522, 24, 257, 62});
  StepL = new QLabel(StepGB);
  StepL->setObjectName(QStringLiteral("StepL"));
  StepL->setGeometry(5, 17, 247, 28);
  StepL->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  StepL->setTextFormat(Qt::PlainText);
  ChangedL = new QLabel(StepGB);
  ChangedL->setObjectName(QStringLiteral("ChangedL"));
  ChangedL->setGeometry(5, 45, 247, 14);
  ChangedL->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  ChangedL->setTextFormat(Qt::PlainText);

  setTabOrder(TextRE, MemorySG);
  setTabOrder(MemorySG, RegistersSG);

  FileOD = new QFileDialog(this);
  FileOD->setObjectName(QStringLiteral("FileOD"));
  SetUpFileDialog(*FileOD, QStringLiteral("Open IAS-program"), false);
  FileSD = new QFileDialog(this);
  FileSD->setObjectName(QStringLiteral("FileSD"));
  SetUpFileDialog(*FileSD, QStringLiteral("Save IAS-program"), true);

  CreateInterfaceMenu();
  CreateToolBar();
  // The window's own keys (F5, Ctrl+E, Shift+F1, Ctrl+Shift+A, Ctrl+Tab), no tool bar item: they
  // work wherever the focus is, each by the slot its row names.
  for (const TWindowKey& key : WindowKeys) {
    auto* action = new QAction(this);
    action->setObjectName(ToQString(key.Name));
    action->setShortcut(QKeySequence(ToQString(key.Key), QKeySequence::PortableText));
    const QByteArray slot(key.Window.data(), static_cast<qsizetype>(key.Window.size()));
    connect(action, &QAction::triggered, this,
            [this, slot] { Guarded([this, &slot] { QMetaObject::invokeMethod(this, slot.constData()); }); });
    addAction(action);
  }
  // The history's keys, none a tool bar item either: where a value came
  // from, back to the step that wrote it, Run backwards, what the run wrote.
  for (const THistoryKey& key : HistoryKeys) {
    auto* action = new QAction(this);
    action->setObjectName(ToQString(key.Name));
    action->setShortcut(QKeySequence(ToQString(key.Key), QKeySequence::PortableText));
    connect(action, &QAction::triggered, this, [this, aid = key.Aid] {
      Guarded([this, aid] {
        Show(Session_.HistoryKey(aid, ProgramLines(), static_cast<std::size_t>(TextRE->CursorLine()),
                                BreakpointLines()));
      });
    });
    addAction(action);
  }
  connect(TextRE->document(), &QTextDocument::contentsChanged, this, [this] { TextEdited(); });
  Reading = [this](int word) { return Session_.Reading(word); };
  ReadTooltipsFrom(*RegistersSG, *MemorySG, Reading);
  ApplyScheme(ColourSchemes[0], *TextRE, *RegistersSG, *MemorySG, *CurrentL);

  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());

  FormCreate();
}

TMain_Form::~TMain_Form() = default;

void TMain_Form::CreateInterfaceMenu() {
  InterfaceMenu = new QMenu(this);
  InterfaceMenu->setObjectName(QStringLiteral("InterfaceMenu"));
  SchemeGroup = new QActionGroup(this);
  SchemeGroup->setExclusive(true);
  // In the order of the schemes, which name the items.
  const struct {
    QAction*& Item;
    void (TMain_Form::*Handler)();
  } items[] = {
      {Classic, &TMain_Form::ClassicClick},
      {Simple, &TMain_Form::SimpleClick},
      {Hardcore, &TMain_Form::HardcoreClick},
  };
  static_assert(std::size(items) == ColourSchemes.size());
  for (std::size_t i = 0; i < ColourSchemes.size(); ++i) {
    const auto& entry = items[i];
    const QString text = ToQString(ColourSchemes[i].Name);
    QAction* item = InterfaceMenu->addAction(text);
    item->setObjectName(text);
    item->setCheckable(true);
    SchemeGroup->addAction(item);
    connect(item, &QAction::triggered, this, [this, h = entry.Handler] { Guarded([this, h] { (this->*h)(); }); });
    entry.Item = item;
  }
  Classic->setChecked(true);
  CurrentScheme = &ColourSchemes[0];
}

void TMain_Form::CreateToolBar() {
  for (const TToolItem& entry : ToolBar) {
    QAction* item;
    if (IsSeparator(entry)) {
      item = TopTB->addSeparator();
    } else {
      const QString hint = ToQString(entry.Hint);
      item = TopTB->addAction(QIcon(QStringLiteral(":/icons/%1.svg").arg(ToQString(entry.Picture))), hint);
      item->setToolTip(hint);
      item->setShortcut(QKeySequence(ToQString(entry.Key), QKeySequence::PortableText));
      if (!entry.Window.empty()) {
        const QByteArray slot(entry.Window.data(), static_cast<qsizetype>(entry.Window.size()));
        connect(item, &QAction::triggered, this,
                [this, slot] { Guarded([this, &slot] { QMetaObject::invokeMethod(this, slot.constData()); }); });
      } else {
        item->setMenu(InterfaceMenu);
        if (auto* button = qobject_cast<QToolButton*>(TopTB->widgetForAction(item)))
          button->setPopupMode(QToolButton::InstantPopup);
      }
    }
    item->setObjectName(ToQString(entry.Name));
    // Heard, not drawn: the button's hint as its name, its key as its
    // description.
    if (QWidget* button = IsSeparator(entry) ? nullptr : TopTB->widgetForAction(item)) {
      button->setAccessibleName(ToQString(entry.Hint));
      button->setAccessibleDescription(ToQString(KeyDescription(entry.Key)));
    }
  }
}

void TMain_Form::FormCreate() {
  WriteHeadings(*RegistersSG, *MemorySG);
  Draw(Session_.View());
}

void TMain_Form::Guarded(const std::function<void()>& command) {
  try {
    command();
  } catch (const std::exception& failure) {
    ShowMessage(TMessageKind::Error, ToQString(WithFullStop(failure.what())));
  } catch (...) {
    ShowMessage(TMessageKind::Error, QStringLiteral("Unknown failure."));
  }
}

void TMain_Form::ShowMessage(TMessageKind kind, const QString& shown) {
  const bool error = kind == TMessageKind::Error;
  QMessageBox box(error ? QMessageBox::Critical : QMessageBox::Information,
                  error ? QStringLiteral("Error") : QStringLiteral("Information"),
                  shown, QMessageBox::Ok, this);
  box.setTextFormat(Qt::PlainText);
  LetMessageTextScroll(box);
  box.exec();
}

std::vector<std::string> TMain_Form::ProgramLines() const {
  std::vector<std::string> lines;
  for (const QString& line : EditorLines(*TextRE)) lines.push_back(line.toStdString());
  return lines;
}

TProgramLines TMain_Form::LazyLines() const {
  return TProgramLines([this] { return ProgramLines(); });
}

void TMain_Form::Draw(const TView& view) {
  if (view.Machine) {
    ShowState(*view.Machine, *RegistersSG, *MemorySG, *CurrentL);
    CurrentL->setAccessibleName(ToQString(CurrentCellName(view.Machine->Cell)));
  }
  // The next line is brought into view by the commands that move it, not
  // by those that leave it where it is.
  if (view.Machine || static_cast<int>(view.NextLine) != TextRE->NextLine())
    TextRE->SetNextLine(static_cast<int>(view.NextLine));
  if (view.Faults) {
    std::vector<TLineFault> faults;
    for (const TLineMark& fault : *view.Faults)
      faults.push_back({static_cast<int>(fault.Number), ToQString(fault.Reason)});
    TextRE->SetFaultyLines(faults);
  }
  StepL->setText(DisplayText(view.LastStep));
  StepL->setToolTip(StepL->text());
  // The changes with the words named if that fits the box, else counted;
  // cut with a sign only if even that does not fit. The tooltip names them
  // all.
  const QFontMetrics metrics(ChangedL->font());
  const int room = ChangedL->contentsRect().width();
  QString changes = DisplayText(view.Changes);
  if (metrics.horizontalAdvance(changes) > room) changes = DisplayText(view.ChangesCounted);
  // What a screen reader hears of the box: the changes first, so that the
  // step's own name, which tells of a new step, comes after them. Qt tells
  // a label's new text too while the label has no name of its own, so the
  // changes' name is set before their text (told once), and an empty name
  // after it, and only when the name was not empty already.
  const QString changesName = ToQString(ChangesName(view));
  if (!changesName.isEmpty()) ChangedL->setAccessibleName(changesName);
  ChangedL->setText(metrics.elidedText(changes, Qt::ElideRight, room));
  ChangedL->setToolTip(DisplayText(view.ChangesWhole));
  if (changesName.isEmpty() && !ChangedL->accessibleName().isEmpty()) ChangedL->setAccessibleName(changesName);
  StepL->setAccessibleName(ToQString(LastStepName(view)));
  // The items by their index in the tool bar, as the table gives them.
  const QList<QAction*> items = TopTB->actions();
  for (std::size_t i = 0; i < ToolBar.size(); ++i)
    if (!IsSeparator(ToolBar[i])) items.at(static_cast<qsizetype>(i))->setEnabled(view.Enabled[i]);
  TextRE->SetReadOnly(view.ReadOnly);
}

void TMain_Form::Show(const TReply& reply) {
  if (reply.Behind) Draw(*reply.Behind);
  for (const TMessage& message : reply.Messages) ShowMessage(message.Kind, DisplayText(message.Text));
  if (reply.After) Draw(*reply.After);
}

void TMain_Form::TextEdited() {
  // Called from inside the document's edit: the selections come afterwards.
  const TProgramEditor::TSelectionsLater later(*TextRE);
  const std::vector<std::string> lines = ProgramLines();
  TextRE->SetGutterLines(GutterEntries(lines));
  ShowAddressMarks(lines);
  if (const std::optional<TView> view = Session_.TextEdited()) Draw(*view);
}

void TMain_Form::ShowAddressMarks(const std::vector<std::string>& lines) {
  std::vector<TAddressMarkEntry> marks;
  for (const TAddressMark& mark : Session_.AddressMarks(lines))
    marks.push_back({static_cast<int>(mark.Line), static_cast<int>(mark.Column),
                     static_cast<int>(mark.Length), ToQString(mark.Text)});
  TextRE->SetAddressMarks(std::move(marks));
}

void TMain_Form::MendStaleAddresses() {
  const std::vector<TAddressEdit> edits = Session_.AddressMend(ProgramLines());
  if (edits.empty()) return;
  // The last field first, each within its line: one edit block, one undo.
  QTextCursor cursor(TextRE->document());
  cursor.beginEditBlock();
  for (const TAddressEdit& edit : edits) {
    const QTextBlock line = TextRE->document()->findBlockByNumber(static_cast<int>(edit.Line) - 1);
    if (!line.isValid()) continue;
    cursor.setPosition(line.position() + static_cast<int>(edit.Column));
    cursor.setPosition(line.position() + static_cast<int>(edit.Column + edit.Length),
                       QTextCursor::KeepAnchor);
    cursor.insertText(ToQString(edit.Text));
  }
  cursor.endEditBlock();
}

void TMain_Form::TextReplaced() {
  const std::vector<std::string> lines = ProgramLines();
  Session_.TextOpened(lines);
  ShowAddressMarks(lines);
}

void TMain_Form::ToggleBreakpoint(int line) { TextRE->ToggleBreakpoint(line); }

void TMain_Form::BreakpointKeyPress() { ToggleBreakpoint(TextRE->CursorLine()); }
void TMain_Form::ChecksKeyPress() { Show(Session_.Checks(ProgramLines())); }
void TMain_Form::KeyListKeyPress() { Show(Session_.KeyList()); }
void TMain_Form::MendAddressesKeyPress() { MendStaleAddresses(); }
void TMain_Form::NextPartKeyPress() { focusNextChild(); }
void TMain_Form::PreviousPartKeyPress() { focusPreviousChild(); }

void TMain_Form::NewButtonClick() {
  Draw(Session_.OtherCommand());
  ReplaceEditorText(*TextRE, QString());
  TextRE->ClearBreakpoints();
  TextReplaced();
}

void TMain_Form::OpenButtonClick() {
  Draw(Session_.OtherCommand());
  const QString path = ChooseFile(*FileOD);
  if (path.isEmpty()) return;
  QStringList lines;
  QString error;
  if (!OpenProgramFile(path, lines, error)) {
    ShowMessage(TMessageKind::Error, ToQString(WithFullStop(error.toStdString())));
    return;
  }
  ReplaceEditorText(*TextRE, EditorText(lines));
  TextRE->ClearBreakpoints();
  TextReplaced();
}

void TMain_Form::SaveButtonClick() {
  Draw(Session_.OtherCommand());
  const QString chosen = ChooseFile(*FileSD);
  if (chosen.isEmpty()) return;
  const QString path = WithTxtExtension(chosen);
  const QString error = SaveProgramFile(path, EditorLines(*TextRE));
  if (!error.isEmpty()) ShowMessage(TMessageKind::Error, ToQString(WithFullStop(error.toStdString())));
}

void TMain_Form::CheckButtonClick() {
  const std::vector<std::string> lines = ProgramLines();
  Show(Session_.Check(lines));
  ShowAddressMarks(lines);
}
void TMain_Form::LoadButtonClick() {
  const std::vector<std::string> lines = ProgramLines();
  Show(Session_.Load(lines));
  ShowAddressMarks(lines);
}

std::vector<std::size_t> TMain_Form::BreakpointLines() const {
  std::vector<std::size_t> lines;
  for (const int line : TextRE->Breakpoints()) lines.push_back(static_cast<std::size_t>(line));
  return lines;
}

void TMain_Form::RunButtonClick() { Show(Session_.Run(LazyLines(), BreakpointLines())); }

void TMain_Form::StepButtonClick() { Show(Session_.Step(LazyLines())); }
void TMain_Form::UndoButtonClick() { Show(Session_.Undo()); }
void TMain_Form::ResetButtonClick() { Show(Session_.Reload(ProgramLines())); }
void TMain_Form::InfoButtonClick() { Show(Session_.Information()); }

void TMain_Form::ChooseScheme(QAction* item, const TColourScheme& scheme) {
  if (CurrentScheme == &scheme) return;
  item->setChecked(true);
  ApplyScheme(scheme, *TextRE, *RegistersSG, *MemorySG, *CurrentL);
  CurrentScheme = &scheme;
}

void TMain_Form::ClassicClick() { ChooseScheme(Classic, ColourSchemes[0]); }
void TMain_Form::SimpleClick() { ChooseScheme(Simple, ColourSchemes[1]); }
void TMain_Form::HardcoreClick() { ChooseScheme(Hardcore, ColourSchemes[2]); }
