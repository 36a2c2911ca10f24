#include "ui/colour_schemes.h"

#include <QLabel>
#include <QPalette>
#include <QTableView>

#include "ui/program_editor.h"

namespace kestrin {

const TColourScheme ClassicScheme{
    .EditorBackground = QColor(0, 0, 128),     // navy
    .EditorText = QColor(255, 255, 0),         // yellow
    .CellBackground = QColor(0, 0, 128),       // navy
    .HeadingBackground = QColor(0, 0, 170),
    .CellText = QColor(255, 255, 0),           // yellow
    .LabelText = QColor(0, 0, 128),            // navy
};

const TColourScheme SimpleScheme{
    .EditorBackground = QColor(255, 255, 255),  // white
    .EditorText = QColor(0, 0, 0),              // black
    .CellBackground = QColor(255, 255, 255),    // white
    .HeadingBackground = QColor(192, 192, 192), // silver
    .CellText = QColor(0, 0, 0),                // black
    .LabelText = QColor(0, 0, 0),               // black
};

const TColourScheme HardcoreScheme{
    .EditorBackground = QColor(0, 0, 0),      // black
    .EditorText = QColor(0, 255, 0),          // lime
    .CellBackground = QColor(0, 0, 0),        // black
    .HeadingBackground = QColor(0, 68, 0),    // dark green
    .CellText = QColor(0, 255, 0),            // lime
    .LabelText = QColor(0, 68, 0),            // dark green
};

namespace {

// The lines between cells keep one colour in every scheme, visible on each
// background and heading colour.
const QColor GridLines(128, 128, 128);

QString Css(const QColor& colour) { return colour.name(QColor::HexRgb); }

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

// A third of the way from the background to the text: a bar that stands out
// in every scheme and keeps the text on it readable.
QColor NextLinePaper(const TColourScheme& scheme) {
  const auto mix = [](int background, int text) { return background + (text - background) * 35 / 100; };
  const QColor& b = scheme.EditorBackground;
  const QColor& t = scheme.EditorText;
  return QColor(mix(b.red(), t.red()), mix(b.green(), t.green()), mix(b.blue(), t.blue()));
}

}  // namespace

void ApplyScheme(const TColourScheme& scheme, TProgramEditor& editor, QTableView& registers,
                 QTableView& memory, QLabel& label) {
  QPalette editorPalette = editor.palette();
  editorPalette.setColor(QPalette::Base, scheme.EditorBackground);
  editorPalette.setColor(QPalette::Text, scheme.EditorText);
  editor.setPalette(editorPalette);
  editor.SetColours(scheme.HeadingBackground, scheme.CellText, NextLinePaper(scheme));

  SetGridColours(registers, scheme);
  SetGridColours(memory, scheme);

  // Only the text: the label shows its group box's background in every scheme.
  QPalette labelPalette = label.palette();
  labelPalette.setColor(QPalette::WindowText, scheme.LabelText);
  label.setPalette(labelPalette);
}

}  // namespace kestrin
