#include "program_text/text_file.h"

#include <gtest/gtest.h>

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
