#include "program_text/text_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "program_text/checker.h"

namespace kestrin {
namespace {

using Lines = std::vector<std::string>;

TEST(DecodeProgramText, KeepsValidUtf8) {
  const std::vector<std::string> valid{
      "",
      "LOAD M($001)\r\nHALT",
      std::string("a\0b", 3),
      "\xC3\xA9",                  // U+00E9
      "\xC2\x80",                  // U+0080, the smallest two-byte form
      "\xE2\x82\xAC",              // U+20AC
      "\xED\x9F\xBF",              // U+D7FF, just below the surrogates
      "\xEE\x80\x80",              // U+E000, just above them
      "\xF0\x9F\x98\x80",          // U+1F600
      "\xF4\x8F\xBF\xBF",          // U+10FFFF, the largest
  };
  for (const auto& text : valid) EXPECT_EQ(DecodeProgramText(text), text) << text;
}

TEST(DecodeProgramText, DropsALeadingByteOrderMark) {
  EXPECT_EQ(DecodeProgramText("\xEF\xBB\xBFHALT\r\n"), "HALT\r\n");
  EXPECT_EQ(DecodeProgramText("HALT\xEF\xBB\xBF"), "HALT\xEF\xBB\xBF");  // only at the start
  // In a file that is not UTF-8 the same bytes are three Latin-1 characters.
  EXPECT_EQ(DecodeProgramText("\xEF\xBB\xBF\xE9"), "\xC3\xAF\xC2\xBB\xC2\xBF\xC3\xA9");
}

// Any ill-formed sequence makes the whole text Latin-1, every byte its own
// character, so nothing is lost and the result is valid UTF-8.
TEST(DecodeProgramText, ReadsOtherBytesAsLatin1) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"caf\xE9", "caf\xC3\xA9"},
      {"\xC3\xA9 \xE9", "\xC3\x83\xC2\xA9 \xC3\xA9"},  // one bad byte spoils the guess
      {"\xC0\x80", "\xC3\x80\xC2\x80"},                // overlong NUL
      {"\xC1\xBF", "\xC3\x81\xC2\xBF"},                // overlong two-byte
      {"\xE0\x80\xAF", "\xC3\xA0\xC2\x80\xC2\xAF"},    // overlong three-byte
      {"\xF0\x80\x80\xAF", "\xC3\xB0\xC2\x80\xC2\x80\xC2\xAF"},  // overlong four-byte
      {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xC2\x80"},    // surrogate U+D800
      {"\xF4\x90\x80\x80", "\xC3\xB4\xC2\x90\xC2\x80\xC2\x80"},  // U+110000
      {"\xF5\x80\x80\x80", "\xC3\xB5\xC2\x80\xC2\x80\xC2\x80"},
      {"\x80", "\xC2\x80"},                            // stray continuation
      {"\xC3", "\xC3\x83"},                            // truncated at the end
      {"\xE2\x82", "\xC3\xA2\xC2\x82"},
      {"\xF0\x9F\x98", "\xC3\xB0\xC2\x9F\xC2\x98"},
      {"\xC3 ", "\xC3\x83 "},                          // continuation missing
      {"\xE2\x82 ", "\xC3\xA2\xC2\x82 "},
      {"\xFF", "\xC3\xBF"},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(DecodeProgramText(bytes), text) << bytes;

  for (int b = 0x80; b <= 0xFF; ++b) {
    const std::string one(1, static_cast<char>(b));
    const std::string decoded = DecodeProgramText(one);
    EXPECT_EQ(DecodeProgramText(decoded), decoded) << "byte " << b;
  }
}

TEST(SplitLines, EveryKindOfLineBreak) {
  const std::vector<std::pair<std::string, Lines>> cases{
      {"", {}},
      {"HALT", {"HALT"}},
      {"HALT\n", {"HALT"}},
      {"HALT\r\n", {"HALT"}},
      {"HALT\r", {"HALT"}},
      {"\n", {""}},
      {"\r\n", {""}},
      {"\n\n", {"", ""}},
      {"a\nb\r\nc\rd", {"a", "b", "c", "d"}},
      {"a\n\nb", {"a", "", "b"}},
      {"a\r\rb", {"a", "", "b"}},
      {"a\r\n\r\nb\r\n", {"a", "", "b"}},
      {"a\n\rb", {"a", "", "b"}},  // LF then CR is two line breaks
      {"  \t\n", {"  \t"}},
      {std::string("a\0b\nc", 5), {std::string("a\0b", 3), "c"}},
  };
  for (const auto& [text, lines] : cases) EXPECT_EQ(SplitLines(text), lines) << text;
}

TEST(ReadProgramLines, FileSavedWithCrLfReadsBackAsItsLines) {
  EXPECT_EQ(ReadProgramLines("; caf\xE9\r\nLOAD M($002)\r\n\r\nHALT\r\n"),
            (Lines{"; caf\xC3\xA9", "LOAD M($002)", "", "HALT"}));
}

TEST(ReadProgramLines, MegabyteOfBinaryGivesLinesAndAReport) {
  std::string bytes(1 << 20, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<char>((i * 131) % 256);
  const Lines lines = ReadProgramLines(bytes);
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(CheckProgram(lines).starts_with("The text of program is incorrect - "));
}

}  // namespace
}  // namespace kestrin

namespace kestrin {
namespace {

// The line separators of other systems are characters of a line, as they
// are to every front-end; a byte order mark counts only at the file's start.
TEST(ReadProgramLines, SplitsOnlyAtLfCrLfAndCr) {
  EXPECT_EQ(ReadProgramLines("; a\xE2\x80\xA8" "b\r\n; c\xE2\x80\xA9" "d\r\n"),
            (std::vector<std::string>{"; a\xE2\x80\xA8" "b", "; c\xE2\x80\xA9" "d"}));
  EXPECT_EQ(ReadProgramLines("\xEF\xBB\xBF; one\r\n\xEF\xBB\xBF; two\r\n"),
            (std::vector<std::string>{"; one", "\xEF\xBB\xBF; two"}));
}

TEST(ReadProgramBytes, RefusesTextsBeyondTheLimitsAndNamesThem) {
  const std::string longest = "; " + std::string(MaxProgramLineLength - 2, 'x');
  EXPECT_EQ(ReadProgramBytes("HALT\r\n" + longest + "\r\n").Error, "");
  // Characters, not bytes: a line of two-byte letters is no longer.
  std::string umlauts;
  for (std::size_t i = 0; i < MaxProgramLineLength; ++i) umlauts += "\xC3\xA4";
  EXPECT_EQ(ReadProgramBytes(umlauts).Error, "");

  const TProgramFile tooLong = ReadProgramBytes("HALT\n" + longest + "x\nHALT\n");
  EXPECT_EQ(tooLong.Error, "Line 2 is too long for a program text (4001 characters, at most 4000)");
  EXPECT_TRUE(tooLong.Lines.empty());
  EXPECT_EQ(ReadProgramBytes(std::string(MaxProgramFileBytes + 1, ' ')).Error,
            "It is too large for a program text (4194308 bytes, at most 1048576 characters)");
  // Told by the size alone, before reading: the same words, and for a
  // stream cut at the limit, that it holds more.
  EXPECT_EQ(FileSizeError(MaxProgramFileBytes), "");
  EXPECT_EQ(FileSizeError(MaxProgramFileBytes + 1), ReadProgramBytes(std::string(MaxProgramFileBytes + 1, ' ')).Error);
  EXPECT_EQ(FileSizeError(std::uint64_t{5} << 30),
            "It is too large for a program text (5368709120 bytes, at most 1048576 characters)");
  EXPECT_EQ(FileSizeError(MaxProgramFileBytes, true),
            "It is too large for a program text (more than 4194307 bytes, at most 1048576 characters)");
  // A line break is one character, CR LF or LF alike.
  std::string full;
  while (full.size() + 1001 <= MaxProgramCharacters) full += std::string(999, 'x') + "\r\n";
  const std::string fill = std::string(MaxProgramCharacters - full.size() + full.size() / 1001 - 1, 'x');
  EXPECT_EQ(ReadProgramBytes(full + fill + "\r\n").Error, "");
  EXPECT_EQ(ReadProgramBytes(full + fill + "x\r\n").Error,
            "It is too large for a program text (1048577 characters, at most 1048576 characters)");
  EXPECT_EQ(ReadProgramBytes(std::string(MaxProgramLines, '\n')).Error, "");
  EXPECT_EQ(ReadProgramBytes(std::string(MaxProgramLines + 1, '\n')).Error,
            "It has too many lines for a program text (20001 lines, at most 20000)");
}

// The characters the window's editor would take for line ends: reading them
// into it would change the lines, so no front-end opens such a file.
TEST(ReadProgramBytes, RefusesCharactersThatWouldEndALineInTheEditor) {
  const std::pair<std::string, std::string> cases[] = {
      {"HALT\r\n; a\xE2\x80\xA9" "b\r\n",
       "Line 2 holds a paragraph separator (U+2029), which the editor cannot keep inside a line"},
      {"; \xEF\xB7\x90\r\n", "Line 1 holds the character U+FDD0, which the editor cannot keep inside a line"},
      {"; \xEF\xB7\x91\r\n", "Line 1 holds the character U+FDD1, which the editor cannot keep inside a line"},
      {"; a\xE2\x80\xA8" "b \xEF\xB7\x8F \xEF\xB7\x92\r\n", ""},  // U+2028, U+FDCF, U+FDD2 are kept
  };
  for (const auto& [bytes, reason] : cases) EXPECT_EQ(ReadProgramBytes(bytes).Error, reason) << bytes;
}

class ProgramFileTest : public testing::Test {
 protected:
  std::string PathOf(const std::string& name) const { return Dir + "/" + name; }
  void SetUp() override {
    char pattern[] = "/tmp/kestrin-file-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    Dir = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(Dir); }
  std::string Dir;
};

TEST_F(ProgramFileTest, ReadsARegularFile) {
  std::ofstream(PathOf("sum.txt"), std::ios::binary) << "\xEF\xBB\xBFLOAD M($001)\r\nHALT\r\n";
  const TProgramFile file = ReadProgramFile(PathOf("sum.txt"));
  EXPECT_EQ(file.Error, "");
  EXPECT_EQ(file.Lines, (std::vector<std::string>{"LOAD M($001)", "HALT"}));
}

// A file may hold more than its size said when it was opened (it grew, or
// it is one of the system's files whose size reads 0): all of it is read.
TEST_F(ProgramFileTest, ReadsMoreThanTheSizeItWasOpenedWith) {
  const TProgramFile file = ReadProgramFile("/proc/self/status");
  EXPECT_EQ(file.Error, "");
  ASSERT_GT(file.Lines.size(), 5u);
  EXPECT_TRUE(file.Lines.front().starts_with("Name:")) << file.Lines.front();
}

// Nothing a program could be read from is read for ever or into all memory;
// a pipe without a writer is refused at once rather than waited for.
TEST_F(ProgramFileTest, RefusesWhatIsNoProgramTextWithItsReason) {
  const std::string pipe = PathOf("pipe.txt");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const std::string huge = PathOf("huge.txt");
  std::filesystem::resize_file((std::ofstream(huge), huge), 100'000'000);  // sparse
  const std::string longLine = PathOf("long.txt");
  std::ofstream(longLine) << "HALT\n" << std::string(5'000'000, 'A') << "\n";
  const std::pair<std::string, std::string> cases[] = {
      {PathOf("missing.txt"), "No such file or directory"},
      {Dir, "It is a folder, not a file"},
      {"/dev/zero", "It is not a regular file"},
      {pipe, "It is not a regular file"},
      {huge, "It is too large for a program text (100000000 bytes, at most 1048576 characters)"},
      {longLine, "It is too large for a program text (5000006 bytes, at most 1048576 characters)"},
  };
  for (const auto& [path, reason] : cases) {
    const TProgramFile file = ReadProgramFile(path);
    EXPECT_EQ(file.Error, reason) << path;
    EXPECT_TRUE(file.Lines.empty());
  }
}

}  // namespace
}  // namespace kestrin

namespace kestrin {
namespace {

// What Save writes reads back as the same lines, an empty editor as an
// empty file.
TEST(ProgramFileText, EndsEveryLineWithCrLfAndReadsBack) {
  EXPECT_EQ(ProgramFileText({}), "");
  const std::vector<std::string> lines{"LOAD M($001)", "", "; caf\xC3\xA9", "HALT"};
  EXPECT_EQ(ProgramFileText(lines), "LOAD M($001)\r\n\r\n; caf\xC3\xA9\r\nHALT\r\n");
  EXPECT_EQ(ReadProgramLines(ProgramFileText(lines)), lines);
}

// Reading drops the byte order mark at the file's start, so a text that
// begins with U+FEFF is written with one before it, and reads back whole.
TEST(ProgramFileText, ATextThatBeginsWithAByteOrderMarkReadsBackWithIt) {
  const std::string mark = "\xEF\xBB\xBF";
  const std::vector<std::vector<std::string>> texts{
      {mark + "HALT"}, {mark + mark + "; x", mark}, {"HALT", mark + "HALT"}, {mark}};
  for (const auto& lines : texts) {
    const std::string bytes = ProgramFileText(lines);
    EXPECT_EQ(bytes.starts_with(mark + mark), lines.front().starts_with(mark)) << lines.front();
    EXPECT_EQ(ReadProgramBytes(bytes).Lines, lines) << lines.front();
  }
}

// Within the limits, whatever a text holds and however its file ended its
// lines, what Save writes of it opens again as the same lines.
TEST(ProgramFileText, EveryTextOpenAcceptsSavesAndOpensAgain) {
  std::string wideLine = "\xEF\xBB\xBF";  // the most bytes a character
  for (std::size_t i = 1; i < MaxProgramLineLength; ++i) wideLine += "\xF0\x9F\x98\x80";
  std::string widest;
  for (std::size_t n = 0; (n + 1) * (MaxProgramLineLength + 1) <= MaxProgramCharacters; ++n)
    widest += wideLine + "\n";
  std::string megabyteOfLf;  // Save makes it longer: CR LF
  while (megabyteOfLf.size() + 60 <= 1024 * 1024) megabyteOfLf += "; " + std::string(57, 'x') + "\n";
  megabyteOfLf += std::string(1024 * 1024 - megabyteOfLf.size() - 1, ';') + "\n";
  const std::string files[] = {
      megabyteOfLf,
      std::string(MaxProgramLines, '\n'),       // the most lines
      "; K\xF6ln\r\n\xEF\xBB\xBF; x\r",        // Latin-1
      widest,
  };
  for (const std::string& bytes : files) {
    const TProgramFile opened = ReadProgramBytes(bytes);
    ASSERT_EQ(opened.Error, "") << bytes.substr(0, 20);
    const std::string saved = ProgramFileText(opened.Lines);
    EXPECT_LE(saved.size(), MaxProgramFileBytes);
    const TProgramFile reopened = ReadProgramBytes(saved);
    EXPECT_EQ(reopened.Error, "");
    EXPECT_EQ(reopened.Lines, opened.Lines);
  }
}

}  // namespace
}  // namespace kestrin
