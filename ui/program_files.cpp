// Placeholder until the program files are written.
#include "ui/program_files.h"

namespace kestrin {
QString WithTxtExtension(const QString& path) { return path; }
QString SaveProgramFile(const QString&, const QStringList&) { return QStringLiteral("not yet"); }
bool OpenProgramFile(const QString&, QStringList&, QString& error) {
  error = QStringLiteral("not yet");
  return false;
}
void SetUpFileDialog(QFileDialog&, const QString&, bool) {}
}  // namespace kestrin
