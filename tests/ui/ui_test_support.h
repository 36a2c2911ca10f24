// Helpers of the window's tests: the application object, and answering the
// modal dialogs that a command opens while it runs.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QString>
#include <QStringList>
#include <QTableWidget>
#include <QTextDocument>
#include <QTimer>
#include <QWidget>
#include <QtTest/QTest>

#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "ui/machine_view.h"
#include "ui/main_form.h"

// Lets failing checks print texts as texts.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace kestrin::test {

// One application object for the whole test program, created on first use
// and never destroyed, so that no widget outlives it at exit.
inline QApplication& App() {
  static int argc = 1;
  static char name[] = "kestrin-ui-tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    // The offscreen platform says for every fixed-size window that it cannot
    // pass size hints on; nothing to do with what is tested.
    static const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext& context, const QString& message) {
          if (!message.contains(QLatin1String("propagateSizeHints"))) previous(type, context, message);
        });
    return new QApplication(argc, argv);
  }();
  return *app;
}

// Calls answer with the next modal dialog of type T once its event loop
// runs. Arm it before the command that opens the dialog; the zero-delay
// timer fires inside the dialog's own exec(). Gives up after a few seconds,
// so that a dialog that never came cannot be answered in a later test.
// Each test ends the answers it armed and left unused, so that they cannot
// answer a dialog of the next test.
inline int& AnswerGeneration() {
  static int generation = 0;
  return generation;
}

template <typename T>
void WhenModal(std::function<void(T&)> answer) {
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [answer = std::move(answer), poll, deadline = QDeadlineTimer(5000),
           generation = AnswerGeneration()]() {
    if (generation != AnswerGeneration()) {
      *poll = nullptr;
      return;
    }
    if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
      answer(*dialog);
      *poll = nullptr;  // breaks the cycle once done
      return;
    }
    if (deadline.hasExpired()) {
      *poll = nullptr;
      return;
    }
    QTimer::singleShot(5, *poll);
  };
  QTimer::singleShot(0, *poll);
}

// What a message box showed before it was closed with "OK".
struct TShownBox {
  bool Shown = false;
  QString Title, Text, Details;
  QMessageBox::Icon Icon = QMessageBox::NoIcon;
  bool OnlyOk = false;         // its one button is "OK"
  bool PlainText = false;      // its text shown as it is, never as markup
  bool FitsTheScreen = false;  // no taller than the screen's free height
  QString OnDisplay;           // the text the visible part of the box shows
  bool Scrolls = false;        // the text on display scrolls
};

inline std::shared_ptr<TShownBox> CloseNextMessageBox() {
  auto shown = std::make_shared<TShownBox>();
  WhenModal<QMessageBox>([shown](QMessageBox& box) {
    shown->Shown = true;
    shown->Title = box.windowTitle();
    shown->Text = box.text();
    shown->Details = box.detailedText();
    shown->Icon = box.icon();
    shown->PlainText = box.textFormat() == Qt::PlainText;
    const QList<QAbstractButton*> buttons = box.buttons();
    shown->OnlyOk = buttons.size() == 1 && box.standardButton(buttons.first()) == QMessageBox::Ok;
    shown->FitsTheScreen =
        box.frameGeometry().height() <= box.screen()->availableGeometry().height();
    for (const QLabel* label : box.findChildren<QLabel*>())
      if (label->isVisible() && !label->text().isEmpty()) shown->OnDisplay = label->text();
    for (const QPlainTextEdit* view : box.findChildren<QPlainTextEdit*>()) {
      if (!view->isVisible()) continue;
      shown->OnDisplay = view->document()->toRawText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
      shown->Scrolls = view->verticalScrollBar()->maximum() > 0;
    }
    box.accept();
  });
  return shown;
}

// What a file dialog showed, and whether it took the name it was given.
struct TShownFileDialog {
  QString Title;
  bool Accepted = false;
  // For each name after which the dialog stayed open, the folder it showed.
  QStringList StayedOpenIn;
};

// How a name is given to the file dialog: its Open or Save button pressed,
// or Return in the name field.
enum class TAcceptBy { Button, Return };

// Pastes each name into the file dialog's name field over what it held and
// gives it, as a user would: a folder's name takes the dialog into that
// folder, and the next name is given there. Cancels the dialog if it is still
// open after the last name.
inline void GiveFileNames(QFileDialog& dialog, const QStringList& names, TAcceptBy by,
                          TShownFileDialog& shown) {
  shown.Title = dialog.windowTitle();
  auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
  QPushButton* accept =
      buttons == nullptr ? nullptr
                         : buttons->button(dialog.acceptMode() == QFileDialog::AcceptSave
                                               ? QDialogButtonBox::Save
                                               : QDialogButtonBox::Open);
  if (name == nullptr || accept == nullptr) return dialog.reject();
  for (const QString& typed : names) {
    if (!dialog.isVisible()) break;
    name->setFocus();
    name->selectAll();
    name->insert(typed);
    if (by == TAcceptBy::Return) {
      QTest::keyClick(name, Qt::Key_Return);
    } else if (accept->isEnabled()) {
      accept->click();
    }
    if (dialog.isVisible()) shown.StayedOpenIn << dialog.directory().absolutePath();
  }
  shown.Accepted = dialog.result() == QDialog::Accepted;
  if (dialog.isVisible()) dialog.reject();
}

// GiveFileNames to the next file dialog.
inline std::shared_ptr<TShownFileDialog> AnswerFileDialog(const QStringList& names,
                                                          TAcceptBy by = TAcceptBy::Button) {
  auto shown = std::make_shared<TShownFileDialog>();
  WhenModal<QFileDialog>(
      [names, by, shown](QFileDialog& dialog) { GiveFileNames(dialog, names, by, *shown); });
  return shown;
}

inline void CancelFileDialog() {
  WhenModal<QFileDialog>([](QFileDialog& dialog) { dialog.reject(); });
}

// Types text key by key into a widget, Return for each line break.
inline void Type(QWidget& widget, const QString& text) {
  for (const QChar c : text) {
    if (c == QLatin1Char('\n')) {
      QTest::keyClick(&widget, Qt::Key_Return);
    } else {
      QTest::sendKeyEvent(QTest::Click, &widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
  }
}

inline QByteArray ReadBytes(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

inline void WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (file.open(QIODevice::WriteOnly)) file.write(bytes);
}

// A message box that a command showed, and what the current-cell label and
// the last-step box read meanwhile.
struct TBox {
  QString Title, Text;
  QMessageBox::Icon Icon = QMessageBox::NoIcon;
  QString LabelMeanwhile, StepMeanwhile;
};

struct TExpectedBox {
  bool Error;
  QString Text;
};

inline void ExpectBoxes(const std::vector<TBox>& shown, const std::vector<TExpectedBox>& expected) {
  ASSERT_EQ(shown.size(), expected.size());
  for (std::size_t i = 0; i < shown.size(); ++i) {
    EXPECT_EQ(shown[i].Title, expected[i].Error ? "Error" : "Information");
    EXPECT_EQ(shown[i].Icon, expected[i].Error ? QMessageBox::Critical : QMessageBox::Information);
    EXPECT_EQ(shown[i].Text, expected[i].Text);
  }
}

// The real window, shown on the offscreen screen, with its parts found by
// their names as a user finds them by sight.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    App();
    Form = std::make_unique<TMain_Form>();
    Form->show();
  }
  void TearDown() override { ++AnswerGeneration(); }

  template <typename T>
  T& Part(const char* name) {
    T* part = Form->findChild<T*>(QLatin1String(name));
    if (part == nullptr) throw std::runtime_error(std::string("no part ") + name);
    return *part;
  }
  QAction& Action(const char* name) { return Part<QAction>(name); }
  QPlainTextEdit& Editor() { return Part<QPlainTextEdit>("TextRE"); }
  QTableWidget& Memory() { return Part<QTableWidget>("MemorySG"); }
  QTableWidget& Registers() { return Part<QTableWidget>("RegistersSG"); }
  QLabel& Label() { return Part<QLabel>("CurrentL"); }
  QString MemoryCell(int word) { return Memory().item(word % MemoryRows, word / MemoryRows)->text(); }

  void Type(const QStringList& lines) { Editor().setPlainText(lines.join('\n')); }

  // Runs what, answering every dialog it opens: message boxes are read and
  // closed with OK, any other dialog is cancelled.
  std::vector<TBox> Answering(const std::function<void()>& what) {
    std::vector<TBox> shown;
    QTimer closer;
    closer.setInterval(1);
    QObject::connect(&closer, &QTimer::timeout, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        shown.push_back({box->windowTitle(), box->text(), box->icon(), Label().text(),
                         Part<QLabel>("StepL").text()});
        box->accept();
      } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
        dialog->reject();
      }
    });
    closer.start();
    what();
    return shown;
  }

  // Triggers the commands one after the other, answering their dialogs.
  std::vector<TBox> Click(const char* name) {
    return Answering([&] { Action(name).trigger(); });
  }
  std::vector<TBox> Click(std::initializer_list<const char*> names) {
    std::vector<TBox> shown;
    for (const char* name : names)
      for (TBox& box : Click(name)) shown.push_back(box);
    return shown;
  }

  // The enabled state of the commands that depend on the mode.
  void ExpectMode(bool editing, bool canStep) {
    for (const char* name : {"NewButton", "OpenButton", "SaveButton", "CheckButton", "LoadButton"})
      EXPECT_EQ(Action(name).isEnabled(), editing) << name;
    for (const char* name : {"UndoButton", "ResetButton"})
      EXPECT_EQ(Action(name).isEnabled(), !editing) << name;
    for (const char* name : {"RunButton", "StepButton"})
      EXPECT_EQ(Action(name).isEnabled(), canStep) << name;
    for (const char* name : {"InterfaceButton", "InfoButton", "Classic", "Simple", "Hardcore"})
      EXPECT_TRUE(Action(name).isEnabled()) << name;
    EXPECT_EQ(Editor().isReadOnly(), !editing);
  }

  // Everything the view shows of the machine, to tell whether it changed.
  QStringList ViewTexts() {
    QStringList texts{Label().text()};
    for (QTableWidget* grid : {&Memory(), &Part<QTableWidget>("RegistersSG")})
      for (int r = 0; r < grid->rowCount(); ++r)
        for (int c = 0; c < grid->columnCount(); ++c) texts << grid->item(r, c)->text();
    return texts;
  }

  // Save and Open as the user gives them: the command, then the name typed
  // into its dialog and accepted. Gives the message box the command showed
  // afterwards, if any.
  // Several names are given one after another, as AnswerFileDialog does.
  std::shared_ptr<TShownBox> SaveAs(const QStringList& typed, TAcceptBy by = TAcceptBy::Button) {
    return ThroughFileDialog("SaveButton", QStringLiteral("Save IAS-program"), typed, by);
  }
  std::shared_ptr<TShownBox> Open(const QStringList& typed, TAcceptBy by = TAcceptBy::Button) {
    return ThroughFileDialog("OpenButton", QStringLiteral("Open IAS-program"), typed, by);
  }
  std::shared_ptr<TShownBox> SaveAs(const QString& typed, TAcceptBy by = TAcceptBy::Button) {
    return SaveAs(QStringList{typed}, by);
  }
  std::shared_ptr<TShownBox> Open(const QString& typed, TAcceptBy by = TAcceptBy::Button) {
    return Open(QStringList{typed}, by);
  }

  // Loads a short program, so that memory is not all zero.
  void LoadProgram(const QString& text) {
    Editor().setPlainText(text);
    Action("LoadButton").trigger();
  }

  std::unique_ptr<TMain_Form> Form;

 private:
  std::shared_ptr<TShownBox> ThroughFileDialog(const char* action, const QString& title,
                                               const QStringList& typed, TAcceptBy by) {
    auto dialog = AnswerFileDialog(typed, by);
    auto box = CloseNextMessageBox();
    Action(action).trigger();
    EXPECT_EQ(dialog->Title, title);
    EXPECT_TRUE(dialog->Accepted) << typed.join(QLatin1Char(' ')).toStdString();
    return box;
  }
};

}  // namespace kestrin::test
