#include "ui/program_files.h"

#include <QAbstractItemView>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QSaveFile>

#include <cerrno>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "program_text/text_file.h"

namespace kestrin {

namespace {

// Far more than any program for a 1024-word machine; it keeps a wrong pick
// (a disk image, a video) from taking all memory on its way into the editor.
constexpr qint64 MaxProgramFileSize = 64 * 1024 * 1024;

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
  if (path.contains(QStringLiteral(".txt"), Qt::CaseSensitive)) return path;
  return path + QStringLiteral(".txt");
}

QString SaveProgramFile(const QString& path, const QStringList& lines) {
  QByteArray bytes;
  for (const QString& line : lines) {
    bytes += line.toUtf8();
    bytes += "\r\n";
  }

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
  // Only regular files: a folder cannot be read as text, and a device or a
  // pipe may never end, or even block the opening itself.
  const QFileInfo info(path);
  if (info.exists() && !info.isFile()) {
    error = OpenFailure(path, info.isDir() ? QStringLiteral("It is a folder, not a file")
                                           : QStringLiteral("It is not a regular file"));
    return false;
  }
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    error = OpenFailure(path, file.errorString());
    return false;
  }
  if (file.size() > MaxProgramFileSize) {
    error = OpenFailure(path, QStringLiteral("The file is too large for a program text (%1 bytes, at most %2)")
                                  .arg(file.size())
                                  .arg(MaxProgramFileSize));
    return false;
  }
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) {
    error = OpenFailure(path, file.errorString());
    return false;
  }

  const std::vector<std::string> decoded =
      ReadProgramLines(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  QStringList result;
  result.reserve(static_cast<qsizetype>(decoded.size()));
  for (const std::string& line : decoded) result.append(QString::fromStdString(line));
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
  if (dialog.exec() != QDialog::Accepted) return {};
  return dialog.selectedFiles().value(0);
}

}  // namespace kestrin
