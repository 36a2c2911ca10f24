/*
 * Checks the program text checker from its smallest helpers up to the whole report. CheckLine
 * gives one line its error code; CheckProgram gathers the faults of all lines, and a failure to
 * fit in memory, into one text, while FindFaultyLines gives the faulty lines as records.
 * FaultReason takes a line together with the code CheckLine gave it and explains the fault in
 * words. Expected texts are compared byte for byte, so a change of wording or line break shows
 * here.
 */
#include "program_text/checker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrin {
namespace {

struct LineCase {
  std::string line;
  ErrorCode code;
};

void ExpectCodes(const std::vector<LineCase>& cases) {
  for (const auto& c : cases)
    EXPECT_EQ(CheckLine(c.line), c.code) << "line: \"" << c.line << "\"";
}

// Only the space counts as a blank here; the tab, the control byte and the bytes above 127 pass
// through. The opening brace follows z directly in ASCII, so it would show a letter range that is
// one too wide.
TEST(NormalizeLine, RemovesOnlyBlanksAndRaisesOnlyAsciiLetters) {
  EXPECT_EQ(NormalizeLine(" load m ( $00a ) "), "LOADM($00A)");
  EXPECT_EQ(NormalizeLine("a\tz;\x01\xC3\xA9{}"), "A\tZ;\x01\xC3\xA9{}");
  EXPECT_EQ(NormalizeLine(std::string("a\0b", 3)), std::string("A\0B", 3));
  EXPECT_EQ(NormalizeLine("   "), "");
}

// True means a fault. The length must equal the second argument exactly, and from the second
// character on only 0 to 9 and A to F pass.
TEST(CheckHexField, LengthAndCharactersTwoToN) {
  EXPECT_FALSE(CheckHexField("$0AF", 4));
  EXPECT_FALSE(CheckHexField("G123", 4));  // character 1 is never examined
  EXPECT_TRUE(CheckHexField("$0a1", 4));   // only capitals pass
  EXPECT_TRUE(CheckHexField("$0G1", 4));
  EXPECT_TRUE(CheckHexField("$0A", 4));
  EXPECT_TRUE(CheckHexField("$00A1", 4));
  EXPECT_FALSE(CheckHexField("$0123456789", 11));
  EXPECT_TRUE(CheckHexField("$012345678:", 11));
  EXPECT_FALSE(CheckHexField("%", 1));  // below 2 only the length counts
  EXPECT_FALSE(CheckHexField("", 0));
}

// Every matched form of the table, written as a user would, in mixed spacing
// and case, with the address field where the form has one.
TEST(CheckLine, AcceptsEveryWrittenForm) {
  // Code 0 is that of an accepted line. Only the form is judged, not whether the address exists:
  // $3FF is word 1023, the last one, yet $FFF, word 4095, is accepted too. Blanks may stand even
  // inside a word or an address.
  ExpectCodes({
      {"LOAD MQ", 0},
      {"load mq,m($001)", 0},
      {"STOR M($3FF)", 0},
      {"LOAD M($FFF)", 0},
      {"Load -M($00a)", 0},
      {"LOAD |M( $1 2 3 )|", 0},
      {"  load  - | m ( $abc ) |  ", 0},
      {"JUMP M($010,0:19)", 0},
      {"jump m($010, 20:39)", 0},
      {"JUMP+ M($010,0:19)", 0},
      {"j u m p + m ( $ 0 1 0 , 2 0 : 3 9 )", 0},
      {"ADD M($000)", 0},
      {"add |m($001)|", 0},
      {"SUB M($001)", 0},
      {"SUB |M($001)|", 0},
      {"MUL M($001)", 0},
      {"div m($001)", 0},
      {"LSH", 0},
      {"r s h", 0},
      {"STOR M($001,8:19)", 0},
      {"stor m($001,28:39)", 0},
      {"HALT", 0},
      {"halt   ", 0},
  });
}

TEST(CheckLine, RejectsMalformedInstructions) {
  // A bit range must match one of the written ones, so 0:20 fails where 0:19 passes. Bytes that
  // cannot be seen count as well: a tab, the null byte kept by the explicit length 5, and the
  // UTF-8 byte order mark in front of HALT each make the line wrong.
  ExpectCodes({
      {"MOVE M($001)", InvalidCommandFormat},    // no such form: never UNKNOWN_COMMAND
      {"LOAD M($0A)", InvalidCommandFormat},     // field of three characters
      {"LOAD M($00A1)", InvalidCommandFormat},   // and of five
      {"LOAD M($0G1)", InvalidCommandFormat},
      {"LOAD M()", InvalidCommandFormat},        // form with a field given none
      {"LOAD M", InvalidCommandFormat},
      {"LSH($001)", InvalidCommandFormat},       // form without a field given one
      {"HALT($000)", InvalidCommandFormat},
      {"LOAD MQ($010)", InvalidCommandFormat},
      {"LOAD M($001", InvalidCommandFormat},     // no ")" after the "("
      {"LOAD M$001)", InvalidCommandFormat},     // ")" and no "("
      {"LOAD )M($001)", InvalidCommandFormat},   // ")" before "("
      {"LOAD M($001))", InvalidCommandFormat},
      {"LOADM()", InvalidCommandFormat},         // the matched form typed in
      {"JUMP M($010;0:19)", InvalidCommandFormat},  // colon without comma
      {"JUMP M($010)0:19)", InvalidCommandFormat},
      {"JUMPM($010)0:19)", InvalidCommandFormat},
      {"JUMP M($010,0:19", InvalidCommandFormat},
      {"JUMP M($010,0:20)", InvalidCommandFormat},
      {"LOAD M($001) ; comment", InvalidCommandFormat},
      {"LOAD\tM($001)", InvalidCommandFormat},
      {"LOAD M(\t$001)", InvalidCommandFormat},
      {"HALT\t", InvalidCommandFormat},
      {"LOAD M($001)\xC3\xA9", InvalidCommandFormat},
      {std::string("HALT\0", 5), InvalidCommandFormat},
      {"\xEF\xBB\xBFHALT", InvalidCommandFormat},
  });
}

// A field must begin with "$": four characters whose last three are hex
// digits are not enough.
TEST(CheckLine, AddressFieldNeedsDollar) {
  // CheckHexField does not look at the first character and would pass X100, so CheckLine has to
  // demand the dollar sign itself.
  ExpectCodes({
      {"LOAD M(0100)", InvalidCommandFormat},
      {"LOAD M(-100)", InvalidCommandFormat},
      {"LOAD M(X100)", InvalidCommandFormat},
      {"JUMP M(0010,0:19)", InvalidCommandFormat},
      {"LOAD M($100)", NoError},
  });
}

TEST(CheckLine, EmptyCommentAndDataLines) {
  // The first character that is not a blank decides the kind of line and so the code: a semicolon
  // accepts whatever follows, a dollar sign leads to InvalidHexFormat on a fault, and the rest are
  // judged as instructions. A tab in front of a comment or data word therefore gives
  // InvalidCommandFormat.
  ExpectCodes({
      {"", InvalidCommandFormat},
      {"    ", InvalidCommandFormat},
      {"\t", InvalidCommandFormat},
      {";", NoError},
      {"   ; anything \t \xC3\xA9 ( ) : ,", NoError},
      {";\tHALT", NoError},
      {"\t; comment", InvalidCommandFormat},  // a tab is no blank
      {"\t$0000000000", InvalidCommandFormat},
      {"$0123456789", NoError},
      {"$abcdefABCD", NoError},
      {"$ 01 23 45 67 89", NoError},
      {"  $0 1 2 3 4 5 6 7 8 9  ", NoError},
      {"$012345678", InvalidHexFormat},    // nine digits
      {"$01234567890", InvalidHexFormat},  // eleven
      {"$0123G56789", InvalidHexFormat},
      {"$01234\t56789", InvalidHexFormat},
      {"$01234-6789", InvalidHexFormat},
      {"$", InvalidHexFormat},
      {"$0123456789;", InvalidHexFormat},
  });
}

TEST(CheckProgram, CorrectTexts) {
  EXPECT_EQ(CheckProgram({}), "The text of program is correct");
  const std::vector<std::string> lines{"; sum", "LOAD M($002)", "ADD M($003)",
                                       "$0000000007"};
  EXPECT_EQ(CheckProgram(lines), "The text of program is correct");
}

// The exact bytes: LF then CR after the header and before every entry, the
// line quoted as typed, numbers counting comment and empty lines.
TEST(CheckProgram, ReportBytes) {
  const std::vector<std::string> lines{"; head", "load m($0a)", "HALT", "", "  $12 34",
                                       "   ", "LSH"};
  EXPECT_EQ(CheckProgram(lines),
            "The text of program is incorrect - 4 error(s)\n\r"
            "\n\rThe error INVALID_COMMAND_FORMAT has been found on the line 2 - \"load m($0a)\""
            "\n\rThe error INVALID_COMMAND_FORMAT has been found on the line 4 - \"\""
            "\n\rThe error INVALID_HEX_FORMAT has been found on the line 5 - \"  $12 34\""
            "\n\rThe error INVALID_COMMAND_FORMAT has been found on the line 6 - \"   \"");
}

TEST(CheckProgram, QuotesLineBytesUnchanged) {
  // Fourteen bytes, with a null before the last one: quotes, tab and null are neither escaped nor
  // cut off in the report.
  const std::string odd("mo\tve \"x\" \xC3\xA9\0\xFF", 14);
  const std::vector<std::string> lines{odd};
  EXPECT_EQ(CheckProgram(lines),
            "The text of program is incorrect - 1 error(s)\n\r"
            "\n\rThe error INVALID_COMMAND_FORMAT has been found on the line 1 - \"" +
                odd + "\"");
}

// Beyond the 16-bit range of the original design: numbers and the count keep
// counting.
TEST(CheckProgram, NumbersLinesOfLongTexts) {
  std::vector<std::string> lines(70000, ";");
  lines[65536] = "bad";
  lines[69999] = "$1";
  const std::string report = CheckProgram(lines);
  EXPECT_EQ(report,
            "The text of program is incorrect - 2 error(s)\n\r"
            "\n\rThe error INVALID_COMMAND_FORMAT has been found on the line 65537 - \"bad\""
            "\n\rThe error INVALID_HEX_FORMAT has been found on the line 70000 - \"$1\"");
}

TEST(CheckProgram, HugeInputGivesAReport) {
  std::string bigLine(1 << 20, 'A');
  bigLine[12345] = '\0';
  const std::string bigData = "$" + std::string(1 << 20, '0');
  const std::string bigField = "LOAD M($" + std::string(1 << 20, '1') + ")";
  EXPECT_EQ(CheckLine(bigLine), InvalidCommandFormat);
  EXPECT_EQ(CheckLine(bigData), InvalidHexFormat);
  EXPECT_EQ(CheckLine(bigField), InvalidCommandFormat);
  EXPECT_EQ(CheckLine(std::string(1 << 20, ' ') + "HALT"), NoError);

  const std::vector<std::string> manyLines(1 << 20, "\t");
  const std::string report = CheckProgram(manyLines);
  EXPECT_TRUE(report.starts_with("The text of program is incorrect - 1048577 error(s)\n\r"));
  EXPECT_TRUE(report.ends_with("on the line 1048576 - \"\t\""
                               "\n\rThe program does not fit in memory: line 2049 needs word 1024."));
}

}  // namespace
}  // namespace kestrin

namespace kestrin {
namespace {

// A text that Load cannot place is no correct text, however right each of
// its lines is; the report ends with the load's own message.
TEST(CheckProgram, ATextThatDoesNotFitInMemoryIsIncorrect) {
  // Two instructions share a word, so 2048 of them fill all 1024 words exactly and one more is too
  // many.
  EXPECT_EQ(CheckProgram(std::vector<std::string>(2048, "LSH")), "The text of program is correct");
  EXPECT_EQ(CheckProgram(std::vector<std::string>(2049, "LSH")),
            "The text of program is incorrect - 1 error(s)\n\r"
            "\n\rThe program does not fit in memory: line 2049 needs word 1024.");

  // A data line after a left half takes the next word: 2047 halves and a
  // data line need 1025 words.
  std::vector<std::string> lines(2047, "LSH");
  lines.insert(lines.begin(), "; data last");
  lines.push_back("$00 00 00 00 01");
  lines.push_back("bad");
  EXPECT_EQ(CheckProgram(lines),
            "The text of program is incorrect - 2 error(s)\n\r"
            "\n\rThe error INVALID_COMMAND_FORMAT has been found on the line 2050 - \"bad\""
            "\n\rThe program does not fit in memory: line 2049 needs word 1024.");
}

TEST(FindFaultyLines, GivesNumberCodeTextAndReasonOfEachFaultyLine) {
  const std::vector<std::string> lines{"; sum", "LOD M($002)", "", "$12 34", "HALT"};
  const std::vector<TFaultyLine> faults = FindFaultyLines(lines);
  // Stops here on a wrong count, since the indexing below could otherwise run past the end.
  ASSERT_EQ(faults.size(), 3u);
  EXPECT_EQ(faults[0].Number, 2u);
  EXPECT_EQ(faults[0].Code, InvalidCommandFormat);
  EXPECT_EQ(faults[0].Text, "LOD M($002)");
  EXPECT_EQ(faults[0].Reason, "unknown instruction \"LOD\"");
  EXPECT_EQ(faults[1].Number, 3u);
  EXPECT_EQ(faults[2].Number, 4u);
  EXPECT_EQ(faults[2].Code, InvalidHexFormat);
}

struct TReasonCase {
  const char* Line;
  const char* Reason;
};

// Each way a line can be wrong, said as a student would need to hear it.
TEST(FaultReason, SaysWhatIsWrongInPlainWords) {
  // One error code covers many faults, so the reason has to be found from the line itself. Blanks
  // are not counted as digits: $12 34 has 4. The bytes E2 80 A8 are the UTF-8 line separator; the
  // literal is split after them because the A of ADD would otherwise be read as part of the
  // hexadecimal escape.
  const TReasonCase cases[] = {
      {"", "an empty line: write \";\" for a blank line"},
      {"    ", "an empty line: write \";\" for a blank line"},
      {"LOD M($002)", "unknown instruction \"LOD\""},
      {"  mov", "unknown instruction \"mov\""},
      {"LOAD M($02)", "the address must be \"$\" and three hexadecimal digits, not \"$02\""},
      {"LOAD M(002)", "the address must be \"$\" and three hexadecimal digits, not \"002\""},
      {"LOAD M()", "the address must be \"$\" and three hexadecimal digits, as in M($00A)"},
      {"ADD M($003", "a \")\" is missing after the address"},
      {"ADD M($003) ; the sum", "a comment must stand on a line of its own"},
      {"ADD\tM($003)", "a tab is not a blank: write spaces instead"},
      {"JUMP M($010)", "JUMP is written JUMP M(X,0:19) or JUMP M(X,20:39), X standing for \"$\" "
                       "and three hexadecimal digits"},
      {"JUMP M($010)0:19)", "a bit range follows the address after a comma, as in JUMP M($010,0:19)"},
      {"STOR M($010,0:19)", "STOR is written STOR M(X,8:19), STOR M(X,28:39) or STOR M(X), X standing "
                            "for \"$\" and three hexadecimal digits"},
      {"HALT M($000)", "HALT is written alone, without an address"},
      {"LOAD M($002)\xE2\x80\xA8" "ADD M($003)",
       "a line break made with Shift+Enter: press Enter alone to begin a new line"},
      {"$12 34", "a data word must be \"$\" and ten hexadecimal digits; this one has 4"},
      {"$00 00 00 00 0G", "a data word must be \"$\" and ten hexadecimal digits; \"G\" is no hexadecimal digit"},
      {"$00000\t00000", "a data word must be \"$\" and ten hexadecimal digits; a tab is not a blank"},
  };
  for (const TReasonCase& c : cases) {
    const ErrorCode code = CheckLine(c.Line);
    // An accepted line would get an empty reason, so a case that is no fault ends the test here.
    ASSERT_NE(code, NoError) << c.Line;
    EXPECT_EQ(FaultReason(c.Line, code), c.Reason) << c.Line;
  }
  EXPECT_EQ(FaultReason("HALT", NoError), "");
}

TEST(FaultReason, QuotesOnlyTheBeginningOfALongLine) {
  const std::string line = "X" + std::string(100000, 'Y');
  // The quoted word is cut and ends in three dots, so the message stays short for a line of 100001
  // bytes.
  EXPECT_EQ(FaultReason(line, CheckLine(line)), "unknown instruction \"XYYYYYYYYYYYYYYY...\"");
}

}  // namespace
}  // namespace kestrin
