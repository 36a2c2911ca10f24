#include "program_text/placement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program_text/loader.h"

namespace kestrin {
namespace {

struct TPlaceCase {
  const char* Line;
  const char* Place;  // the gutter's text
};

// Instructions two to a word, a data line in the next whole word, comments
// and blank lines nowhere; a faulty line takes the room of its kind.
TEST(PlaceLines, PutsEachLineWhereLoadPutsIt) {
  const TPlaceCase cases[] = {
      {"; the sum", ""},        {"LOAD M($004)", "000:L"}, {"$00 00 00 00 01", "001"},
      {"ADD M($005)", "002:L"}, {"STOR M($006)", "002:R"}, {"   ", ""},
      {"", ""},                 {"lod m($001)", "003:L"},  {"  $12 34", "004"},
      {"\tHALT", "005:L"},      {"HALT", "005:R"},         {"  ; end", ""},
  };
  std::vector<std::string> lines;
  for (const TPlaceCase& c : cases) lines.emplace_back(c.Line);
  const std::vector<TLinePlace> places = PlaceLines(lines);
  ASSERT_EQ(places.size(), lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i)
    EXPECT_EQ(PlaceText(places[i]), cases[i].Place) << "line " << i + 1 << ": " << lines[i];
  EXPECT_EQ(FindOverflow(places).Line, 0u);
}

TEST(PlaceLines, ShowsNothingBeyondMemoryAndFindsTheFirstLineThere) {
  std::vector<std::string> lines(2048, "LSH");
  lines.push_back("; still nothing");
  lines.push_back("$00 00 00 00 01");
  lines.push_back("RSH");
  const std::vector<TLinePlace> places = PlaceLines(lines);
  EXPECT_EQ(PlaceText(places[2047]), "3FF:R");
  EXPECT_EQ(PlaceText(places[2049]), "");
  EXPECT_EQ(places[2049].Word, 1024u);
  EXPECT_EQ(places[2050].Word, 1025u);
  const TOverflow overflow = FindOverflow(places);
  EXPECT_EQ(overflow.Line, 2050u);
  EXPECT_EQ(overflow.Word, 1024u);
  EXPECT_EQ(DoesNotFitMessage(overflow), "The program does not fit in memory: line 2050 needs word 1024");
}

// The load notes which line placed each half, so that the window can show
// the line of the next instruction even after the program changed itself.
TEST(LoadProgram, NotesTheLineOfEveryHalf) {
  const std::vector<std::string> lines{"; start", "LOAD M($002)", "$00 00 00 00 07", "ADD M($002)",
                                       "HALT"};
  TIAS machine;
  TLoadOrigins origins;
  origins.Lines.fill(99);
  LoadProgram(machine, lines, &origins);
  EXPECT_EQ(origins.LineOf(0, false), 2u);
  EXPECT_EQ(origins.LineOf(0, true), 0u);  // the empty half before the data
  EXPECT_EQ(origins.LineOf(1, false), 3u);
  EXPECT_EQ(origins.LineOf(1, true), 3u);
  EXPECT_EQ(origins.LineOf(2, false), 4u);
  EXPECT_EQ(origins.LineOf(2, true), 5u);
  EXPECT_EQ(origins.LineOf(3, false), 0u);
  EXPECT_EQ(origins.LineOf(1024, false), 0u);
}

TEST(LoadProgram, NotesTheLinesPlacedBeforeAFailure) {
  std::vector<std::string> lines{"HALT", "LOAD M(G12)", "HALT"};
  TIAS machine;
  TLoadOrigins origins;
  EXPECT_THROW(LoadProgram(machine, lines, &origins), LoadError);
  EXPECT_EQ(origins.LineOf(0, false), 1u);
  EXPECT_EQ(origins.LineOf(0, true), 0u);

  lines.assign(2049, "LSH");
  EXPECT_THROW(LoadProgram(machine, lines, &origins), LoadError);
  EXPECT_EQ(origins.LineOf(0x3FF, true), 2048u);
  EXPECT_EQ(machine.Memory[0x3FF], (TWord{{0x14, 0x00, 0x01, 0x40, 0x00}}));
}

}  // namespace
}  // namespace kestrin
