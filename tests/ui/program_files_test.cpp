// Program files: the ".txt" rule, the bytes a save writes, a save that fails
// half-way, reading files back, and the set-up of the two file dialogs.
#include "ui/program_files.h"

#include <gtest/gtest.h>

#include <QCompleter>

#include <QDir>
#include <QFileDialog>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest/QTest>

#include <csignal>
#include <functional>
#include <ostream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "program_text/text_file.h"
#include "tests/ui/ui_test_support.h"

namespace kestrin {
namespace {

using test::ReadBytes;
using test::WriteBytes;

// A chosen path and the path the save should use. Both are plain text; no such file has to exist.
struct TExtensionCase {
  const char* Chosen;
  const char* Saved;
};
void PrintTo(const TExtensionCase& names, std::ostream* out) { *out << names.Chosen; }

class WithTxtExtensionTest : public ::testing::TestWithParam<TExtensionCase> {};

TEST_P(WithTxtExtensionTest, AppendsTxtOnlyWhenThePathLacksIt) {
  EXPECT_EQ(WithTxtExtension(QString::fromUtf8(GetParam().Chosen)),
            QString::fromUtf8(GetParam().Saved));
}

INSTANTIATE_TEST_SUITE_P(
    Names, WithTxtExtensionTest,
    ::testing::Values(TExtensionCase{"/home/u/prog", "/home/u/prog.txt"},
                      TExtensionCase{"/home/u/prog.txt", "/home/u/prog.txt"},
                      // the search is case-sensitive
                      TExtensionCase{"/home/u/PROG.TXT", "/home/u/PROG.TXT.txt"},
                      TExtensionCase{"/home/u/notes.txt.bak", "/home/u/notes.txt.bak"},
                      // folder names count too
                      TExtensionCase{"/home/u/old.txt/prog", "/home/u/old.txt/prog"},
                      TExtensionCase{"/home/u/prog.tx", "/home/u/prog.tx.txt"}));

// Works in a temporary folder, which is also the working directory.
class ProgramFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::App();
    // The working directory belongs to the whole process, so it is remembered here and put back in
    // TearDown for the tests that follow.
    Previous = QDir::currentPath();
    QDir::setCurrent(Dir.path());
  }
  // Runs before the members are destroyed, so the process has left the folder by the time Dir
  // removes it.
  void TearDown() override { QDir::setCurrent(Previous); }
  QString PathOf(const QString& name) const { return Dir.filePath(name); }
  QTemporaryDir Dir;
  QString Previous;
};

struct TSaveCase {
  const char* Name;
  QStringList Lines;
  // The exact content expected on disk, line ends included.
  QByteArray Bytes;
};
void PrintTo(const TSaveCase& text, std::ostream* out) { *out << text.Name; }

class SaveBytesTest : public ProgramFileTest, public ::testing::WithParamInterface<TSaveCase> {};

TEST_P(SaveBytesTest, EndsEveryLineWithCrLfAndReadsBackAsTheSameLines) {
  const QString path = PathOf(QStringLiteral("prog.txt"));
  // SaveProgramFile returns an empty string on success and the message otherwise, so a failure
  // prints its reason here.
  ASSERT_EQ(SaveProgramFile(path, GetParam().Lines), QString());
  EXPECT_EQ(ReadBytes(path), GetParam().Bytes);

  // Starts with a line that is not in the file, to show that opening replaces the list and does
  // not add to it.
  QStringList opened{QStringLiteral("stale")};
  QString error;
  ASSERT_TRUE(OpenProgramFile(path, opened, error)) << error.toStdString();
  EXPECT_EQ(opened, GetParam().Lines);
}

// Each line is ended, the last one too: KeptAsTyped has four lines and four CR LF pairs, the final
// pair standing for its empty last line. No lines at all give a file of zero bytes. Text is
// written as UTF-8 without a byte order mark.
INSTANTIATE_TEST_SUITE_P(
    Texts, SaveBytesTest,
    ::testing::Values(
        TSaveCase{"TwoLines", {"LOAD M($001)", "HALT"}, "LOAD M($001)\r\nHALT\r\n"},
        TSaveCase{"Empty", {}, ""},
        // blanks, case and empty lines are written as they stand
        TSaveCase{"KeptAsTyped", {"  load m($001) ", "", "; end", ""},
                  "  load m($001) \r\n\r\n; end\r\n\r\n"},
        TSaveCase{"NonAscii", {QString::fromUtf8("; сумма ÄÖ")},
                  QByteArray("; \xD1\x81\xD1\x83\xD0\xBC\xD0\xBC\xD0\xB0 \xC3\x84\xC3\x96\r\n")}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(ProgramFileTest, SaveReplacesAnExistingFileWhole) {
  const QString path = PathOf(QStringLiteral("prog.txt"));
  // Longer than the six bytes saved over it, so any remainder of the old content would show.
  WriteBytes(path, QByteArray(1000, 'x'));
  ASSERT_EQ(SaveProgramFile(path, {QStringLiteral("HALT")}), QString());
  EXPECT_EQ(ReadBytes(path), QByteArray("HALT\r\n"));
  // nothing of the temporary file is left behind
  EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"prog.txt"});
}

TEST_F(ProgramFileTest, SaveIntoAMissingFolderNamesTheFileAndCreatesNothing) {
  // The folder "gone" is never made; saving must report that and not create it.
  const QString path = PathOf(QStringLiteral("gone/prog.txt"));
  const QString message = SaveProgramFile(path, {QStringLiteral("HALT")});
  EXPECT_TRUE(message.startsWith(QStringLiteral("Cannot save ") + path + QStringLiteral(": ")))
      << message.toStdString();
  EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(ProgramFileTest, SaveOverAFolderFailsAndLeavesItAlone) {
  // The name is that of a folder, although it ends like a program file.
  const QString path = PathOf(QStringLiteral("folder.txt"));
  ASSERT_TRUE(QDir(Dir.path()).mkdir(QStringLiteral("folder.txt")));
  EXPECT_NE(SaveProgramFile(path, {QStringLiteral("HALT")}), QString());
  EXPECT_TRUE(QFileInfo(path).isDir());
}

// Lowers the limit on the size of files this process may write, as a full
// disk would stop a write, and turns the signal that would end the process
// into a failing write.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &Old);
    // The signal is ignored before the limit comes down. Its default action ends the process,
    // whereas once ignored it leaves write() to fail with an error the save can report.
    OldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lowered = Old;
    // Only the soft limit is lowered. The hard limit stays, so the destructor may raise the soft
    // one again without privileges.
    lowered.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lowered);
  }
  // Undoes the two changes in reverse order, so no moment is left with the low limit and the
  // default handler together.
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &Old);
    std::signal(SIGXFSZ, OldHandler);
  }
  // The limit and the handler are global to the process; a copy would restore them a second time,
  // perhaps while the other object still needs them.
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit Old{};
  void (*OldHandler)(int) = SIG_DFL;
};

class FullDiskTest : public ProgramFileTest, public ::testing::WithParamInterface<int> {};

// Small texts stay in the file's buffer until it is flushed; large ones are
// written at once. Either failure must keep the old file.
TEST_P(FullDiskTest, FailedSaveKeepsTheOldFileAndNamesTheCause) {
  const QString path = PathOf(QStringLiteral("prog.txt"));
  const QByteArray old = "LOAD M($001)\r\nHALT\r\n";
  WriteBytes(path, old);
  // The command part has 14 characters, the filler 84 and CR LF 2, which makes 100. The two sizes
  // give 40 and 4000 lines, well within the limits for a program text, so the "too large" checked
  // below cannot come from the refusal of an oversized program.
  const QStringList lines(GetParam() / 100, QStringLiteral("ADD M($00A) ; ") + QString(84, QLatin1Char('x')));  // 100 bytes a line

  QString message;
  {
    // 1024 bytes is less than even the smaller text. The limit holds for every file the process
    // writes, so the block ends before anything is checked.
    FileSizeLimit limit(1024);
    message = SaveProgramFile(path, lines);
  }
  EXPECT_TRUE(message.startsWith(QStringLiteral("Cannot save ") + path + QStringLiteral(": ")))
      << message.toStdString();
  // These are the system's words for a write beyond the limit, so the message has to carry the
  // cause on and not just say that the save failed.
  EXPECT_TRUE(message.contains(QStringLiteral("too large"), Qt::CaseInsensitive)) << message.toStdString();
  EXPECT_EQ(ReadBytes(path), old);
  // The unfinished temporary file has to be gone as well; Hidden is included so that one with a
  // leading dot would be seen.
  EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"prog.txt"});
}

INSTANTIATE_TEST_SUITE_P(TextSizes, FullDiskTest, ::testing::Values(4000, 400000));

TEST_F(ProgramFileTest, OpenReadsLfCrLfAndCrLineEnds) {
  const QString path = PathOf(QStringLiteral("mixed.txt"));
  // Holds LF, CR LF and a lone CR, then a last line without any end. CR LF must count as one end,
  // or an empty line would appear after ADD, and HALT must not be lost.
  WriteBytes(path, "LOAD M($001)\nADD M($002)\r\nSTOR M($003)\rHALT");
  QStringList lines;
  QString error;
  ASSERT_TRUE(OpenProgramFile(path, lines, error));
  EXPECT_EQ(lines, (QStringList{"LOAD M($001)", "ADD M($002)", "STOR M($003)", "HALT"}));
}

// A file reads as the same lines everywhere: a line separator is a
// character of its line, and only the file's own byte order mark is dropped.
TEST_F(ProgramFileTest, OpenKeepsLineSeparatorsAndByteOrderMarksInsideLines) {
  const QString path = PathOf(QStringLiteral("marks.txt"));
  // The literal is split before the b because a hex escape takes in all hex digits that follow,
  // and b is one.
  const QByteArray bytes = "; a\xE2\x80\xA8" "b\r\n\xEF\xBB\xBF; c\r\nHALT\r\n";
  WriteBytes(path, "\xEF\xBB\xBF" + bytes);
  QStringList lines;
  QString error;
  ASSERT_TRUE(OpenProgramFile(path, lines, error)) << error.toStdString();
  EXPECT_EQ(lines, (QStringList{QString::fromUtf8("; a\u2028b"), QChar(0xFEFF) + QStringLiteral("; c"), "HALT"}));
  ASSERT_EQ(SaveProgramFile(path, lines), QString());
  // The bytes match without the leading mark: it was dropped on opening and a save adds none for
  // this text.
  EXPECT_EQ(ReadBytes(path), bytes);
}

// Whatever the editor holds within the limits, Save writes a file that Open
// reads back as exactly those lines: a text that begins with U+FEFF, the
// longest line, the most characters in four bytes each.
TEST_F(ProgramFileTest, EveryTextWithinTheLimitsOpensAgainAsItWasSaved) {
  // One character to the limits, but two QChars in memory and four bytes in UTF-8, so a count of
  // either kind would refuse a text that is allowed.
  const QString wide = QString::fromUcs4(U"\U0001F600");
  const QString longest(MaxProgramLineLength, QLatin1Char('x'));
  // The mark takes one of the 4000 places, so the first line has 3999 wide characters after it and
  // is exactly full.
  QStringList full{QChar(0xFEFF) + QString(wide).repeated(MaxProgramLineLength - 1)};
  // A line costs its characters plus one for its end, here 4001. The loop stops at 262 lines, as
  // 262 * 4001 = 1048262 still fits into 1048576 and 263 lines would not.
  while ((full.size() + 1) * (MaxProgramLineLength + 1) <= MaxProgramCharacters)
    full << wide.repeated(MaxProgramLineLength);
  // Uses up the rest: 1048576 - 1048262 - 1 leaves 313 characters, and with its own line end the
  // text meets the limit exactly.
  full << wide.repeated(MaxProgramCharacters - full.size() * (MaxProgramLineLength + 1) - 1);
  // A text that begins with U+FEFF is the delicate one: opening drops a mark at the start of a
  // file, so the save has to write such a text in a way that leaves its own mark standing.
  const std::pair<const char*, QStringList> texts[] = {
      {"byte order mark", {QChar(0xFEFF) + QStringLiteral("HALT"), QStringLiteral("HALT")}},
      {"two of them", {QString(2, QChar(0xFEFF)) + QStringLiteral("; x")}},
      {"1001 characters", {QStringLiteral("; ") + QString(999, QLatin1Char('x'))}},
      {"longest line", {longest}},
      {"most lines", QStringList(MaxProgramLines, QString())},
      {"most characters", full},
  };
  const QString path = PathOf(QStringLiteral("round.txt"));
  for (const auto& [name, lines] : texts) {
    ASSERT_EQ(SaveProgramFile(path, lines), QString()) << name;
    QStringList opened;
    QString error;
    EXPECT_TRUE(OpenProgramFile(path, opened, error)) << name << ": " << error.toStdString();
    // Compared inside EXPECT_TRUE, since EXPECT_EQ would print up to a million characters on a
    // failure.
    EXPECT_TRUE(opened == lines) << name;
  }
}

// A text Open would refuse is not written, and the file keeps what it held.
TEST_F(ProgramFileTest, SaveRefusesATextOpenWouldRefuseAndWritesNothing) {
  const QString path = PathOf(QStringLiteral("prog.txt"));
  WriteBytes(path, "HALT\r\n");
  const QString line(MaxProgramLineLength, QLatin1Char('x'));
  const std::pair<QStringList, const char*> texts[] = {
      {{QStringLiteral("HALT"), line + QLatin1Char('x')},
       "Line 2 is too long for a program text (4001 characters, at most 4000)"},
      {QStringList(MaxProgramLines + 1, QString()),
       "It has too many lines for a program text (20001 lines, at most 20000)"},
      {QStringList(MaxProgramCharacters / (MaxProgramLineLength + 1) + 1, line),
       "It is too large for a program text (1052263 characters, at most 1048576 characters)"},
  };
  for (const auto& [lines, reason] : texts) {
    EXPECT_EQ(SaveProgramFile(path, lines),
              QStringLiteral("Cannot save ") + path + QStringLiteral(": ") + QLatin1String(reason));
    // The refusal has to come before the file is touched, so the old content stands and no
    // temporary file lies beside it.
    EXPECT_EQ(ReadBytes(path), QByteArray("HALT\r\n"));
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"prog.txt"});
  }
}

TEST_F(ProgramFileTest, OpenReadsTextThatIsNotUtf8AsLatin1) {
  const QString path = PathOf(QStringLiteral("latin1.txt"));
  // F6 followed by a plain letter is no valid UTF-8, so the text is taken as Latin-1, where F6 is
  // ö.
  WriteBytes(path, "; K\xF6ln\r\nHALT\r\n");
  QStringList lines;
  QString error;
  ASSERT_TRUE(OpenProgramFile(path, lines, error));
  EXPECT_EQ(lines, (QStringList{QString::fromUtf8("; Köln"), "HALT"}));
}

TEST_F(ProgramFileTest, OpenOfAMissingFileNamesItsFullPathAndTheReason) {
  QStringList lines{QStringLiteral("kept")};
  QString error;
  // A bare name is resolved against the working directory, which SetUp has set to the temporary
  // folder; the message has to give the full path all the same.
  EXPECT_FALSE(OpenProgramFile(QStringLiteral("missing.txt"), lines, error));
  EXPECT_EQ(error, QStringLiteral("Cannot open ") + PathOf(QStringLiteral("missing.txt")) +
                       QStringLiteral(": No such file or directory"));
  // A failed open leaves the caller's list as it was, so the editor's text is not at stake.
  EXPECT_EQ(lines, QStringList{"kept"});
}

// Nothing a program could be read from: each is refused with its reason
// rather than read for ever or into all memory.
TEST_F(ProgramFileTest, OpenRefusesFoldersDevicesPipesAndHugeFiles) {
  const QString pipe = PathOf(QStringLiteral("pipe.txt"));
  // No one ever writes to this pipe, so simply opening it for reading would block the test.
  ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
  const QString huge = PathOf(QStringLiteral("huge.txt"));
  {
    QFile file(huge);
    // 64 MiB and one byte is the 67108865 of the message. The file is extended without writing
    // data, so it takes next to no room on disk.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(64 * 1024 * 1024 + 1));  // sparse
  }
  const QString longLine = PathOf(QStringLiteral("long.txt"));
  WriteBytes(longLine, "HALT\r\n" + QByteArray(4001, 'A') + "\r\n");
  const QString separator = PathOf(QStringLiteral("separator.txt"));
  // Split before the b again, which the hex escape would otherwise swallow. The bytes are U+2029,
  // at which Qt's text document starts a new block.
  WriteBytes(separator, "HALT\r\n; a\xE2\x80\xA9" "b\r\n");
  const QString frame = PathOf(QStringLiteral("frame.txt"));
  // U+FDD0 is the character Qt's text document uses inside itself to mark the beginning of a
  // frame, so it cannot be kept as text.
  WriteBytes(frame, "; a\xEF\xB7\x90" "b\r\n");
  const struct {
    QString Path;
    const char* Reason;
  } cases[] = {
      {Dir.path(), "It is a folder, not a file"},
      {QStringLiteral("/dev/zero"), "It is not a regular file"},
      {pipe, "It is not a regular file"},
      {huge, "It is too large for a program text (67108865 bytes, at most 1048576 characters)"},
      {longLine, "Line 2 is too long for a program text (4001 characters, at most 4000)"},
      // the editor would end the line there, and Save would write two
      {separator, "Line 2 holds a paragraph separator (U+2029), which the editor cannot keep "
                  "inside a line"},
      {frame, "Line 1 holds the character U+FDD0, which the editor cannot keep inside a line"},
  };
  for (const auto& refused : cases) {
    QStringList lines{QStringLiteral("kept")};
    QString error;
    EXPECT_FALSE(OpenProgramFile(refused.Path, lines, error)) << refused.Path.toStdString();
    EXPECT_EQ(error, QStringLiteral("Cannot open ") + refused.Path + QStringLiteral(": ") +
                         QLatin1String(refused.Reason));
    // Each refusal leaves the list untouched, also where a faulty line comes after a good one, as
    // in long.txt.
    EXPECT_EQ(lines, QStringList{"kept"});
  }
}

using FileDialogTest = ProgramFileTest;

TEST_F(FileDialogTest, OpenAndSaveDialogsTakeTheirSettings) {
  QFileDialog open, save;
  SetUpFileDialog(open, QStringLiteral("Open IAS-program"), false);
  SetUpFileDialog(save, QStringLiteral("Save IAS-program"), true);

  EXPECT_EQ(open.windowTitle(), QStringLiteral("Open IAS-program"));
  EXPECT_EQ(save.windowTitle(), QStringLiteral("Save IAS-program"));
  for (QFileDialog* dialog : {&open, &save}) {
    EXPECT_EQ(dialog->nameFilters(), QStringList{"Text File (*.txt)"});
    // The window tests reach into the dialog by the object names of Qt's own widgets, which a
    // native dialog does not have.
    EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
    // AnyFile also for opening: the dialog accepts the name of a missing file, and OpenProgramFile
    // then gives the reason.
    EXPECT_EQ(dialog->fileMode(), QFileDialog::AnyFile);
    // A default suffix would let the dialog change names by a rule of its own, in competition with
    // WithTxtExtension.
    EXPECT_EQ(dialog->defaultSuffix(), QString());
  }
  EXPECT_EQ(open.acceptMode(), QFileDialog::AcceptOpen);
  EXPECT_EQ(save.acceptMode(), QFileDialog::AcceptSave);
  EXPECT_TRUE(save.testOption(QFileDialog::DontConfirmOverwrite));
}

TEST_F(FileDialogTest, StartsInTheSamplesFolderOfTheWorkingDirectory) {
  // The folder has to be there before SetUpFileDialog runs, and is looked for in the working
  // directory, here the temporary one.
  ASSERT_TRUE(QDir(Dir.path()).mkdir(QStringLiteral("Samples")));
  QFileDialog dialog;
  SetUpFileDialog(dialog, QStringLiteral("Open IAS-program"), false);
  EXPECT_EQ(dialog.directory().absolutePath(), QDir(PathOf(QStringLiteral("Samples"))).absolutePath());
}

// The file commands of the window, through its real dialogs.
class FileCommandTest : public test::WindowTest {
 protected:
  void SetUp() override {
    // Makes the window that the two lines below use, so it has to come first.
    WindowTest::SetUp();
    LoadProgram(QStringLiteral("LOAD M($002)\nHALT\n$0000000007"));
    // Taken once a program is loaded. Against a cleared machine, a file command that wrongly reset
    // the view would go unnoticed.
    LoadedView = ViewTexts();
  }
  QString PathOf(const QString& name) const { return Dir.filePath(name); }

  QTemporaryDir Dir;
  QStringList LoadedView;
};

// A name as typed into the dialog and the file that has to appear, both relative to the temporary
// folder.
struct TSaveAsCase {
  const char* Name;
  const char* Typed;
  const char* Written;
};
void PrintTo(const TSaveAsCase& names, std::ostream* out) { *out << names.Typed; }

class SaveAsTest : public FileCommandTest, public ::testing::WithParamInterface<TSaveAsCase> {};

TEST_P(SaveAsTest, WritesTheEditorLinesUnderTheNameTheTxtRuleGives) {
  // Needed by the case that saves to old.txt/prog, whose folder has to exist; the other cases pass
  // it by.
  ASSERT_TRUE(QDir(Dir.path()).mkdir(QStringLiteral("old.txt")));
  Editor().setPlainText(QStringLiteral("LOAD M($001)\nHALT"));

  // The record returned is about the message box the save might bring; Shown stays false when
  // there was none.
  const auto box = SaveAs(PathOf(QString::fromUtf8(GetParam().Typed)));

  EXPECT_FALSE(box->Shown) << box->Text.toStdString();
  EXPECT_EQ(test::ReadBytes(PathOf(QString::fromUtf8(GetParam().Written))).toStdString(),
            "LOAD M($001)\r\nHALT\r\n");
  // Saving reads the editor, which no longer holds the loaded program, and must not load or redraw
  // anything.
  EXPECT_EQ(ViewTexts(), LoadedView);
}

INSTANTIATE_TEST_SUITE_P(
    Names, SaveAsTest,
    ::testing::Values(TSaveAsCase{"Plain", "prog", "prog.txt"},
                      TSaveAsCase{"Txt", "prog.txt", "prog.txt"},
                      TSaveAsCase{"UpperCase", "PROG.TXT", "PROG.TXT.txt"},
                      TSaveAsCase{"TxtInside", "notes.txt.bak", "notes.txt.bak"},
                      TSaveAsCase{"TxtFolder", "old.txt/prog", "old.txt/prog"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(FileCommandTest, SavingAnEmptyEditorWritesAnEmptyFileOverTheOldOne) {
  const QString path = PathOf(QStringLiteral("prog.txt"));
  test::WriteBytes(path, "HALT\r\n");
  Action("NewButton").trigger();

  const auto box = SaveAs(path);

  EXPECT_FALSE(box->Shown);  // no question before replacing
  // An empty text still leaves a file, of zero bytes; it does not remove the old one.
  EXPECT_TRUE(QFileInfo::exists(path));
  EXPECT_EQ(test::ReadBytes(path).toStdString(), "");
}

TEST_F(FileCommandTest, AFileSavedByKestrinOpensAsTheTextThatWasSaved) {
  const QString path = PathOf(QStringLiteral("round.txt"));
  Editor().clear();
  Editor().setFocus();
  // The final line feed leaves an empty last block, which is not a line, so three lines are
  // expected. Blanks at both ends of a line stay.
  test::Type(Editor(), QString::fromUtf8("  load m($001)\n\n; Köln \n"));
  const QStringList typed = EditorLines(Editor());
  ASSERT_EQ(typed, (QStringList{"  load m($001)", "", QString::fromUtf8("; Köln ")}));

  SaveAs(path);
  const QByteArray saved = test::ReadBytes(path);
  // Empties the editor, so the lines compared below can only have come from the file.
  Action("NewButton").trigger();
  Open(path);
  EXPECT_EQ(EditorLines(Editor()), typed);

  // and saving what was opened writes the very same bytes again
  QFile::remove(path);
  SaveAs(path);
  EXPECT_EQ(test::ReadBytes(path).toStdString(), saved.toStdString());
}

// Through the window's commands: what the editor holds, Save writes and Open
// brings back, so Check says the same of it before and after.
TEST_F(FileCommandTest, SaveAndOpenBringBackEveryTextTheEditorHolds) {
  // a file of 1 MiB with LF line ends: Save writes CR LF, more bytes
  QByteArray megabyte;
  while (megabyte.size() + 60 <= 1024 * 1024) megabyte += "; " + QByteArray(57, 'x') + "\n";
  megabyte += QByteArray(1024 * 1024 - megabyte.size() - 1, ';') + "\n";
  const QString lf = PathOf(QStringLiteral("lf.txt"));
  test::WriteBytes(lf, megabyte);
  const struct {
    const char* Name;
    std::function<void()> Fill;
    // The beginning of the message Check shows. The mark in front of HALT makes that line faulty,
    // so a mark lost on the way would turn the verdict after opening into "correct".
    const char* Verdict;
  } texts[] = {
      {"begins with U+FEFF", [&] { Editor().setPlainText(QChar(0xFEFF) + QStringLiteral("HALT")); },
       "The text of program is incorrect - 1 error(s)"},
      {"a typed line of 1001 characters",
       [&] {
         Editor().clear();
         Editor().setFocus();
         test::Type(Editor(), QStringLiteral("; ") + QString(999, QLatin1Char('x')));
       },
       "The text of program is correct"},
      {"an opened 1 MiB file with LF line ends",
       [&] {
         const auto box = Open(lf);
         EXPECT_FALSE(box->Shown) << box->Text.toStdString();
         ++test::AnswerGeneration();
       },
       "The text of program is correct"},
  };
  const QString path = PathOf(QStringLiteral("round.txt"));
  for (const auto& text : texts) {
    SCOPED_TRACE(text.Name);
    text.Fill();
    // Taken from the editor and not from the text put in, because the promise concerns what the
    // editor holds.
    const QStringList held = EditorLines(Editor());
    const std::vector<test::TBox> before = Answering([&] { Action("CheckButton").trigger(); });
    ASSERT_EQ(before.size(), 1u);
    EXPECT_TRUE(before[0].Text.startsWith(QLatin1String(text.Verdict))) << before[0].Text.toStdString();

    const auto saved = SaveAs(path);
    EXPECT_FALSE(saved->Shown) << saved->Text.toStdString();
    // With the editor emptied, an Open that did nothing could not pass as a success.
    Action("NewButton").trigger();
    const auto opened = Open(path);
    EXPECT_FALSE(opened->Shown) << opened->Text.toStdString();
    ++test::AnswerGeneration();  // the boxes that did not come are not waited for

    EXPECT_TRUE(EditorLines(Editor()) == held);
    const std::vector<test::TBox> after = Answering([&] { Action("CheckButton").trigger(); });
    ASSERT_EQ(after.size(), 1u);
    // The whole message is compared this time, so the errors and their line numbers have to agree
    // as well.
    EXPECT_EQ(after[0].Text, before[0].Text);
  }
}

// A text beyond what Open reads is refused at Save with the reason; the
// editor keeps it and no file is written.
TEST_F(FileCommandTest, SaveOfATextOpenWouldRefuseSaysWhyAndKeepsTheText) {
  // The second line has 4001 characters, one more than a line may have.
  const QString text = QStringLiteral("HALT\n") + QString(MaxProgramLineLength + 1, QLatin1Char('x'));
  Editor().setPlainText(text);
  const QString path = PathOf(QStringLiteral("long.txt"));

  const auto box = SaveAs(path);

  ASSERT_TRUE(box->Shown);
  EXPECT_EQ(box->Title, QStringLiteral("Error"));
  // The window ends the message with a full stop; the text SaveProgramFile returns has none.
  EXPECT_EQ(box->Text, QStringLiteral("Cannot save ") + path +
                           QStringLiteral(": Line 2 is too long for a program text "
                                          "(4001 characters, at most 4000)."));
  EXPECT_FALSE(QFileInfo::exists(path));
  EXPECT_EQ(Editor().toPlainText(), text);
}

TEST_F(FileCommandTest, OpenReplacesTheTextAndLeavesMachineAndViewAlone) {
  const QString path = PathOf(QStringLiteral("other.txt"));
  test::WriteBytes(path, "ADD M($001)\r\nRSH\r\n");
  // A copy of the loaded words, to compare once the command has run.
  const TMemory before = Form->Session().Memory();

  const auto box = Open(path);

  EXPECT_FALSE(box->Shown) << box->Text.toStdString();
  // The CR LF after RSH ends that line and must not appear as an empty third one.
  EXPECT_EQ(Editor().toPlainText(), QStringLiteral("ADD M($001)\nRSH"));
  EXPECT_EQ(ViewTexts(), LoadedView);
  EXPECT_EQ(Form->Session().Memory(), before);
  EXPECT_TRUE(Action("LoadButton").isEnabled());  // still editing mode
  EXPECT_FALSE(Editor().isReadOnly());
}

TEST_F(FileCommandTest, OpenOfAMissingFileShowsAnErrorAndKeepsTheText) {
  const QString text = Editor().toPlainText();
  const QString path = PathOf(QStringLiteral("missing.txt"));

  // The dialog lets a name pass that does not exist, so the error comes from reading the file,
  // after the dialog has closed.
  const auto box = Open(path);

  ASSERT_TRUE(box->Shown);
  EXPECT_EQ(box->Title, QStringLiteral("Error"));
  EXPECT_EQ(box->Icon, QMessageBox::Critical);
  EXPECT_TRUE(box->Text.contains(path)) << box->Text.toStdString();
  EXPECT_TRUE(box->Text.contains(QStringLiteral("No such file or directory")));
  EXPECT_EQ(Editor().toPlainText(), text);
}

TEST_F(FileCommandTest, ASaveThatFailsOnAFullDiskKeepsTheOldFile) {
  const QString path = PathOf(QStringLiteral("prog.txt"));
  test::WriteBytes(path, "HALT\r\n");
  // 500 lines of 13 bytes with their ends make 6500, well over the 1024 the limit allows.
  Editor().setPlainText(QStringList(500, QStringLiteral("ADD M($00A)")).join(QLatin1Char('\n')));
  const QString text = Editor().toPlainText();

  // Declared outside the block so that the record can be checked after the limit has been lifted.
  std::shared_ptr<test::TShownBox> box;
  {
    FileSizeLimit limit(1024);
    box = SaveAs(path);
  }

  ASSERT_TRUE(box->Shown);
  EXPECT_EQ(box->Title, QStringLiteral("Error"));
  EXPECT_TRUE(box->Text.contains(path)) << box->Text.toStdString();
  EXPECT_EQ(test::ReadBytes(path).toStdString(), "HALT\r\n");
  // The text is now nowhere but in the editor, so the failed save must not cost the user that as
  // well.
  EXPECT_EQ(Editor().toPlainText(), text);
}

// Save and Open after earlier ones in other folders: the file written or
// opened is the one whose name was given last, however it was given.
class NamedFileTest : public FileCommandTest, public ::testing::WithParamInterface<test::TAcceptBy> {
 protected:
  void SetUp() override {
    FileCommandTest::SetUp();
    ASSERT_TRUE(QDir(Dir.path()).mkdir(QStringLiteral("sub")));
  }
  // Initialised while the object is built. That works because Dir is a member of the base class
  // and exists by then; the folder "sub" itself comes only in SetUp.
  const QString A = PathOf(QStringLiteral("a.txt"));
  const QString B = PathOf(QStringLiteral("sub/b.txt"));
};

TEST_P(NamedFileTest, SaveWritesTheFileNamed) {
  // both files there from the start, as they are once the dialog's view has
  // caught up with the saves
  test::WriteBytes(A, "; old\r\n");
  test::WriteBytes(B, "; old\r\n");
  // Three different texts, so the content of each file tells which save wrote it last.
  Editor().setPlainText(QStringLiteral("; first"));
  SaveAs(A);
  Editor().setPlainText(QStringLiteral("; second"));
  SaveAs(B);
  Editor().setPlainText(QStringLiteral("; third"));

  // The dialog was last in "sub" with b.txt, and now has to take a full path in the folder above,
  // by the button or by the Return key.
  const auto box = SaveAs(A, GetParam());

  EXPECT_FALSE(box->Shown) << box->Text.toStdString();
  EXPECT_EQ(test::ReadBytes(A).toStdString(), "; third\r\n");
  EXPECT_EQ(test::ReadBytes(B).toStdString(), "; second\r\n");
}

TEST_P(NamedFileTest, OpenReadsTheFileNamed) {
  test::WriteBytes(A, "; a\r\n");
  test::WriteBytes(B, "; b\r\n");
  // Alternates, so the dialog changes folder in both directions and is asked again for a file it
  // has opened before.
  for (const QString& path : {A, B, A, B}) {
    SCOPED_TRACE(path.toStdString());
    const auto box = Open(path, GetParam());
    EXPECT_FALSE(box->Shown) << box->Text.toStdString();
    // Each file holds its own base name as a comment, so a.txt has to give "; a".
    EXPECT_EQ(EditorLines(Editor()), QStringList{QStringLiteral("; ") + QFileInfo(path).baseName()});
  }
}

// A folder's name takes the dialog into the folder, and a name typed there
// is a name in that folder.
TEST_P(NamedFileTest, AFolderNameGoesIntoTheFolderAndTheNextNameIsTaken) {
  test::WriteBytes(A, "; a\r\n");
  test::WriteBytes(B, "; b\r\n");
  Open(A);
  SaveAs(A);  // both dialogs took a.txt last
  // In the same absolute form as the folder the dialog reports, since the two are compared as
  // text.
  const QString sub = QDir(PathOf(QStringLiteral("sub"))).absolutePath();
  const auto throughSub = [&](const char* action) {
    SCOPED_TRACE(action);
    // Both answers are arranged before the trigger, which does not return until the dialog has
    // closed. The first name is the folder, the second a bare name to be taken inside it.
    const auto dialog = test::AnswerFileDialog({sub, QStringLiteral("b.txt")}, GetParam());
    const auto box = test::CloseNextMessageBox();
    Action(action).trigger();
    // One entry: the dialog stayed open once, after the folder's name, and stood in that folder by
    // then.
    EXPECT_EQ(dialog->StayedOpenIn, QStringList{sub});
    EXPECT_TRUE(dialog->Accepted);
    EXPECT_FALSE(box->Shown) << box->Text.toStdString();
  };

  throughSub("OpenButton");
  EXPECT_EQ(EditorLines(Editor()), QStringList{"; b"});
  Editor().setPlainText(QStringLiteral("; saved"));
  throughSub("SaveButton");
  EXPECT_EQ(test::ReadBytes(B).toStdString(), "; saved\r\n");
  // a.txt was the name both dialogs had taken before, so a save that fell back on it would show
  // here.
  EXPECT_EQ(test::ReadBytes(A).toStdString(), "; a\r\n");
}

INSTANTIATE_TEST_SUITE_P(Given, NamedFileTest,
                         ::testing::Values(test::TAcceptBy::Button, test::TAcceptBy::Return),
                         [](const auto& info) {
                           return info.param == test::TAcceptBy::Button ? "Button" : "Return";
                         });

// A name typed key by key opens the name completer's list of the files it
// may be; once the dialog has taken the name, the list is gone with it, and
// the keys are the window's again.
TEST_F(FileCommandTest, OpenWithATypedNameLeavesNoListOfNamesStanding) {
  // Two names with a common beginning give the completer something to list while the first is
  // being typed.
  test::WriteBytes(PathOf(QStringLiteral("alpha.txt")), "; alpha\r\n");
  test::WriteBytes(PathOf(QStringLiteral("alps.txt")), "; alps\r\n");
  bool listed = false;
  // Arranged before the trigger below, whose call stays inside the dialog until this function has
  // closed it.
  test::WhenModal<QFileDialog>([&](QFileDialog& dialog) {
    dialog.setDirectory(Dir.path());
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    // Without these widgets the dialog is dismissed, as it would otherwise wait for ever; listed
    // stays false and the test fails on it.
    if (name == nullptr || buttons == nullptr) return dialog.reject();
    name->setFocus();
    QTest::keyClicks(name, QStringLiteral("alpha.txt"));
    // The list comes from the file system's model, which reads the folder
    // in a thread of its own.
    for (int wait = 0; wait < 100 && !listed; ++wait) {
      // Lets events run while waiting, at most 100 times 20 ms, so about two seconds.
      QTest::qWait(20);
      listed = name->completer() != nullptr && name->completer()->popup()->isVisible();
    }
    // Pressed while the list still stands open, which is the situation the last check is about.
    buttons->button(QDialogButtonBox::Open)->click();
  });
  Action("OpenButton").trigger();
  EXPECT_TRUE(listed) << "the list of names never came";
  EXPECT_EQ(EditorLines(Editor()), QStringList{"; alpha"});
  // A popup left visible would go on taking the keys, so all top-level windows are looked at,
  // whoever owns them.
  for (const QWidget* widget : QApplication::topLevelWidgets())
    EXPECT_FALSE(widget->isVisible() && widget->windowType() == Qt::Popup) << widget->metaObject()->className();
}

// New and Open replace the text as one edit, which the editor's own undo
// takes back.
TEST_F(FileCommandTest, UndoInTheEditorBringsBackTheTextNewOrOpenReplaced) {
  const QString path = PathOf(QStringLiteral("other.txt"));
  test::WriteBytes(path, "ADD M($001)\r\nRSH\r\n");
  const struct {
    const char* Name;
    std::function<void()> Replace;
    QStringList After;
  } commands[] = {
      {"New", [&] { Action("NewButton").trigger(); }, {}},
      {"Open", [&] { Open(path); }, {"ADD M($001)", "RSH"}},
  };
  for (const auto& command : commands) {
    SCOPED_TRACE(command.Name);
    // clear() also empties the editor's undo history, so the second round does not start with
    // edits of the first.
    Editor().clear();
    test::Type(Editor(), QStringLiteral("LOAD M($001)\nHALT"));
    const QStringList typed = EditorLines(Editor());
    ASSERT_EQ(typed, (QStringList{"LOAD M($001)", "HALT"}));

    command.Replace();
    EXPECT_EQ(EditorLines(Editor()), command.After);
    // A single undo has to be enough. Had the text been replaced with setPlainText, which resets
    // the history, there would be nothing to take back.
    QTest::keySequence(&Editor(), QKeySequence::Undo);
    EXPECT_EQ(EditorLines(Editor()), typed);
  }
}

// Open fills the editor with exactly the characters setPlainText would
// give it: no-break spaces, line separators and empty lines as they stand.
TEST_F(FileCommandTest, OpenFillsTheEditorAsSetPlainTextWould) {
  // No lines, empty lines alone, a no-break space with a tab and a trailing blank, and line
  // separators with a last line that has no end. The literal is split before "four" because f is a
  // hex digit.
  const QByteArray contents[] = {
      "",
      "\r\n\r\n",
      "LOAD\xC2\xA0M($001)\r\n\tHALT \r\n\r\n",
      "; one\xE2\x80\xA8two\r\n; three\xE2\x80\xA8" "four\r\nHALT",
  };
  const QString path = PathOf(QStringLiteral("text.txt"));
  for (const QByteArray& bytes : contents) {
    SCOPED_TRACE(bytes.toStdString());
    test::WriteBytes(path, bytes);
    QStringList lines;
    QString error;
    ASSERT_TRUE(OpenProgramFile(path, lines, error));
    // Filled from the same lines by Qt's own function, so the comparison needs no list of expected
    // characters.
    QPlainTextEdit reference;
    reference.setPlainText(EditorText(lines));

    Open(path);

    // toRawText() keeps no-break spaces and line separators, which toPlainText() turns into blanks
    // and line feeds and so would hide a difference.
    EXPECT_EQ(Editor().document()->toRawText(), reference.document()->toRawText());
    EXPECT_EQ(Editor().blockCount(), reference.blockCount());
    // Inserting text leaves the cursor behind it, so Open has to bring it back to the start, where
    // setPlainText puts it.
    EXPECT_EQ(Editor().textCursor().position(), 0);
  }
}

TEST_F(FileCommandTest, NewClearsTheTextOnly) {
  Action("NewButton").trigger();
  EXPECT_EQ(Editor().toPlainText(), QString());
  // The machine keeps the loaded program: New concerns the editor, and the view still shows what
  // was there.
  EXPECT_EQ(ViewTexts(), LoadedView);
}

TEST_F(FileCommandTest, CancelledDialogsChangeNothing) {
  const QString text = Editor().toPlainText();
  // Arranged anew for each command and before its trigger, since the trigger returns only after
  // the dialog has closed.
  test::CancelFileDialog();
  Action("OpenButton").trigger();
  test::CancelFileDialog();
  Action("SaveButton").trigger();
  EXPECT_EQ(Editor().toPlainText(), text);
  EXPECT_TRUE(QDir(Dir.path()).isEmpty());
}

}  // namespace
}  // namespace kestrin
