// Placeholder until the colour schemes are written.
#include "ui/colour_schemes.h"

namespace kestrin {
const TColourScheme ClassicScheme{};
const TColourScheme SimpleScheme{};
const TColourScheme HardcoreScheme{};
void ApplyScheme(const TColourScheme&, QPlainTextEdit&, QTableView&, QTableView&, QLabel&) {}
}  // namespace kestrin
