// Program text files of the window: the ".txt" rule, safe saving, reading
// with the shared decoding, and the set-up of the open and save dialogs.
#pragma once

#include <QString>
#include <QStringList>

class QFileDialog;

namespace kestrin {

// Appends ".txt" unless the path holds ".txt" anywhere (case-sensitive,
// folder names included).
QString WithTxtExtension(const QString& path);

// Writes the file that Open reads back as the lines (ProgramFileText). The
// old file is replaced only once the new text is completely written; a text
// that is no program text (beyond its limits) is not written. Returns an
// empty string on success, otherwise a message that names the file and the
// cause.
QString SaveProgramFile(const QString& path, const QStringList& lines);

// Reads a program file into lines. Returns false, and a message that names
// the file and the cause, when it cannot be read.
bool OpenProgramFile(const QString& path, QStringList& lines, QString& error);

// Title, the filter "Text File (*.txt)", Qt's own dialog, and the starting
// folder: "Samples" in the working directory, or the installed samples when
// that folder does not exist.
void SetUpFileDialog(QFileDialog& dialog, const QString& title, bool save);

// Runs the dialog and gives the file the user named in it, or an empty
// string when the dialog was cancelled. Nothing picked in an earlier use
// counts.
QString ChooseFile(QFileDialog& dialog);

}  // namespace kestrin
