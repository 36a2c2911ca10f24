#include "ui/message_text.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPalette>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStyle>

#include <algorithm>

#include "session/session.h"

namespace kestrin {

QString ToQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString DisplayText(std::string_view text) {
  QString shown = ToQString(text);
  shown.replace(ToQString(TextLineBreak), QStringLiteral("\n"));
  return shown;
}

namespace {

// A longer text is not measured as a label, which would take long: at the
// box's width it is taller than a screen but for the tallest, and scrolls.
constexpr qsizetype MeasuredCharacters = 20000;

}  // namespace

void LetMessageTextScroll(QMessageBox& box) {
  auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  const QScreen* screen = box.screen() != nullptr ? box.screen() : QGuiApplication::primaryScreen();
  if (label == nullptr || grid == nullptr || screen == nullptr) return;
  const int index = grid->indexOf(label);
  if (index < 0) return;

  // The height left for the text: the screen, less the title bar and the
  // rest of the box (its icon, buttons and margins).
  const QRect available = screen->availableGeometry();
  label->hide();
  const int rest = grid->totalMinimumSize().height() + box.style()->pixelMetric(QStyle::PM_TitleBarHeight);
  const int textHeight = std::max(available.height() - rest, label->fontMetrics().lineSpacing());
  // Qt's box wraps its label from this width of the whole box on; the text
  // view keeps the box that wide, beside the icon.
  const int boxWidth = std::min(available.width() / 2, 500);
  const QMargins margins = grid->contentsMargins();
  const auto* icon = box.findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label"));
  const int textWidth = std::max(boxWidth - margins.left() - margins.right() - grid->horizontalSpacing() -
                                     (icon != nullptr ? icon->sizeHint().width() : 0),
                                 label->fontMetrics().averageCharWidth() * 20);

  const QString text = label->text();
  // The box turns on the label's word wrap only as it is shown, and then
  // lays it out a little narrower than the text view would be; measured so,
  // with a margin, a text that fits stays in Qt's own label.
  const bool wrapped = label->wordWrap();
  label->setWordWrap(true);
  const bool fits =
      text.size() <= MeasuredCharacters && label->heightForWidth(textWidth * 9 / 10) <= textHeight;
  label->setWordWrap(wrapped);
  if (fits) {
    label->show();
    return;
  }

  auto* view = new QPlainTextEdit(&box);
  view->setObjectName(QStringLiteral("MessageText"));
  view->setReadOnly(true);
  view->setFrameShape(QFrame::NoFrame);
  view->setFont(label->font());
  QPalette palette = view->palette();
  palette.setColor(QPalette::Base, box.palette().color(QPalette::Window));
  palette.setColor(QPalette::Text, box.palette().color(QPalette::WindowText));
  view->setPalette(palette);
  view->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Return and Escape stay with the box's button.
  view->setFocusPolicy(Qt::ClickFocus);
  view->setPlainText(text);
  view->setFixedSize(textWidth, textHeight);

  int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
  grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
  grid->addWidget(view, row, column, rowSpan, columnSpan);
}

}  // namespace kestrin
