// Addresses that follow their lines: a table of edits with the text before
// and after the mend, and every sample with an unused word inserted, mended
// and run beside the sample as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "machine/cell_text.h"
#include "machine/ias.h"
#include "machine/instructions.h"
#include "program_text/address_follow.h"
#include "program_text/checker.h"
#include "program_text/language.h"
#include "program_text/loader.h"
#include "program_text/placement.h"
#include "program_text/text_file.h"

namespace kestrin {
namespace {

using TLines = std::vector<std::string>;

// One row of the table below. An empty mended sends the row down the refusal path, where why is
// looked up; otherwise mended is the exact text expected back and why is not read.
struct TEditCase {
  std::string name;
  TLines intent;   // the text as loaded
  TLines edited;   // the text as the student left it
  TLines mended;   // what the mend makes of it; empty when it cannot mend
  std::string why; // for a text it cannot mend, a part of the first reason
};

TEST(AddressFollow, EditsAndTheirMends) {
  // Placement decides the addresses in these rows: two instruction lines share a word, left half
  // then right, a data line takes a whole word, and a comment line takes none. In the first row
  // four instructions fill $000 and $001, so the data sits at $002 and $003; a word inserted above
  // it pushes both on by one, while $00F, which no line places, stays as written.
  const std::vector<TEditCase> cases{
      {"a word inserted above the data; an address far past the program stays",
       {"LOAD M($002)", "ADD M($003)", "STOR M($00F)", "HALT", "$0000000007", "$0000000005"},
       {"LOAD M($002)", "ADD M($003)", "STOR M($00F)", "HALT", "$0000000009", "$0000000007",
        "$0000000005"},
       {"LOAD M($003)", "ADD M($004)", "STOR M($00F)", "HALT", "$0000000009", "$0000000007",
        "$0000000005"},
       ""},
      {"two lines inserted above a jump target",
       {"JUMP M($001,0:19)", "HALT", "LOAD M($002)", "HALT", "$0000000007"},
       {"JUMP M($001,0:19)", "HALT", "LSH", "RSH", "LOAD M($002)", "HALT", "$0000000007"},
       {"JUMP M($002,0:19)", "HALT", "LSH", "RSH", "LOAD M($003)", "HALT", "$0000000007"},
       ""},
      {"a line that moves the jump target from the left half to the right",
       {"jump m( $001 , 0:19 )", "HALT", "LOAD M($002)", "HALT", "$0000000007"},
       {"jump m( $001 , 0:19 )", "HALT", "LSH", "LOAD M($002)", "HALT", "$0000000007"},
       {"jump m( $001,20:39 )", "HALT", "LSH", "LOAD M($003)", "HALT", "$0000000007"},
       ""},
      {"an unused word deleted, a named word edited",
       {"LOAD M($003)", "ADD M($004)", "STOR M($004)", "HALT", "$0000000000", "; count",
        "$0000000001", "$0000000002"},
       {"LOAD M($003)", "ADD M($004)", "STOR M($004)", "HALT", "; count", "$0000000005",
        "$0000000002"},
       {"LOAD M($002)", "ADD M($003)", "STOR M($003)", "HALT", "; count", "$0000000005",
        "$0000000002"},
       ""},
      {"a named line deleted",
       {"LOAD M($002)", "ADD M($003)", "STOR M($004)", "HALT", "$0000000001", "$0000000002",
        "$0000000000"},
       {"LOAD M($002)", "ADD M($003)", "STOR M($004)", "HALT", "$0000000002", "$0000000000"},
       {},
       "M($002) named line 5 ($0000000001) of the text as it was, which is no longer there"},
      {"an instruction made a comment",
       {"LOAD M($003)", "LSH", "LSH", "STOR M($004)", "HALT", "$0000000007", "$0000000000"},
       {"LOAD M($003)", "; LSH", "LSH", "STOR M($004)", "HALT", "$0000000007", "$0000000000"},
       {"LOAD M($002)", "; LSH", "LSH", "STOR M($003)", "HALT", "$0000000007", "$0000000000"},
       ""},
      {"a scratch word just past the program that an inserted word grows over",
       {"LOAD M($002)", "STOR M($003)", "HALT", "$0000000007"},
       {"LOAD M($002)", "STOR M($003)", "HALT", "$0000000001", "$0000000007"},
       {},
       "M($003) names a word that no line placed, and line 5 ($0000000007) now goes there: "
       "the mend cannot move the scratch word for you"},
      {"an expectation names a moved word, and one no line places",
       {"; expect M($003) = 12", "; expect only M($003), m($01f) change", "LOAD M($002)",
        "ADD M($002)", "STOR M($003)", "HALT", "$0000000006", "$0000000000"},
       {"; expect M($003) = 12", "; expect only M($003), m($01f) change", "LOAD M($002)",
        "ADD M($002)", "STOR M($003)", "HALT", "$0000000009", "$0000000006", "$0000000000"},
       {"; expect M($004) = 12", "; expect only M($004), m($01f) change", "LOAD M($003)",
        "ADD M($003)", "STOR M($004)", "HALT", "$0000000009", "$0000000006", "$0000000000"},
       ""},
      {"a self-modifying store whose target moves to the other half; its pointer follows",
       {"LOAD M($002)", "STOR M($001,8:19)", "LOAD M($000)", "HALT", "$0000000002"},
       {"LOAD M($002)", "STOR M($001,8:19)", "LSH", "LOAD M($000)", "HALT", "$0000000002"},
       {"LOAD M($003)", "STOR M($001,28:39)", "LSH", "LOAD M($000)", "HALT", "$0000000003"},
       ""},
      {"a planted return address whose target moves to the other half",
       {"LOAD M($004)", "STOR M($003,28:39)", "JUMP M($003,0:19)", "LSH", "HALT", "LSH", "LSH",
        "JUMP M($000,0:19)", "$0000000002"},
       {"LOAD M($004)", "STOR M($003,28:39)", "JUMP M($003,0:19)", "LSH", "RSH", "HALT", "LSH",
        "LSH", "JUMP M($000,0:19)", "$0000000002"},
       {},
       "$002 (the address in this word) named line 6 (HALT), which now goes to the other half"},
      {"machine code typed as data, moved",
       {"JUMP M($001,0:19)", "HALT", "$FF00000000"},
       {"JUMP M($001,0:19)", "HALT", "$0000000000", "$FF00000000"},
       {},
       "machine code typed as data"},
  };
  for (const TEditCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A text compared with itself has moved nothing, so a mark here would come from the comparison
    // and not from an edit.
    EXPECT_TRUE(FollowAddresses(c.intent, c.intent).Stale.empty());
    const TAddressFollow follow = FollowAddresses(c.intent, c.edited);
    if (c.mended.empty()) {
      ASSERT_FALSE(follow.Unmendable.empty());
      // Just the first reason is searched, and for a part of it, so the order in which reasons are
      // reported matters to these rows.
      EXPECT_NE(follow.Unmendable.front().Reason.find(c.why), std::string::npos)
          << follow.Unmendable.front().Reason;
      EXPECT_FALSE(follow.CanMend());
      // When a mend is refused the text must come back exactly as the student left it, with no
      // address half mended.
      EXPECT_EQ(MendAddresses(c.edited, follow), c.edited);
      continue;
    }
    // The reasons are reported before the assertion below, because a failed ASSERT leaves the
    // whole test and the remaining rows would not run.
    for (const TUnmendable& u : follow.Unmendable) ADD_FAILURE() << u.Reason;
    ASSERT_TRUE(follow.CanMend());
    const TLines mended = MendAddresses(c.edited, follow);
    EXPECT_EQ(mended, c.mended);
    // The mended text is the intent now: nothing is stale in it.
    const TAddressFollow again = FollowAddresses(c.intent, mended);
    EXPECT_TRUE(again.Stale.empty());
  }
}

TEST(AddressFollow, AWordPushedBeyondMemoryCannotBeFollowed) {
  // The two instructions fill word $000 and the 1023 data lines fill the rest, so memory is
  // exactly full with 1025 lines. One more data line makes the last line number 1026 and sends it
  // to word $400, one past the end. The line number in the reason is therefore that of the edited
  // text.
  TLines intent{"LOAD M($3FF)", "HALT"};
  intent.insert(intent.end(), 1023, "$0000000000");  // words $001 to $3FF
  TLines edited = intent;
  edited.insert(edited.begin() + 2, "$0000000001");
  const TAddressFollow follow = FollowAddresses(intent, edited);
  ASSERT_EQ(follow.Unmendable.size(), 1u);
  EXPECT_EQ(follow.Unmendable[0].Reason,
            "M($3FF) named line 1026 ($0000000000), which no longer fits in memory");
  EXPECT_FALSE(follow.CanMend());
}

TEST(AddressFollow, TheMarkSaysWhereTheLineNowGoes) {
  const TLines intent{"LOAD M($002)", "STOR M($00F)", "HALT", "$0000000007"};
  const TLines edited{"LOAD M($002)", "STOR M($00F)", "HALT", "$0000000001", "$0000000007"};
  const TAddressFollow follow = FollowAddresses(intent, edited);
  ASSERT_EQ(follow.Stale.size(), 1u);
  const TStaleAddress& s = follow.Stale[0];
  EXPECT_EQ(s.Line, 1u);
  EXPECT_EQ(s.Column, 7u);
  EXPECT_EQ(s.Length, 4u);
  EXPECT_EQ(s.TargetLine, 5u);
  EXPECT_EQ(s.Text, "M($002) named line 5 ($0000000007), which now goes to $003");
}

// The lines of a file as the front-ends read them.
TLines ReadLines(const std::filesystem::path& path) {
  // Binary mode hands the line endings over as they are in the file, so that ReadProgramLines
  // decides how to split them and not the platform's text mode.
  std::ifstream in(path, std::ios::binary);
  // The extra parentheses around the first iterator are needed: without them the line would
  // declare a function named bytes.
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return ReadProgramLines(bytes);
}

// The state in which a run ended. It owns its machine, so two runs can be kept and compared side
// by side without sharing anything.
struct TEnd {
  std::unique_ptr<TIAS> Machine = std::make_unique<TIAS>();
  ErrorCode Error = NoError;
};

TEnd RunLines(const TLines& lines) {
  TEnd end;
  LoadProgram(*end.Machine, lines);
  Run(*end.Machine, end.Error);
  return end;
}

// Where the words and halves of the sample went once a line was inserted
// at inserted: a placed line's to where that line goes, any other word's
// to itself.
struct TMoves {
  // Indexed by the old word number, giving the new one.
  std::vector<std::uint16_t> Word = std::vector<std::uint16_t>(MemorySize);
  // Indexed by 2 * word for the left half and 2 * word + 1 for the right; the pair is the new word
  // and whether the new half is the right one.
  std::vector<std::pair<std::uint16_t, bool>> Half =
      std::vector<std::pair<std::uint16_t, bool>>(2 * MemorySize);

  // Words that a line fills in the text before and in the text after. PlacedNow copies the
  // all-false Placed, so Placed must be declared first.
  std::vector<bool> Placed = std::vector<bool>(MemorySize), PlacedNow = Placed;
  std::vector<bool> Code = std::vector<bool>(2 * MemorySize);  // a half an instruction placed

  // Needs after to be before with exactly one line added at index inserted; edits within the other
  // lines do no harm as long as their order holds. The tables start as the identity, and the lines
  // that place something then overwrite their own entries.
  TMoves(const TLines& before, const TLines& after, std::size_t inserted) {
    const auto was = PlaceLines(before), now = PlaceLines(after);
    for (std::uint16_t w = 0; w < MemorySize; ++w) {
      Word[w] = w;
      Half[2u * w] = {w, false};
      Half[2u * w + 1] = {w, true};
    }
    for (const TLinePlace& p : was)
      if (p.Kind != TPlaceKind::None && p.Word < MemorySize) Placed[p.Word] = true;
    for (const TLinePlace& p : now)
      if (p.Kind != TPlaceKind::None && p.Word < MemorySize) PlacedNow[p.Word] = true;
    for (std::size_t i = 0; i < before.size(); ++i) {
      const TLinePlace& p = was[i];
      const TLinePlace& q = now[i < inserted ? i : i + 1];
      // A line past the end of memory has no entry in the tables, and indexing with it would run
      // off them.
      if (p.Kind == TPlaceKind::None || p.Word >= MemorySize) continue;
      if (p.Kind == TPlaceKind::Word) {
        Word[p.Word] = static_cast<std::uint16_t>(q.Word);
        Half[2u * p.Word] = {static_cast<std::uint16_t>(q.Word), false};
        Half[2u * p.Word + 1] = {static_cast<std::uint16_t>(q.Word), true};
      } else {
        // Instructions are followed half by half, because two that shared a word can part. If a
        // data word is inserted after the left half of $001, it takes $002, and the instruction
        // that was in the right half of $001 goes to the left half of $003.
        Half[2u * p.Word + (p.Kind == TPlaceKind::Right)] = {static_cast<std::uint16_t>(q.Word),
                                                             q.Kind == TPlaceKind::Right};
        Code[2u * p.Word + (p.Kind == TPlaceKind::Right)] = true;
        // When the halves part, the word as a whole follows its left instruction, so the right one
        // must not overwrite this entry.
        if (p.Kind == TPlaceKind::Left) Word[p.Word] = static_cast<std::uint16_t>(q.Word);
      }
    }
  }
  // An address field has 12 bits and can exceed the memory; such an address names no word and
  // stays as it is.
  std::uint16_t MoveWord(std::uint16_t w) const { return w < MemorySize ? Word[w] : w; }
  // An address as a value: one past a placed word, where an array walk's
  // pointer ends, moves with that word.
  std::uint16_t MoveAddress(std::uint16_t w) const {
    // Example: an array in $004 to $006 moves up by one, and its walk ends with the pointer at
    // $007, where no line placed a word. Word[6] is 7, so the pointer is expected at $008; looking
    // up $007 itself would leave it unmoved.
    if (w > 0 && w < MemorySize && !Placed[w] && Placed[w - 1u])
      return static_cast<std::uint16_t>(Word[w - 1u] + 1);
    return MoveWord(w);
  }
};

// A value as it reads after the moves: equal, or with its low 12 bits moved
// (a pointer).
bool SameThroughMoves(const TWord& was, const TWord& now, const TMoves& moves) {
  // The final value alone does not tell a number from a pointer, so both readings pass: if $002
  // moved to $003, an old $0000000002 may read now as $0000000002 or $0000000003.
  if (was == now) return true;
  TWord pointer = was;
  std::uint8_t op = 0;
  std::uint16_t address = 0;
  // The low 12 bits are the address field of the right half. Writing it back with the same op
  // leaves the upper 28 bits untouched, so a value that differs there still fails.
  DecodeHalf(was, true, op, address);
  WriteHalf(pointer, true, op, moves.MoveAddress(address));
  return pointer == now;
}

// An instruction half as it reads after the moves: its address moved as its
// role says, a jump's or an address store's half changing its opcode.
bool SameHalfThroughMoves(const TWord& was, bool right, const TWord& now, bool nowRight,
                          const TMoves& moves) {
  std::uint8_t op = 0, nowOp = 0;
  std::uint16_t address = 0, nowAddress = 0;
  DecodeHalf(was, right, op, address);
  DecodeHalf(now, nowRight, nowOp, nowAddress);
  // A half with an unknown opcode, no address role or an address outside memory has nothing to
  // follow and must be unchanged. The range check also guards the index into Half below.
  const TInstruction* entry = FindByOpcode(op);
  if (entry == nullptr || entry->Role == TAddressRole::None || address >= MemorySize)
    return op == nowOp && address == nowAddress;
  const bool halfStore =
      entry->Op == Opcode::StoreLeftAddress || entry->Op == Opcode::StoreRightAddress;
  if (entry->Role == TAddressRole::JumpTarget || halfStore) {
    // The opcode itself names the half it aims at, so the target is looked up as a half and not as
    // a word. The remaining opcodes that reach this point aim at the left half.
    const bool targetRight = entry->Op == Opcode::JumpRight ||
                             entry->Op == Opcode::JumpPlusRight ||
                             entry->Op == Opcode::StoreRightAddress;
    const auto [word, side] = moves.Half[2u * address + targetRight];
    // Relies on the left and right forms of an instruction having neighbouring opcodes, the right
    // one higher. If the target of STOR M($001,8:19) moves to the right half, the opcode goes up
    // by one and the line reads STOR M($001,28:39).
    const int moved = side == targetRight ? op : (side ? op + 1 : op - 1);
    return nowOp == moved && nowAddress == word;
  }
  // Other roles take the address as a value, so a pointer kept inside an instruction may also end
  // one past its array.
  return nowOp == op && nowAddress == moves.MoveAddress(address);
}

TEST(AddressFollow, EverySampleKeepsItsMeaningOrSaysItCannotMend) {
  std::vector<std::filesystem::path> samples;
  for (const auto& entry : std::filesystem::directory_iterator(KESTRIN_SAMPLES_DIR))
    if (entry.path().extension() == ".txt") samples.push_back(entry.path());
  // Directory order is unspecified; sorting makes the runs and their output repeatable.
  std::sort(samples.begin(), samples.end());
  // With no samples the loops below would check nothing.
  ASSERT_FALSE(samples.empty());
  std::size_t mended = 0, refused = 0;
  for (const auto& path : samples) {
    const TLines sample = ReadLines(path);
    const auto places = PlaceLines(sample);
    for (std::size_t i = 0; i < sample.size(); ++i) {
      const std::string s = NormalizeLine(sample[i]);
      if (places[i].Kind == TPlaceKind::Word || places[i].Kind == TPlaceKind::None) continue;
      // A word is inserted just after HALT or an unconditional jump, where control does not run on
      // into it; elsewhere the machine would execute the zero word and the two runs could differ
      // for that reason alone. JUMP+ falls through when it is not taken, and its text does not
      // begin with "JUMPM(".
      if (s != "HALT" && s.rfind("JUMPM(", 0) != 0) continue;
      // If nothing after this point places a word, the insertion moves nothing and there is no
      // address to mend.
      bool linesAfter = false;
      for (std::size_t k = i + 1; k < sample.size(); ++k)
        linesAfter |= places[k].Kind != TPlaceKind::None;
      if (!linesAfter) continue;
      SCOPED_TRACE(path.filename().string() + ", a word inserted after line " +
                   std::to_string(i + 1));
      TLines edited = sample;
      edited.insert(edited.begin() + static_cast<std::ptrdiff_t>(i + 1), "$0000000000");
      const TAddressFollow follow = FollowAddresses(sample, edited);
      // Refusing is an accepted outcome here, but it must come with a reason.
      if (!follow.CanMend()) {
        ASSERT_FALSE(follow.Unmendable.empty()) << "nothing to mend, and no reason";
        ++refused;
        continue;
      }
      ++mended;
      const TLines fixed = MendAddresses(edited, follow);
      const TEnd was = RunLines(sample), now = RunLines(fixed);
      // Built from the mended text, which has the same lines in the same order as the edited one,
      // so the inserted line is still at index i + 1.
      const TMoves moves(sample, fixed, i + 1);
      EXPECT_EQ(was.Error, now.Error);
      EXPECT_TRUE(SameThroughMoves(was.Machine->AC, now.Machine->AC, moves));
      EXPECT_TRUE(SameThroughMoves(was.Machine->MQ, now.Machine->MQ, moves));
      // A run that leaves memory ends at a position that no line placed. It has no entry in Half
      // and must be the same in both runs.
      if (was.Machine->PC < MemorySize) {
        const auto [word, side] = moves.Half[2u * was.Machine->PC + was.Machine->RightHalf];
        EXPECT_EQ(now.Machine->PC, word);
        EXPECT_EQ(now.Machine->RightHalf, side);
      } else {
        EXPECT_EQ(now.Machine->PC, was.Machine->PC);
      }
      for (std::uint16_t w = 0; w < MemorySize; ++w) {
        const TWord& old = was.Machine->Memory[w];
        // If an instruction filled either half, the word is compared by halves, because its halves
        // may now lie in different words. A half that no instruction filled is skipped.
        if (moves.Code[2u * w] || moves.Code[2u * w + 1]) {
          for (const bool right : {false, true}) {
            if (!moves.Code[2u * w + right]) continue;
            const auto [word, side] = moves.Half[2u * w + right];
            EXPECT_TRUE(SameHalfThroughMoves(old, right, now.Machine->Memory[word], side, moves))
                << "half " << CellText(w, right);
          }
        } else if (moves.Placed[w] || !moves.PlacedNow[w]) {
          // A word no line placed, where a line of the edited text goes
          // now, is no word of the program's.
          EXPECT_TRUE(SameThroughMoves(old, now.Machine->Memory[moves.MoveWord(w)], moves))
              << "word " << AddressText(w);
        }
      }
    }
  }
  std::cout << "mended " << mended << ", cannot mend " << refused << '\n';
  // Without this the test would pass even if every mend were refused.
  EXPECT_GT(mended, 0u);
}

// Every sample edited at every line (the line deleted, a data word or an
// instruction typed above it): each mark lies within its line, and a mend
// makes no line faulty.
TEST(AddressFollow, EveryEditOfEverySampleGivesMarksInTheirLinesAndSoundMends) {
  for (const auto& entry : std::filesystem::directory_iterator(KESTRIN_SAMPLES_DIR)) {
    if (entry.path().extension() != ".txt") continue;
    const TLines sample = ReadLines(entry.path());
    for (std::size_t i = 0; i < sample.size(); ++i)
      for (const char* edit : {"", "$0000000000", "LSH", "; a comment"}) {
        TLines edited = sample;
        // Points into this copy of the sample and is used for a single change, since erase and
        // insert invalidate it.
        const auto at = edited.begin() + static_cast<std::ptrdiff_t>(i);
        // An edit whose first character is the terminating zero deletes the line; the others are
        // inserted above it.
        if (*edit == '\0') edited.erase(at);
        else edited.insert(at, edit);
        SCOPED_TRACE(entry.path().filename().string() + " at line " + std::to_string(i + 1) +
                     ": \"" + edit + "\"");
        const TAddressFollow follow = FollowAddresses(sample, edited);
        for (const TStaleAddress& s : follow.Stale) {
          // Line numbers start at 1. Both bounds are asserted, not just expected, because the next
          // check indexes edited with Line - 1.
          ASSERT_GE(s.Line, 1u);
          ASSERT_LE(s.Line, edited.size());
          // The column counts from 0, so a mark that reaches the end of its line has Column +
          // Length equal to the line's size.
          EXPECT_LE(s.Column + s.Length, edited[s.Line - 1].size());
        }
        // Refused addresses are marked in the edited text too, so the same bounds apply.
        for (const TUnmendable& u : follow.Unmendable) {
          ASSERT_GE(u.Line, 1u);
          ASSERT_LE(u.Line, edited.size());
          EXPECT_LE(u.Column + u.Length, edited[u.Line - 1].size());
        }
        if (!follow.CanMend()) continue;
        const TLines mended = MendAddresses(edited, follow);
        // A mend rewrites addresses within lines and adds or removes none, so marks and line
        // numbers stay valid.
        ASSERT_EQ(mended.size(), edited.size());
        // The fault counts are compared with each other and not with zero, because the sample or
        // the edit may bring faults of its own that the mend is not there to remove.
        EXPECT_EQ(CheckText(mended).Faults.size(), CheckText(edited).Faults.size());
      }
  }
}

}  // namespace
}  // namespace kestrin
