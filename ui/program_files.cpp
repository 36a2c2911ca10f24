#include "ui/program_files.h"

#include <QAbstractItemView>
#include <QByteArray>
#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QSaveFile>
#include <QStringDecoder>

#include <cerrno>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "program_text/text_file.h"

namespace kestrin {

namespace {

QString FullPath(const QString& path) {
  return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

QString SaveFailure(const QString& path, const QString& reason) {
  return QStringLiteral("Cannot save %1: %2").arg(FullPath(path), reason);
}

// QSaveFile reports a failed write or flush as "Unknown error"; the system's
// own reason is in errno right after the failing call.
QString SystemReason(int code, const QFileDevice& file) {
  if (code == 0) return file.errorString();
  return QString::fromStdString(std::generic_category().message(code));
}

QString OpenFailure(const QString& path, const QString& reason) {
  return QStringLiteral("Cannot open %1: %2").arg(FullPath(path), reason);
}

}  // namespace

QString WithTxtExtension(const QString& path) {
  return QString::fromStdString(kestrin::WithTxtExtension(path.toStdString()));
}

QString SaveProgramFile(const QString& path, const QStringList& lines) {
  std::vector<std::string> text;
  text.reserve(static_cast<std::size_t>(lines.size()));
  for (const QString& line : lines) text.push_back(line.toStdString());
  // A text that Open would refuse is not written: the file stays as it was
  // and the editor keeps the text.
  if (const std::string refused = ProgramTextError(text); !refused.empty())
    return SaveFailure(path, QString::fromStdString(refused));
  const std::string written = ProgramFileText(text);
  const QByteArray bytes(written.data(), static_cast<qsizetype>(written.size()));

  // The new text goes to a temporary file beside the old one, which is
  // renamed over it only after everything has reached the disk, so a failed
  // save leaves the user's file as it was.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return SaveFailure(path, file.errorString());
  errno = 0;
  if (file.write(bytes) != bytes.size()) return SaveFailure(path, SystemReason(errno, file));
  // commit() does not notice that the last buffered write failed: it would
  // report success and rename a truncated file over the old one.
  errno = 0;
  if (!file.flush()) return SaveFailure(path, SystemReason(errno, file));
  if (!file.commit()) return SaveFailure(path, file.errorString());
  return {};
}

bool OpenProgramFile(const QString& path, QStringList& lines, QString& error) {
  const TProgramFile file = ReadProgramFile(QFile::encodeName(path).toStdString());
  if (!file.Error.empty()) {
    error = OpenFailure(path, QString::fromStdString(file.Error));
    return false;
  }
  // One decoding of the whole text, which keeps a U+FEFF at the start of a
  // line (QString::fromUtf8 would drop it as a byte order mark); the file's
  // own byte order mark is gone already.
  std::string text;
  for (const std::string& line : file.Lines) (text += line) += '\n';
  QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
  const QString decoded = decoder(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
  QStringList result = decoded.split(QLatin1Char('\n'));
  result.removeLast();  // after the last line break
  lines = std::move(result);
  return true;
}

void SetUpFileDialog(QFileDialog& dialog, const QString& title, bool save) {
  dialog.setWindowTitle(title);
  dialog.setNameFilter(QStringLiteral("Text File (*.txt)"));
  // Qt's own dialog behaves alike on every desktop and can be driven by tests.
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // A typed name need not exist (Open then reports the failure), and an
  // existing file is replaced without a question.
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, save);
  dialog.setDefaultSuffix(QString());

  const QDir samples(QStringLiteral("Samples"));
  if (samples.exists()) {
    dialog.setDirectory(samples.absolutePath());
    return;
  }
#ifdef KESTRIN_INSTALLED_SAMPLES_DIR
  const QDir installed(QStringLiteral(KESTRIN_INSTALLED_SAMPLES_DIR));
  if (installed.exists()) dialog.setDirectory(installed.absolutePath());
#endif
}

QString ChooseFile(QFileDialog& dialog) {
  // The dialog takes the first file picked in its file view before the name
  // in its name field, and keeps the pick from one use to the next. Qt
  // unpicks it only when a new name arrives while the name field has the
  // keyboard focus, so a name pasted otherwise went to the file of an
  // earlier use. selectFile(QString()) does nothing, so the view is
  // cleared itself.
  if (auto* view = dialog.findChild<QAbstractItemView*>(QStringLiteral("listView")))
    view->selectionModel()->clear();
  const int result = dialog.exec();
  // A typed name may leave the name completer's list standing over the
  // window when the dialog closes; it would take the keys meant for the
  // window.
  for (QCompleter* completer : dialog.findChildren<QCompleter*>())
    if (QAbstractItemView* list = completer->popup(); list != nullptr) list->hide();
  if (result != QDialog::Accepted) return {};
  return dialog.selectedFiles().value(0);
}

}  // namespace kestrin
