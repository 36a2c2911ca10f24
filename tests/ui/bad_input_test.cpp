// Files no program text should be: huge, binary, broken encodings, files that
// cannot be read, and saves that cannot be written. Each gets a clear message
// or a sound result, and nothing the user had is lost.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdint>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "program_text/checker.h"
#include "program_text/text_file.h"
#include "tests/ui/ui_test_support.h"

namespace kestrin {
namespace {

using namespace std::string_literals;

class BadInputTest : public test::WindowTest {
 protected:
  QString PathOf(const QString& name) const { return Dir.filePath(name); }

  std::shared_ptr<test::TShownBox> Check() {
    auto box = test::CloseNextMessageBox();
    Action("CheckButton").trigger();
    return box;
  }

  // Opens the file, expecting it to become the editor's text, saves that
  // text, and expects the saved file to open as the same text again.
  void ExpectOpensAndSurvivesASave(const QString& path, const QStringList& expected) {
    const auto opened = Open(path);
    ASSERT_FALSE(opened->Shown) << opened->Text.toStdString();
    EXPECT_EQ(EditorLines(Editor()), expected);

    const QString copy = PathOf(QStringLiteral("copy.txt"));
    const auto saved = SaveAs(copy);
    ASSERT_FALSE(saved->Shown) << saved->Text.toStdString();
    Action("NewButton").trigger();
    Open(copy);
    EXPECT_EQ(EditorLines(Editor()), expected);
  }

  QTemporaryDir Dir;
};

QStringList LinesOf(const std::string& bytes) {
  QStringList lines;
  for (const std::string& line : ReadProgramLines(bytes)) lines << QString::fromStdString(line);
  return lines;
}

// The largest text Open accepts, with a faulty line now and then or faulty
// throughout (the language allows no comment after an instruction): far too
// long to load, so the report ends with the line that does not fit.
class LargeFileTest : public BadInputTest, public ::testing::WithParamInterface<int> {};

TEST_P(LargeFileTest, TheLargestAcceptedTextOpensAndChecksWithTheWholeReport) {
  const int faultyEvery = GetParam();
  std::string text;
  int lines = 0, faulty = 0, halves = 0, overflowLine = 0;
  const std::string faultyLine = "ADD M($00A) ; running total\r\n";
  while (text.size() + faultyLine.size() <= MaxProgramFileBytes && lines < int(MaxProgramLines)) {
    if (++lines % faultyEvery == 0) {
      text += faultyLine;
      ++faulty;
      ++halves;
    } else if (lines % 2 != 0) {
      text += "ADD M($00A)\r\n";
      ++halves;
    } else {
      text += "; the running total of the column\r\n";
    }
    if (halves == 2049 && overflowLine == 0) overflowLine = lines;
  }
  const QString path = PathOf(QStringLiteral("large.txt"));
  test::WriteBytes(path, QByteArray::fromStdString(text));

  const auto opened = Open(path);
  ASSERT_FALSE(opened->Shown) << opened->Text.toStdString();
  EXPECT_EQ(EditorLines(Editor()).size(), lines);

  const auto report = Check();
  ASSERT_TRUE(report->Shown);
  EXPECT_EQ(report->Title, QStringLiteral("Information"));
  EXPECT_TRUE(report->Text.startsWith(
      QStringLiteral("The text of program is incorrect - %1 error(s)").arg(faulty + 1)))
      << report->Text.left(200).toStdString();
  // the entry of the last faulty line is there to read, and then the load's
  const int lastFaulty = lines - lines % faultyEvery;
  const QString lastEntries =
      QStringLiteral("on the line %1 - \"ADD M($00A) ; running total\"\n"
                     "The program does not fit in memory: line %2 needs word 1024.")
          .arg(lastFaulty)
          .arg(overflowLine);
  EXPECT_TRUE(report->Text.endsWith(lastEntries)) << report->Text.right(200).toStdString();
  EXPECT_TRUE(report->FitsTheScreen);
}

INSTANTIATE_TEST_SUITE_P(FaultyLines, LargeFileTest, ::testing::Values(1000, 1));

// Reports of every length. The box stays a message box with the whole text
// and its one OK button, no taller than the screen; a text longer than the
// screen holds scrolls inside it.
struct TReportCase {
  const char* Name;
  int FaultyLines, LineLength;
  bool Scrolls;
};
void PrintTo(const TReportCase& report, std::ostream* out) { *out << report.Name; }

class ReportBoxTest : public BadInputTest, public ::testing::WithParamInterface<TReportCase> {};

TEST_P(ReportBoxTest, ShowsTheWholeReportInABoxThatFitsTheScreen) {
  const std::vector<std::string> lines(static_cast<std::size_t>(GetParam().FaultyLines),
                                       std::string(static_cast<std::size_t>(GetParam().LineLength), 'X'));
  QStringList text;
  for (const std::string& line : lines) text << QString::fromStdString(line);
  Editor().setPlainText(text.join(QLatin1Char('\n')));
  const QString expected = QString::fromStdString(CheckProgram(lines)).replace(QStringLiteral("\n\r"), QStringLiteral("\n"));

  const auto report = Check();

  ASSERT_TRUE(report->Shown);
  EXPECT_EQ(report->Title, QStringLiteral("Information"));
  EXPECT_EQ(report->Icon, QMessageBox::Information);
  EXPECT_TRUE(report->OnlyOk);
  EXPECT_EQ(report->Details, QString());
  // compared as a whole, without printing many megabytes on a failure
  EXPECT_TRUE(report->Text == expected) << report->Text.size() << " characters of " << expected.size();
  EXPECT_TRUE(report->OnDisplay == expected) << report->OnDisplay.size() << " characters of " << expected.size();
  EXPECT_TRUE(report->FitsTheScreen);
  EXPECT_EQ(report->Scrolls, GetParam().Scrolls);
}

INSTANTIATE_TEST_SUITE_P(Lengths, ReportBoxTest,
                         ::testing::Values(TReportCase{"TwoLines", 2, 3, false},
                                           TReportCase{"HundredLines", 100, 3, true},
                                           TReportCase{"ThreeVeryLongLines", 3, 20000, true},
                                           TReportCase{"HundredThousandLines", 100000, 3, true}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(BadInputTest, NulBytesAndBrokenUtf8AreKeptAndChecked) {
  const std::string bytes = "LOAD M($001)\0\r\n\xFF\xFE; caf\xE9\r\nHALT\r\n"s;
  const QString path = PathOf(QStringLiteral("broken.txt"));
  test::WriteBytes(path, QByteArray::fromStdString(bytes));

  // not UTF-8, so every byte is read as the Latin-1 character it is
  ExpectOpensAndSurvivesASave(
      path, {QStringLiteral("LOAD M($001)") + QChar(0), QString::fromUtf8("ÿþ; café"), "HALT"});
  EXPECT_EQ(test::ReadBytes(PathOf(QStringLiteral("copy.txt"))).toStdString(),
            "LOAD M($001)\0\r\n\xC3\xBF\xC3\xBE; caf\xC3\xA9\r\nHALT\r\n"s);

  const auto report = Check();
  ASSERT_TRUE(report->Shown);
  EXPECT_EQ(report->Title, QStringLiteral("Information"));
  EXPECT_TRUE(report->Text.startsWith(QStringLiteral("The text of program is incorrect - 2 error(s)")))
      << report->Text.toStdString();
}

TEST_F(BadInputTest, ABinaryFileOpensChecksLoadsAndSurvivesASave) {
  // every byte value, in a scrambled order, many times over
  std::string bytes;
  std::uint32_t state = 12345;
  for (int i = 0; i < 65536; ++i) {
    state = state * 1103515245u + 12345u;
    bytes += static_cast<char>(state >> 24);
  }
  for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
  const QString path = PathOf(QStringLiteral("binary.bin"));
  test::WriteBytes(path, QByteArray::fromStdString(bytes));

  ExpectOpensAndSurvivesASave(path, LinesOf(bytes));

  const auto report = Check();
  ASSERT_TRUE(report->Shown);
  EXPECT_EQ(report->Title, QStringLiteral("Information"));
  EXPECT_TRUE(report->Text.startsWith(QStringLiteral("The text of program is incorrect - ")));

  const QStringList text = EditorLines(Editor());
  test::CloseNextMessageBox();  // a load may refuse the text with a message
  Action("LoadButton").trigger();
  EXPECT_EQ(EditorLines(Editor()), text);
}

TEST_F(BadInputTest, AFileThatCannotBeReadGivesAnErrorAndKeepsTheText) {
  // A named pipe with no writer would block a plain open for ever.
  const QString pipe = PathOf(QStringLiteral("pipe.txt"));
  ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
  QStringList unreadable{pipe};
  const QString locked = PathOf(QStringLiteral("locked.txt"));
  if (geteuid() != 0) {  // permissions do not stop root
    test::WriteBytes(locked, "HALT\r\n");
    QFile::setPermissions(locked, QFileDevice::Permissions());
    unreadable << locked;
  }

  Editor().setPlainText(QStringLiteral("LOAD M($001)\nHALT"));
  for (const QString& path : unreadable) {
    SCOPED_TRACE(path.toStdString());
    const auto box = Open(path);
    ASSERT_TRUE(box->Shown);
    EXPECT_EQ(box->Title, QStringLiteral("Error"));
    EXPECT_TRUE(box->Text.contains(path)) << box->Text.toStdString();
    EXPECT_EQ(Editor().toPlainText(), QStringLiteral("LOAD M($001)\nHALT"));
  }
}

TEST_F(BadInputTest, ASaveThatCannotBeWrittenGivesAnErrorAndKeepsTheText) {
  test::WriteBytes(PathOf(QStringLiteral("plain.txt")), "HALT\r\n");
  QStringList targets{PathOf(QStringLiteral("gone/prog.txt")),       // no such folder
                      PathOf(QStringLiteral("plain.txt/prog.txt"))};  // a file, not a folder
  if (geteuid() != 0) {
    ASSERT_TRUE(QDir(Dir.path()).mkdir(QStringLiteral("readonly")));
    QFile::setPermissions(PathOf(QStringLiteral("readonly")),
                          QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    targets << PathOf(QStringLiteral("readonly/prog.txt"));
  }

  Editor().setPlainText(QStringLiteral("LOAD M($001)\nHALT"));
  for (const QString& path : targets) {
    SCOPED_TRACE(path.toStdString());
    const auto box = SaveAs(path);
    ASSERT_TRUE(box->Shown);
    EXPECT_EQ(box->Title, QStringLiteral("Error"));
    EXPECT_TRUE(box->Text.startsWith(QStringLiteral("Cannot save ") + path)) << box->Text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(Editor().toPlainText(), QStringLiteral("LOAD M($001)\nHALT"));
    EXPECT_TRUE(Action("SaveButton").isEnabled());
  }
  EXPECT_EQ(test::ReadBytes(PathOf(QStringLiteral("plain.txt"))).toStdString(), "HALT\r\n");
}

}  // namespace
}  // namespace kestrin
