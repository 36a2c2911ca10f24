/*
 * Gives assistive technology a readable and editable view of the program editor, and presents the
 * main window with the window role. Qt asks the installed factory for an interface by class name,
 * and the factory answers for these two classes alone. The editor's interface keeps no copy of the
 * text or selection: each query reads the live widget, and each change goes back through a cursor.
 * Offsets coming in are clamped before they reach a cursor, and all text changes pass through one
 * method, which holds the read-only check.
 */
#include "ui/accessible_interfaces.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

#include "ui/main_form.h"
#include "ui/program_editor.h"

namespace kestrin {
namespace {

// Offsets are the document's positions: a line ends in one character,
// "\n", as the text reads.
class TEditorAccessible : public QAccessibleWidget,
                          public QAccessibleTextInterface,
                          public QAccessibleEditableTextInterface {
 public:
  explicit TEditorAccessible(QPlainTextEdit* editor) : QAccessibleWidget(editor, QAccessible::EditableText) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    // The result is a bare pointer, so the cast must pick the right base here: with several bases,
    // each lies at its own address within the object.
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface) return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.multiLine = true;
    state.selectableText = true;
    if (Editor().isReadOnly()) state.readOnly = true;
    else state.editable = true;
    return state;
  }

  QString text(QAccessible::Text type) const override {
    return type == QAccessible::Value ? Editor().toPlainText() : QAccessibleWidget::text(type);
  }
  void setText(QAccessible::Text type, const QString& text) override {
    // Going through replaceText keeps the read-only check and leaves the change undoable in one
    // step.
    if (type == QAccessible::Value) replaceText(0, characterCount(), text);
    else QAccessibleWidget::setText(type, text);
  }

  // The selection: the cursor's, one at most.
  int selectionCount() const override { return Editor().textCursor().hasSelection() ? 1 : 0; }
  void selection(int index, int* start, int* end) const override {
    const QTextCursor cursor = Editor().textCursor();
    const bool has = index == 0 && cursor.hasSelection();
    *start = has ? cursor.selectionStart() : 0;
    *end = has ? cursor.selectionEnd() : 0;
  }
  // The editor has one cursor, so adding a selection replaces the one it had.
  void addSelection(int start, int end) override { setSelection(0, start, end); }
  void removeSelection(int index) override {
    if (index != 0) return;
    // textCursor() returns a copy, so the cleared selection takes effect only once the cursor is
    // set back. The caret stays where it was.
    QTextCursor cursor = Editor().textCursor();
    cursor.clearSelection();
    Editor().setTextCursor(cursor);
  }
  void setSelection(int index, int start, int end) override {
    if (index == 0) Editor().setTextCursor(Range(start, end));
  }

  int cursorPosition() const override { return Editor().textCursor().position(); }
  void setCursorPosition(int position) override { Editor().setTextCursor(Range(position, position)); }

  QString text(int start, int end) const override {
    const int from = Clamped(start);
    // A negative end means the end of the text, and an end before start gives an empty string. In
    // "ab\ncd", (3, -1) gives "cd", while (4, 2) becomes 4 to 4.
    const int to = end < 0 ? characterCount() : std::max(from, Clamped(end));
    return Editor().toPlainText().mid(from, to - from);
  }
  // The document also counts the separator closing its last block, so an empty text counts 1 there
  // and 0 here.
  int characterCount() const override { return Document().characterCount() - 1; }

  // On the screen: the caret's rectangle before the character, as wide as
  // the character.
  QRect characterRect(int offset) const override {
    // cursorRect() answers in viewport coordinates, hence the mapping below. At the end of the
    // text there is no character, and the width falls back to 1.
    QRect rect = Editor().cursorRect(Range(offset, offset));
    const QString character = text(offset, offset + 1);
    rect.setWidth(character.isEmpty() || character == QLatin1String("\n")
                      ? 1
                      : Editor().fontMetrics().horizontalAdvance(character));
    return {Editor().viewport()->mapToGlobal(rect.topLeft()), rect.size()};
  }
  int offsetAtPoint(const QPoint& point) const override {
    const QPoint local = Editor().viewport()->mapFromGlobal(point);
    return Editor().viewport()->rect().contains(local) ? Editor().cursorForPosition(local).position() : -1;
  }
  // Scrolls the substring's first line to the top, unless it is in view.
  void scrollToSubstring(int start, int /*end*/) override {
    const QTextCursor cursor = Range(start, start);
    // QPlainTextEdit scrolls vertically by lines, not pixels, so a line number serves as the
    // scroll bar's value.
    if (!Editor().viewport()->rect().contains(Editor().cursorRect(cursor)))
      Editor().verticalScrollBar()->setValue(cursor.block().firstLineNumber());
  }
  // The text is plain: one run without attributes.
  QString attributes(int /*offset*/, int* start, int* end) const override {
    *start = 0;
    *end = characterCount();
    return {};
  }

  // Edits, as typed ones: none in a read-only editor.
  void deleteText(int start, int end) override { replaceText(start, end, QString()); }
  void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
  void replaceText(int start, int end, const QString& text) override {
    if (Editor().isReadOnly()) return;
    QTextCursor cursor = Range(start, end);
    // The edit block joins removal and insertion into one undo step. With start equal to end this
    // only inserts, and with empty text it only deletes.
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    cursor.insertText(text);
    cursor.endEditBlock();
  }

 private:
  QPlainTextEdit& Editor() const { return *static_cast<QPlainTextEdit*>(widget()); }
  QTextDocument& Document() const { return *Editor().document(); }
  // An offset from outside, within the text.
  int Clamped(int offset) const { return std::clamp(offset, 0, characterCount()); }
  // A cursor from start to end, selecting what lies between.
  QTextCursor Range(int start, int end) const {
    QTextCursor cursor(&Document());
    // The first call places anchor and caret together, the second moves the caret alone. A start
    // after end thus still selects the text between, with the caret at the lower offset.
    cursor.setPosition(Clamped(start));
    cursor.setPosition(Clamped(end), QTextCursor::KeepAnchor);
    return cursor;
  }
};

// Qt tries the object's own class name first, then those of its base classes. Null for other keys
// lets it go on to its own interfaces.
QAccessibleInterface* InterfaceOf(const QString& key, QObject* object) {
  if (auto* editor = qobject_cast<TProgramEditor*>(object);
      editor != nullptr && key == QLatin1String(TProgramEditor::staticMetaObject.className()))
    return new TEditorAccessible(editor);
  if (auto* form = qobject_cast<TMain_Form*>(object);
      form != nullptr && key == QLatin1String(TMain_Form::staticMetaObject.className()))
    return new QAccessibleWidget(form, QAccessible::Window);
  return nullptr;
}

}  // namespace

void InstallAccessibleInterfaces() {
  // The static's initializer runs on the first call only, so calling this for every editor is
  // harmless.
  static const bool installed = [] {
    QAccessible::installFactory(InterfaceOf);
    return true;
  }();
  static_cast<void>(installed);
}

}  // namespace kestrin
