#include "ui/apply_scheme.h"

#include <QLabel>
#include <QPalette>
#include <QTableView>

#include "ui/program_editor.h"

namespace kestrin {

namespace {

QString Css(const TRgb& colour) { return ToQColor(colour).name(QColor::HexRgb); }

// Palettes do not reach the header sections: most styles paint them with
// gradients of their own. A style sheet paints them flat in exactly the
// heading colour, the corner cell over the row headings included.
QString GridStyleSheet(const TColourScheme& scheme) {
  return QStringLiteral(
             "QTableView { background-color: %1; color: %3; gridline-color: %4; }"
             "QHeaderView { background-color: %2; }"
             "QHeaderView::section, QTableCornerButton::section {"
             " background-color: %2; color: %3; border: none;"
             " border-right: 1px solid %4; border-bottom: 1px solid %4; }")
      .arg(Css(scheme.CellBackground), Css(scheme.HeadingBackground), Css(scheme.CellText),
           Css(GridLines));
}

void SetGridColours(QTableView& grid, const TColourScheme& scheme) {
  grid.setStyleSheet(GridStyleSheet(scheme));
}

}  // namespace

void ApplyScheme(const TColourScheme& scheme, TProgramEditor& editor, QTableView& registers,
                 QTableView& memory, QLabel& label) {
  QPalette editorPalette = editor.palette();
  editorPalette.setColor(QPalette::Base, ToQColor(scheme.EditorBackground));
  editorPalette.setColor(QPalette::Text, ToQColor(scheme.EditorText));
  editor.setPalette(editorPalette);
  editor.SetColours(ToQColor(scheme.HeadingBackground), ToQColor(scheme.CellText),
                    ToQColor(NextLinePaper(scheme)), ToQColor(scheme.Fault));

  SetGridColours(registers, scheme);
  SetGridColours(memory, scheme);

  // Only the text: the label shows its group box's background in every scheme.
  QPalette labelPalette = label.palette();
  labelPalette.setColor(QPalette::WindowText, ToQColor(scheme.LabelText));
  label.setPalette(labelPalette);
}

}  // namespace kestrin
