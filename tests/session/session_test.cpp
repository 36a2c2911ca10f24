// The commands as every front-end performs them, without a window: each
// sequence of commands on a text, the messages they give in order, and the
// machine and modes they leave.
#include "session/session.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "machine/cell_text.h"
#include "tests/support/programs.h"

namespace kestrin {
namespace {

using Lines = std::vector<std::string>;

enum class TDo { Check, Load, Run, Step, Undo, Reload };

struct TSequenceCase {
  const char* Name;
  Lines Text;
  std::vector<TDo> Commands;
  // The messages of the last command, each "I:" or "E:" and its text.
  std::vector<std::string> Messages;
  const char* Cell;  // after the last command
  bool Executing;    // execution mode after it
  // Whether the new view stands behind the messages; if not, the view
  // before the command does, and the new one follows them.
  bool NewViewBehind = true;
};
void PrintTo(const TSequenceCase& c, std::ostream* os) { *os << c.Name; }

std::string Shown(const TMessage& m) {
  return (m.Kind == TMessageKind::Error ? "E:" : "I:") + m.Text;
}

TReply Perform(TSession& session, TDo command, const Lines& text) {
  switch (command) {
    case TDo::Check: return session.Check(text);
    case TDo::Load: return session.Load(text);
    case TDo::Run: return session.Run(text);
    case TDo::Step: return session.Step(text);
    case TDo::Undo: return session.Undo();
    case TDo::Reload: return session.Reload(text);
  }
  return {};
}

const Lines& Sum = test::SumLines;
const Lines Divide{"LOAD M($001)", "DIV M($002)", "$00 00 00 00 2A", "$00 00 00 00 00"};
const std::string Executed = "I:Program was successfully executed";
const std::string Stopped =
    "I:Execution stopped after 65535 steps without reaching the end of the program.\n\r"
    "\"Undo last step\" or \"Reload program\" go on from here.";
const std::string StoppedForEver = Stopped + "\n\rEndless: from step 1 the program repeats every step, cell 000:L.";
// A counter that grows by one a round never repeats its state:
// 000 LOAD M($002) | ADD M($003), 001 STOR M($002) | JUMP M($000,0:19).
const Lines Counter{"LOAD M($002)", "ADD M($003)", "STOR M($002)", "JUMP M($000,0:19)",
                    "$00 00 00 00 00", "$00 00 00 00 01"};

class SessionSequence : public testing::TestWithParam<TSequenceCase> {};

TEST_P(SessionSequence, GivesItsMessagesAndLeavesItsState) {
  const TSequenceCase& c = GetParam();
  TSession session;
  TReply reply;
  for (const TDo command : c.Commands) reply = Perform(session, command, c.Text);
  std::vector<std::string> shown;
  for (const TMessage& m : reply.Messages) shown.push_back(Shown(m));
  EXPECT_EQ(shown, c.Messages);
  EXPECT_EQ(CellText(session.PC(), session.RightHalf()), c.Cell);
  EXPECT_EQ(session.ReadOnly(), c.Executing);
  EXPECT_EQ(reply.Behind->Machine.has_value(), c.NewViewBehind && c.Commands.back() != TDo::Check);
  EXPECT_EQ(reply.After.has_value(), !c.NewViewBehind);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, SessionSequence,
    testing::Values(
        TSequenceCase{"check_correct", Sum, {TDo::Check}, {"I:The text of program is correct"}, "000:L", false},
        TSequenceCase{"check_faulty",
                      {"LOAD M($0A)", "", "HALT"},
                      {TDo::Check},
                      {"I:The text of program is incorrect - 2 error(s)\n\r"
                       "\n\rThe error INVALID_COMMAND_FORMAT has been found on the line 1 - \"LOAD M($0A)\""
                       "\n\rThe error INVALID_COMMAND_FORMAT has been found on the line 2 - \"\""},
                      "000:L", false},
        TSequenceCase{"load_says_nothing", Sum, {TDo::Load}, {}, "000:L", false},
        TSequenceCase{"step_enters_execution", Sum, {TDo::Load, TDo::Step}, {}, "000:R", true},
        TSequenceCase{"step_onto_halt", Sum, {TDo::Load, TDo::Step, TDo::Step, TDo::Step, TDo::Step},
                      {Executed}, "400:L", true},
        TSequenceCase{"run_to_halt", Sum, {TDo::Load, TDo::Run}, {Executed}, "400:L", true},
        TSequenceCase{"run_before_any_load", {}, {TDo::Run}, {Executed}, "400:L", true},
        TSequenceCase{"undo_every_step", Sum, {TDo::Load, TDo::Step, TDo::Step, TDo::Undo, TDo::Undo},
                      {}, "000:L", false},
        TSequenceCase{"reload_leaves_execution", Sum, {TDo::Load, TDo::Run, TDo::Reload}, {}, "000:L", false},
        TSequenceCase{"runtime_error_reloads", Divide, {TDo::Load, TDo::Run},
                      {"E:Runtime error DIVISION_BY_ZERO has been found in the cell $000:R. "
                       "The execution will be terminated!"},
                      "000:L", false, false},
        TSequenceCase{"runtime_error_on_step", Divide, {TDo::Load, TDo::Step, TDo::Step},
                      {"E:Runtime error DIVISION_BY_ZERO has been found in the cell $000:R. "
                       "The execution will be terminated!"},
                      "000:L", false, false},
        TSequenceCase{"endless_run_stops_at_the_limit", {"JUMP M($000,0:19)"}, {TDo::Load, TDo::Run},
                      {StoppedForEver}, "000:L", true},
        TSequenceCase{"long_run_stops_at_the_limit", Counter, {TDo::Load, TDo::Run}, {Stopped}, "001:R", true},
        TSequenceCase{"loop_entered_after_undo", {"LOAD M($002)", "JUMP M($000,20:39)", "$00 00 00 00 01"},
                      {TDo::Load, TDo::Step, TDo::Undo, TDo::Run},
                      {Stopped + "\n\rEndless: from step 2 the program repeats every step, cell 000:R."},
                      "000:R", true},
        TSequenceCase{"failed_load", {"HALT", "LOAD M(G12)"}, {TDo::Load},
                      {"E:'G12' is not a valid integer value."}, "000:L", false, false},
        TSequenceCase{"failed_reload_after_an_error", {"LOAD M($400)", "LOAD M(G12)"},
                      {TDo::Reload, TDo::Run},
                      {"E:Runtime error ACCESS_VIOLATION has been found in the cell $000:L. "
                       "The execution will be terminated!",
                       "E:'G12' is not a valid integer value."},
                      "000:L", false, false},
        TSequenceCase{"too_long_to_load", Lines(2049, "LSH"), {TDo::Load},
                      {"E:The program does not fit in memory: line 2049 needs word 1024."}, "000:L",
                      false, false}),
    [](const testing::TestParamInfo<TSequenceCase>& info) { return std::string(info.param.Name); });

// The step that fills the history says why Run and Step end there, as Run.
TEST(Session, TheStepThatFillsTheHistorySaysWhy) {
  const Lines loop{"JUMP M($000,0:19)"};
  TSession session;
  session.Load(loop);
  for (int i = 0; i < MaxHistory - 1; ++i) ASSERT_TRUE(session.Step(loop).Messages.empty()) << i;
  const TReply last = session.Step(loop);
  ASSERT_EQ(last.Messages.size(), 1u);
  EXPECT_EQ(Shown(last.Messages[0]), StoppedForEver);
  EXPECT_FALSE(session.Enabled("StepButton"));
  EXPECT_FALSE(session.Enabled("RunButton"));
  EXPECT_TRUE(session.Enabled("UndoButton"));
}

TEST(Session, CommandsAreEnabledByTheMachineAlone) {
  TSession session;
  const auto enabled = [&] {
    std::string on;
    for (const char* c : {"NewButton", "OpenButton", "SaveButton", "CheckButton", "LoadButton",
                          "RunButton", "StepButton", "UndoButton", "ResetButton"})
      on += session.Enabled(c) ? '1' : '0';
    return on;
  };
  EXPECT_EQ(enabled(), "111111100");
  session.Load(Sum);
  session.Step(Sum);
  EXPECT_EQ(enabled(), "000001111");
  session.Run(Sum);
  EXPECT_EQ(enabled(), "000000011");
  session.Reload(Sum);
  EXPECT_EQ(enabled(), "111111100");
}

// Check and Information leave the machine view alone; the other commands
// redraw it.
TEST(Session, OnlyCommandsThatChangeTheMachineRedrawIt) {
  TSession session;
  EXPECT_FALSE(session.Check(Sum).Behind->Machine);
  EXPECT_FALSE(session.Information().Behind->Machine);
  EXPECT_FALSE(session.OtherCommand().Machine);
  for (const TReply& reply : {session.Load(Sum), session.Step(Sum), session.Undo()}) {
    ASSERT_TRUE(reply.Behind->Machine);
    EXPECT_FALSE(reply.After);
  }
}

// A word as a grid shows it in each form: the instructions name an opcode
// that is no instruction by its number.
TEST(WordText, EachForm) {
  const struct {
    std::int64_t Value;
    const char* Hex;
    const char* Decimal;
    const char* Instructions;
  } cases[] = {
      {0x0100A0500B, "01 00 A0 50 0B", "4305473547", "LOAD M($00A) | ADD M($00B)"},
      {-12, "80 00 00 00 0C", "-12", "opcode $80 address $000 | opcode $00 address $00C"},
      {0, "00 00 00 00 00", "0", "opcode $00 address $000 | opcode $00 address $000"},
  };
  for (const auto& c : cases) {
    const TWord word = FromInt64(c.Value);
    EXPECT_EQ(WordText(word, TWordForm::Hex), c.Hex);
    EXPECT_EQ(WordText(word, TWordForm::Decimal), c.Decimal);
    EXPECT_EQ(WordText(word, TWordForm::Instructions), c.Instructions);
  }
}

// Words compared a block at a time: those at the blocks' edges as well.
TEST(ShownMemory, FindsEveryDifferingWordAndEveryChangedOne) {
  for (const std::vector<std::uint16_t>& words :
       {std::vector<std::uint16_t>{}, {0}, {31, 32}, {63, 64, 65}, {0, 511, 1023}}) {
    TMemory a{}, b{};
    TChanges changes;
    for (const std::uint16_t w : words) {
      b[w].Bytes[4] = 1;
      changes.Words[w] = true;
    }
    EXPECT_EQ(DifferingWords(a, b), words);
    EXPECT_EQ(ChangedWords(changes), words);
    EXPECT_EQ(ChangedWords(changes, 1).size(), std::min<std::size_t>(words.size(), 1));
  }
}

// The page writes a word's text and its address in place, beside the text
// the window draws: the same characters, every digit among them.
TEST(MachinePicture, WritesAWordAndAnAddressInPlaceAsItsTexts) {
  TIAS machine;
  machine.Memory[0].Bytes = {0x80, 0x01, 0x23, 0x45, 0x67};
  machine.Memory[1023].Bytes = {0x89, 0xAB, 0xCD, 0xEF, 0xFF};
  const TMachinePicture picture(machine);
  for (const std::size_t address : {0u, 1u, 1023u}) {
    std::string text(TMachinePicture::WordLength, '?');
    EXPECT_EQ(picture.WriteWord(address, text.data()), text.data() + text.size());
    EXPECT_EQ(text, picture.Word(address));
  }
  EXPECT_EQ(picture.Word(0), "80 01 23 45 67");
  for (const auto& [address, text] : {std::pair<std::size_t, std::string>{0, "000"}, {0x1F, "01F"},
                                      {0x2A0, "2A0"}, {1023, "3FF"}}) {
    std::string written(3, '?');
    EXPECT_EQ(WriteAddress(address, written.data()), written.data() + 3);
    EXPECT_EQ(written, text);
  }
}

// A front-end that redraws only the words that differ from the last
// picture it was given (the page): after every command, in any order, its
// memory grid is the machine's, and a step rewrites only the words it
// changed.
TEST(ShownMemory, APictureOfTheDifferingWordsKeepsTheGridTheMachines) {
  struct TScreen {
    std::array<std::string, MemorySize> Words;
    TShownMemory Shown;
    std::size_t Written = 0;  // by the last command
    void Draw(const std::optional<TView>& view) {
      if (!view || !view->Machine) return;
      for (const std::uint16_t a : Shown.Differing(*view)) {
        Words[a] = view->Machine->Word(a);
        ++Written;
      }
    }
    void Draw(const TReply& reply) {
      Written = 0;
      Draw(reply.Behind);
      Draw(reply.After);
    }
  };
  // 000 LOAD M($003) | ADD M($004), 001 STOR M($003) | STOR M($005),
  // 002 HALT, 003 5, 004 7: two words written, one after the other.
  const Lines twoStores{"LOAD M($003)", "ADD M($004)", "STOR M($003)", "STOR M($005)", "HALT",
                        "$00 00 00 00 05", "$00 00 00 00 07"};
  const Lines faulty{"HALT", "LOAD M(G12)"};
  TSession session;
  TScreen screen;
  screen.Draw(session.View());
  EXPECT_EQ(screen.Shown.Differing(session.View()), std::vector<std::uint16_t>{});
  struct TCommand {
    const char* Name;
    std::function<TReply()> Do;
    std::optional<std::size_t> Written;  // the words it rewrites, when told
  };
  const std::vector<std::size_t> noBreakpoints;
  const TCommand commands[] = {
      {"load", [&] { return session.Load(twoStores); }, 5},
      {"step without a store", [&] { return session.Step(twoStores); }, 0},
      {"step", [&] { return session.Step(twoStores); }, 0},
      {"step that stores", [&] { return session.Step(twoStores); }, 1},
      {"undo of the store", [&] { return session.Undo(); }, 1},
      {"run", [&] { return session.Run(twoStores); }, 2},
      {"undo after run", [&] { return session.Undo(); }, 0},
      {"back to step 1", [&] { return session.GoBackToStep(1); }, 2},
      {"first part of a watched run", [&] {
         EXPECT_FALSE(session.RunPart(twoStores, noBreakpoints, 3, true));
         return TReply{session.View(), {}, std::nullopt};
       }, 1},
      {"its last part", [&] { return *session.RunPart(twoStores, noBreakpoints, 3, false); }, 1},
      {"run backwards to the load", [&] { return session.RunBack(noBreakpoints); }, 2},
      {"reload", [&] { return session.Reload(twoStores); }, 0},
      {"load of another text", [&] { return session.Load(Divide); }, 5},
      {"run to a run-time error and its reload", [&] { return session.Run(Divide); }, 0},
      {"step", [&] { return session.Step(Divide); }, 0},
      {"step to the error and its reload", [&] { return session.Step(Divide); }, 0},
      {"failed load", [&] { return session.Load(faulty); }, 2},
      {"load after it", [&] { return session.Load(twoStores); }, 5},
      {"run again", [&] { return session.Run(twoStores); }, 2},
      {"back to the write of M($005)", [&] { return session.GoBackToWrite(5); }, 1},
  };
  for (const TCommand& command : commands) {
    SCOPED_TRACE(command.Name);
    screen.Draw(command.Do());
    if (command.Written) {
      EXPECT_EQ(screen.Written, *command.Written);
    }
    for (std::size_t a = 0; a < MemorySize; ++a)
      ASSERT_EQ(screen.Words[a], ToHexText(session.Memory()[a])) << "word " << a;
  }
  // Once forgotten, the next picture is drawn whole.
  screen.Shown.Forget();
  EXPECT_EQ(screen.Shown.Differing(session.View()).size(), MemorySize);
}

// 000 LOAD M($004) | SUB M($005), 001 STOR M($004) | JUMP+ M($000,0:19),
// 002 HALT, 003 0, 004 2, 005 1: the store on line 3 runs once a round, while
// M($004) counts 2, 1, 0, -1.
TEST(Session, RunStopsAtBreakpointsButNotOnTheInstructionItStartsOn) {
  const Lines text{"LOAD M($004)", "SUB M($005)", "STOR M($004)", "JUMP+ M($000,0:19)",
                   "HALT", "; data", "$00 00 00 00 00", "$00 00 00 00 02", "$00 00 00 00 01"};
  TSession session;
  session.Load(text);
  const std::size_t breakpoints[] = {3};
  std::vector<std::string> stops;
  for (int i = 0; i < 4; ++i) {
    const TReply reply = session.Run(text, breakpoints);
    ASSERT_EQ(reply.Messages.size(), 1u);
    stops.push_back(Shown(reply.Messages[0]));
    if (!session.Enabled("RunButton")) break;
  }
  const std::string atLine3 = "I:Execution stopped at the breakpoint on the line 3, before the cell $001:L.";
  EXPECT_EQ(stops, (std::vector<std::string>{atLine3, atLine3, atLine3, Executed}));
  EXPECT_EQ(session.Memory()[4], (TWord{{0x80, 0, 0, 0, 1}}));  // 2 - 1 - 1 - 1
}

// A run in parts of any size ends as one Run: the same messages, the same
// history (so Undo goes back step by step), what it changed counted from
// its start; the parts before the stop give nothing.
TEST(Session, ARunInPartsStopsWhereRunStopsWithTheSameReplyAndHistory) {
  const Lines countdown{"LOAD M($004)", "SUB M($005)", "STOR M($004)", "JUMP+ M($000,0:19)",
                        "HALT", "$00 00 00 00 00", "$00 00 00 00 02", "$00 00 00 00 01"};
  const Lines endless{"JUMP M($000,0:19)"};
  struct TCase {
    const char* Name;
    const Lines& Text;
    std::vector<std::size_t> Breakpoints;
  };
  const TCase cases[] = {
      {"the end", countdown, {}},
      {"a breakpoint", countdown, {3}},
      {"a breakpoint on the first instruction, passed at the start", countdown, {1}},
      {"a run-time error", Divide, {}},
      {"the step limit", endless, {}},
  };
  for (const TCase& c : cases) {
    for (const std::size_t partSize : {1u, 3u, 1000u}) {
      SCOPED_TRACE(std::string(c.Name) + ", parts of " + std::to_string(partSize));
      TSession whole;
      whole.Load(c.Text);
      const TReply expected = whole.Run(c.Text, c.Breakpoints);
      TSession parts;
      parts.Load(c.Text);
      std::optional<TReply> reply;
      std::size_t count = 0;
      for (bool first = true; !reply; first = false, ++count) {
        reply = parts.RunPart(c.Text, c.Breakpoints, partSize, first);
        if (!reply) {
          EXPECT_EQ(parts.Steps(), (count + 1) * partSize);
        }
      }
      EXPECT_EQ(reply->Messages, expected.Messages);
      EXPECT_EQ(reply->After.has_value(), expected.After.has_value());
      // What the run changed, as the picture drawn at its end names it.
      const auto changes = [](const TReply& r) { return r.After ? r.After->Changes : r.Behind->Changes; };
      EXPECT_EQ(changes(*reply), changes(expected));
      EXPECT_EQ(reply->FailedCycle.has_value(), expected.FailedCycle.has_value());
      EXPECT_EQ(parts.Steps(), whole.Steps());
      EXPECT_EQ(parts.Memory(), whole.Memory());
      EXPECT_EQ(CellText(parts.PC(), parts.RightHalf()),
                CellText(whole.PC(), whole.RightHalf()));
      EXPECT_EQ(parts.Changed().AC, whole.Changed().AC);
      EXPECT_EQ(parts.Changed().Words, whole.Changed().Words);
      if (parts.Steps() > 0) {
        parts.Undo();
        whole.Undo();
        EXPECT_EQ(parts.AC(), whole.AC());
        EXPECT_EQ(CellText(parts.PC(), parts.RightHalf()),
                  CellText(whole.PC(), whole.RightHalf()));
      }
    }
  }
}

TEST(Session, KnowsTheLineOfTheNextInstructionAndWhatAStepChanged) {
  TSession session;
  EXPECT_EQ(session.NextLine(), 0u);  // nothing loaded
  session.Load(Sum);
  EXPECT_EQ(session.NextLine(), 2u);
  session.Step(Sum);
  EXPECT_EQ(session.NextLine(), 3u);
  EXPECT_TRUE(session.Changed().AC);
  EXPECT_FALSE(session.Changed().MQ);
  EXPECT_TRUE(session.Changed().Words.none());
  session.Step(Sum);
  session.Step(Sum);  // STOR M($004)
  EXPECT_EQ(session.NextLine(), 5u);
  EXPECT_FALSE(session.Changed().AC);
  EXPECT_EQ(session.Changed().Words.count(), 1u);
  EXPECT_TRUE(session.Changed().Words[4]);
  session.Undo();  // takes the store back: the same word changes again
  EXPECT_TRUE(session.Changed().Words[4]);
  EXPECT_EQ(session.NextLine(), 4u);
  session.Run(Sum);
  EXPECT_EQ(session.NextLine(), 0u);  // the end
  session.Check(Sum);
  EXPECT_TRUE(session.Changed().Words.none());
}

// Behind a run-time error's message the view is the one before the failing
// step: what the step before it changed, and the failing step as the last
// step; after the message, the new load, which has changed nothing.
TEST(Session, TheViewBehindARunTimeErrorKeepsTheChangesBeforeIt) {
  TSession session;
  session.Load(Divide);
  session.Step(Divide);  // LOAD M($001)
  const TReply failed = session.Step(Divide);  // DIV M($002)
  ASSERT_TRUE(failed.Behind && failed.After);
  EXPECT_EQ(failed.Behind->Changes, "changed: AC");
  EXPECT_EQ(failed.Behind->LastStep.substr(0, 18), "DIV M($002) at 000");
  EXPECT_EQ(failed.After->Changes, "");
  EXPECT_EQ(failed.After->LastStep, "");
}

// The Last step box's line of what the last command changed.
TEST(Session, NamesWhatTheLastCommandChanged) {
  TSession session;
  EXPECT_EQ(session.Load(Sum).Behind->Changes, "");
  EXPECT_EQ(session.Step(Sum).Behind->Changes, "changed: AC");
  session.Step(Sum);
  EXPECT_EQ(session.Step(Sum).Behind->Changes, "changed: M($004)");  // STOR M($004)
  // An Undo tells what it undid, not what the step now last changed.
  EXPECT_EQ(session.Undo().Behind->Changes, "undone: step 3, M($004)");
  EXPECT_EQ(session.Information().Behind->Changes, "");
  EXPECT_EQ(session.Run(Sum).Behind->Changes, "2 steps; changed: M($004)");
  session.Reload(Sum);
  EXPECT_EQ(session.Run(Sum).Behind->Changes, "4 steps; changed: M($004), AC");
  EXPECT_EQ(session.OtherCommand().Changes, "");

  // A step that wrote nothing undone, then several at once, then the last
  // one: back at the load, in editing mode, the box is empty.
  session.Reload(Sum);
  session.Run(Sum);
  const TView halt = *session.Undo().Behind;
  EXPECT_EQ(halt.Changes, "undone: step 4");
  EXPECT_EQ(halt.ChangesCounted, "undone: step 4");
  const TView some = *session.GoBackToStep(2).Behind;
  EXPECT_EQ(some.Changes, "undone: steps 2 to 3, M($004), AC");
  EXPECT_EQ(some.ChangesCounted, "undone: steps 2 to 3, 1 word and AC");
  const TView back = *session.Undo().Behind;
  EXPECT_FALSE(back.ReadOnly);
  EXPECT_EQ(back.Changes, "");
  EXPECT_EQ(back.ChangesCounted, "");
  EXPECT_EQ(back.ChangesWhole, "");

  TChanges changes;
  EXPECT_EQ(ChangesText(changes), "nothing");
  EXPECT_EQ(ChangesText(changes, TChangesForm::Counted), "nothing");
  changes.MQ = true;
  for (const std::size_t word : {0x3FF, 5, 6, 7, 8}) changes.Words[word] = true;
  EXPECT_EQ(ChangesText(changes), "M($005), M($006), M($007), 2 more words, MQ");
  EXPECT_EQ(ChangesText(changes, TChangesForm::Counted), "5 words and MQ");
  EXPECT_EQ(ChangesText(changes, TChangesForm::Whole), "M($005), M($006), M($007), M($008), M($3FF), MQ");
  changes.Words[8] = false;
  EXPECT_EQ(ChangesText(changes), "M($005), M($006), M($007), 1 more word, MQ");
  changes.AC = true;
  EXPECT_EQ(ChangesText(changes, TChangesForm::Counted), "4 words, AC and MQ");
  // The whole list, eight names a line, up to its limit.
  TChanges many;
  for (std::size_t word = 0; word < 100; ++word) many.Words[word] = true;
  const std::string whole = ChangesText(many, TChangesForm::Whole);
  EXPECT_EQ(whole.substr(0, 80),
            "M($000), M($001), M($002), M($003), M($004), M($005), M($006), M($007),\n\rM($008)");
  EXPECT_TRUE(whole.ends_with("M($03F),\n\r36 more words")) << whole;
  many = {};
  many.AC = true;
  EXPECT_EQ(ChangesText(many, TChangesForm::Counted), "AC");
}

// Once the text differs from the one loaded, no aid comes from that load:
// no next line, no lines in the readings, no breakpoints by line.
TEST(Session, AidsOfALoadGoWhenTheTextChanges) {
  TSession session;
  EXPECT_FALSE(session.TextEdited());  // nothing loaded: nothing to take away
  session.Load(Sum);
  EXPECT_EQ(session.NextLine(), 2u);
  EXPECT_NE(session.Reading(0).find("Placed by line 2"), std::string::npos);
  const std::optional<TView> edited = session.TextEdited();
  ASSERT_TRUE(edited);
  EXPECT_FALSE(edited->Machine);
  EXPECT_EQ(edited->NextLine, 0u);
  EXPECT_FALSE(session.TextEdited());  // already gone
  EXPECT_TRUE(session.TextChangedSinceLoad());
  const Lines other{"; another text", "; of comments"};
  EXPECT_EQ(session.Check(other).Behind->NextLine, 0u);
  EXPECT_EQ(session.Reading(0).find("Placed by"), std::string::npos);
  EXPECT_EQ(session.NextWord(), 0);  // the machine is still the loaded one

  // The breakpoint on line 4 of the text as typed stops nothing.
  const std::size_t breakpoints[] = {4};
  EXPECT_EQ(Shown(session.Run(other, breakpoints).Messages.at(0)), Executed);
  session.Reload(Sum);
  EXPECT_FALSE(session.TextChangedSinceLoad());
  EXPECT_EQ(session.NextLine(), 2u);
}

TEST(Session, CheckAndLoadKeepTheFaultyLinesWithTheirReasons) {
  const Lines text{"LOD M($001)", "HALT", ""};
  TSession session;
  session.Check(text);
  ASSERT_EQ(session.Faults().size(), 2u);
  EXPECT_EQ(session.Faults()[0].Number, 1u);
  EXPECT_EQ(session.Faults()[0].Reason, "unknown instruction \"LOD\"");
  EXPECT_EQ(session.Faults()[1].Number, 3u);
  session.Check(Sum);
  EXPECT_TRUE(session.Faults().empty());
  session.Load(text);
  EXPECT_EQ(session.Faults().size(), 2u);
}

TEST(Session, TheLastStepAndAFailingOneAreExplained) {
  TSession session;
  EXPECT_EQ(session.NextWord(), -1);  // nothing loaded
  session.Load(Sum);
  EXPECT_FALSE(session.LastStep());
  session.Step(Sum);
  session.Step(Sum);
  EXPECT_EQ(session.NextWord(), 1);
  ASSERT_TRUE(session.LastStep());
  EXPECT_EQ(session.LastStep()->Cell, "000:R");
  session.Undo();
  EXPECT_EQ(session.LastStep()->Cell, "000:L");
  session.Undo();
  EXPECT_FALSE(session.LastStep());
  EXPECT_EQ(session.Step(Sum).Behind->LastStep, "LOAD M($002) at 000:L\n\rAC := 5");

  // Behind the error the view before the run, but for the failing step as
  // it stood before the reload that follows the error; the reloaded machine
  // after it.
  const Lines division{"LOAD M($001)", "DIV M($002)", "$0000000064", "$0000000000"};
  session.Load(division);
  const TReply reply = session.Run(division);
  EXPECT_FALSE(reply.Behind->Machine);
  EXPECT_EQ(reply.Behind->LastStep, "DIV M($002) at 000:R\n\rAC 100 ÷ 0: division by zero");
  EXPECT_EQ(reply.Behind->NextLine, 1u);
  ASSERT_TRUE(reply.After && reply.After->Machine);
  EXPECT_EQ(reply.After->Machine->Word(2), "00 00 00 00 00");
  EXPECT_EQ(reply.After->LastStep, "");
  EXPECT_FALSE(session.LastStep());  // reloaded
  session.Load(Sum);
  session.Run(Sum);
  EXPECT_EQ(session.NextWord(), -1);  // the end
}

}  // namespace
}  // namespace kestrin
