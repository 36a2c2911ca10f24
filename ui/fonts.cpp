/*
 * Builds each font from a list of families that Qt tries in order, with a style hint to steer the
 * substitute when none is installed. Sizes are in pixels, so the text keeps its proportion to
 * widgets placed by pixel.
 */
#include "ui/fonts.h"

#include <QStringList>

namespace kestrin {

QFont CourierFont(int pixelSize, bool bold) {
  QFont font;
  font.setFamilies({QStringLiteral("Courier New"), QStringLiteral("Liberation Mono")});
  font.setStyleHint(QFont::TypeWriter);
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  return font;
}

QFont NarrowFont(int pixelSize) {
  QFont font;
  font.setFamilies({QStringLiteral("Liberation Sans Narrow"), QStringLiteral("Arial Narrow")});
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(pixelSize);
  return font;
}

QFont WindowFont() {
  QFont font;
  font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans")});
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(11);
  return font;
}

}  // namespace kestrin
