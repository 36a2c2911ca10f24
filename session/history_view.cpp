// The history's answers and the commands that go back, of TSession.
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "machine/cell_text.h"
#include "machine/errors.h"
#include "machine/readings.h"
#include "session/session.h"

namespace kestrin {
namespace {

// A data word's line placed both halves; instruction halves come from lines
// of their own.
bool PlacedAsInstructions(const TLoadOrigins& origins, TPlace target) {
  // AC and MQ are numbered after the memory's words and have no halves in Lines, so they must not
  // reach the lookup below.
  if (target >= MemorySize) return false;
  // Halves are indexed 2 * word, plus 1 for the right one. Word 3 looks at Lines[6] and Lines[7]:
  // 7 and 7 is one data line, so false; 4 and 5 are two instruction lines, so true. A left half of
  // 0 means that no line placed it, and the word reads as a number.
  const std::uint32_t left = origins.Lines[2u * target];
  return left != 0 && left != origins.Lines[2u * target + 1];
}

std::string ValueText(const TWord& word, bool asInstructions) {
  return asInstructions ? InstructionsText(word) : DecimalText(word);
}

// A change that the written forms do not show (an address under HALT or
// LSH, say) shows the words in hexadecimal too.
void ChangeTexts(const TWord& before, const TWord& after, bool asInstructions,
                 std::string& beforeText, std::string& afterText) {
  beforeText = ValueText(before, asInstructions);
  afterText = ValueText(after, asInstructions);
  if (beforeText == afterText && before != after) {
    beforeText += " (" + ToHexText(before) + ")";
    afterText += " (" + ToHexText(after) + ")";
  }
}

std::string Change(const TWord& before, const TWord& after, bool asInstructions) {
  std::string beforeText, afterText;
  ChangeTexts(before, after, asInstructions, beforeText, afterText);
  return beforeText + " → " + afterText;
}

// "ADD M($003) at 000:R (line 2)"
std::string Where(const TValueLink& link) {
  std::string text = link.Instruction + " at " + link.Cell;
  if (link.Line != 0) text += " (line " + std::to_string(link.Line) + ")";
  return text;
}

constexpr std::string_view EmptyHistoryText = "The history is empty: no step has been taken since the load.";

TReply InformationReply(std::string text) {
  return {std::nullopt, {{TMessageKind::Information, std::move(text)}}, std::nullopt};
}

std::string NotWrittenText(TPlace target) {
  return PlaceName(target) + " has not been written since the load.";
}

std::string_view KeyOf(THistoryAid aid) {
  for (const THistoryKey& key : HistoryKeys)
    if (key.Aid == aid) return key.Key;
  return {};
}

std::string NoStepText(std::string_view step, std::uint32_t steps) {
  // An empty step means that nothing was typed, so the text asks for a number instead of quoting
  // one.
  std::string text = step.empty() ? std::string("Give the number of a step: ")
                                  : "There is no step " + std::string(step) + ": ";
  if (steps == 0) return text + "no step has been executed since the load.";
  return text + "the history holds steps 1 to " + std::to_string(steps) + ".";
}

}  // namespace

// Brings the index up to the machine's present history before handing it out. Call it before Link,
// which reads Trace.Index directly and does no update of its own.
const THistoryIndex& TSession::Index() const {
  Trace.Index.Update(Machine);
  return Trace.Index;
}

// Builds the items of one step and joins their texts into the link's single line. The step must be
// one the index already covers: LastWrite and Chain both go through Index() first and pass step
// numbers that came from it.
TValueLink TSession::Link(std::uint32_t step) const {
  const TStepDetail detail = Trace.Index.Detail(step, Machine);
  const auto opcode = static_cast<Opcode>(detail.Opcode);
  // An address store changes part of an instruction, so the words it touches read as instructions
  // even where the load placed a data word. The test on MemorySize in the lambda below keeps AC
  // and MQ decimal in the same step.
  const bool addressStore = opcode == Opcode::StoreLeftAddress || opcode == Opcode::StoreRightAddress;
  const auto asInstructions = [&](TPlace target) {
    return target < MemorySize && (addressStore || PlacedAsInstructions(Origins, target));
  };
  // Lines belong to the text that was loaded; none once it is edited.
  const auto lineOf = [&](std::uint16_t word, bool rightHalf) {
    // A line of 0 makes Where leave out its "(line n)" and makes a value read say just "as
    // loaded".
    return Edited ? 0u : Origins.LineOf(word, rightHalf);
  };
  TValueLink link{step,
                  CellText(detail.PC, detail.RightHalf),
                  WrittenForm(detail.Opcode, detail.Address),
                  lineOf(detail.PC, detail.RightHalf),
                  {},
                  {},
                  {}};
  link.Text = "Step " + std::to_string(step) + ": " + Where(link) + ":";
  for (const TValueChange& change : detail.Wrote) {
    const bool instructions = asInstructions(change.Target);
    TWriteItem item{change.Target,
                    PlaceName(change.Target),
                    change.Before,
                    change.After,
                    {},
                    {},
                    {}};
    ChangeTexts(change.Before, change.After, instructions, item.BeforeText, item.AfterText);
    item.Text = item.Name + " " + item.BeforeText + " → " + item.AfterText;
    link.Text += (link.Wrote.empty() ? " " : ", ") + item.Text;
    link.Wrote.push_back(std::move(item));
  }
  for (const TValueRead& read : detail.Read) {
    TReadItem item{read.Target, PlaceName(read.Target), read.Value,
                   ValueText(read.Value, asInstructions(read.Target)), read.Writer, 0, {}};
    // Asking for the left half is enough for a data word, whose line placed both halves; for a
    // word of two instructions it names the left one's line. Registers keep 0, as no line places
    // them.
    if (read.Writer == 0 && read.Target < MemorySize) item.Line = lineOf(read.Target, false);
    const std::string source = read.Writer != 0 ? "step " + std::to_string(read.Writer)
                               : item.Line != 0 ? "as loaded by line " + std::to_string(item.Line)
                                                : "as loaded";
    item.Text = item.Name + " " + item.ValueText + " (" + source + ")";
    link.Read.push_back(std::move(item));
  }
  // The test for the first item comes before the one for the last, so a single read still gets ",
  // from ". Two reads give ", from A and B", three give ", from A, B and C".
  for (std::size_t i = 0; i < link.Read.size(); ++i)
    link.Text += (i == 0 ? ", from " : i + 1 == link.Read.size() ? " and " : ", ") + link.Read[i].Text;
  return link;
}

std::optional<TValueLink> TSession::LastWrite(TPlace target) const {
  const std::uint32_t writer = Index().LastWriter(target);
  if (writer == 0) return std::nullopt;
  return Link(writer);
}

std::string TSession::LastWriteText(TPlace target) const {
  // Before any step the answer is empty, which a caller can tell from the sentence for a place
  // that the steps so far left alone.
  if (Machine.History.Count == 0) return {};
  const std::optional<TValueLink> link = LastWrite(target);
  if (!link) return "Not written since the load";
  std::string text = "Last written at step " + std::to_string(link->Step) + " by " + Where(*link);
  for (const TWriteItem& item : link->Wrote)
    if (item.Target == target) text += ": " + item.BeforeText + " → " + item.AfterText;
  return text;
}

// Gives up to count links of the chain of target, starting at link first (from 0). The walk kept
// in Trace only moves forward: after links 0 to 9 a call with first 10 goes straight on, one with
// first 25 skips 15 links, and one with first 0 starts again. A change of target or of the index's
// generation also starts it again, since the old position would belong to another chain.
TChainPage TSession::Chain(TPlace target, std::size_t first, std::size_t count) const {
  const THistoryIndex& index = Index();
  // The walk goes on from where the last page ended, so that reading a
  // long chain page by page costs each page only its own links.
  if (Trace.WalkTarget != target || Trace.WalkGeneration != index.Generation() ||
      Trace.Walk.Given() > first) {
    Trace.Walk.Start(index, target);
    Trace.WalkTarget = target;
    Trace.WalkGeneration = index.Generation();
  }
  // Given() is tested before Next(), so the walk stops exactly at first and the link numbered
  // first is left for the page.
  while (Trace.Walk.Given() < first && Trace.Walk.Next(index) != 0) {
  }
  TChainPage page{first, {}, false};
  // The chain ended before first: the page is empty and More stays false.
  if (Trace.Walk.Given() < first) return page;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t step = Trace.Walk.Next(index);
    if (step == 0) break;
    page.Links.push_back(Link(step));
  }
  page.More = !Trace.Walk.AtEnd();
  return page;
}

// Lists AC, MQ and then the memory by rising address, leaving out places with no writes. What
// counts is the writing, not a difference: a place written back to its loaded value is listed with
// the same text on both sides of the arrow.
std::vector<TWrittenPlace> TSession::WrittenPlaces() const {
  const THistoryIndex& index = Index();
  std::vector<TWrittenPlace> places;
  const auto add = [&](TPlace target, const TWord& loaded, const TWord& current) {
    const std::uint32_t writes = index.Writes(target);
    if (writes == 0) return;
    // Only the load's placement decides here, unlike in Link, where an address store makes its
    // word read as instructions whatever the load placed there.
    const bool instructions = PlacedAsInstructions(Origins, target);
    TWrittenPlace place{target, PlaceName(target), writes, index.LastWriter(target), loaded,
                        current, instructions, {}};
    place.Text = place.Name + (instructions ? ", instructions" : "") + ": written " +
                 (writes == 1 ? std::string("once") : std::to_string(writes) + " times") +
                 ", last at step " + std::to_string(place.LastStep) + ": " +
                 Change(loaded, current, instructions);
    places.push_back(std::move(place));
  };
  add(PlaceAC, Loaded.AC, Machine.AC);
  add(PlaceMQ, Loaded.MQ, Machine.MQ);
  for (std::uint16_t a = 0; a < MemorySize; ++a) add(a, Loaded.Memory[a], Machine.Memory[a]);
  return places;
}

// Undoes the given step as well, so that it is the next to execute. With 5 steps taken, going back
// to step 3 undoes 5, 4 and 3 and leaves a Count of 2. Step 0 has to be refused first, because
// Count >= 0 holds for every unsigned Count and would never end the loop.
TReply TSession::GoBackToStep(std::uint32_t step) {
  const std::uint32_t steps = Machine.History.Count;
  if (step == 0 || step > steps)
    return {std::nullopt, {{TMessageKind::Error, NoStepText(std::to_string(step), steps)}}, std::nullopt};
  const TChangeRecord::TValues before = Record.Values(Machine);
  while (Machine.History.Count >= step) kestrin::Undo(Record.Changing(Machine));
  Record.Note(Machine, before, false);
  return Redrawn();
}

// Makes step the next one to execute, backwards or forwards. With 5 steps taken, 1 to 5 go back by
// Undo, 6 is where the machine already stands, and 9 runs 9 - 1 - 5 = 3 more steps, so that step 9
// is next if nothing stops the run earlier.
TReply TSession::GoToStep(std::uint32_t step, const TProgramLines& lines) {
  const std::uint32_t steps = Machine.History.Count;
  if (step != 0 && step <= steps) return GoBackToStep(step);
  // Forward only while Step could take the next one.
  if (step == 0 || !Enabled("StepButton"))
    return {std::nullopt, {{TMessageKind::Error, NoStepText(std::to_string(step), steps)}}, std::nullopt};
  if (step == steps + 1) {
    // Its instruction is next already: nothing changes.
    Record.Forget();
    return Redrawn();
  }
  // The count is at least 1, since step is at least steps + 2 here. A reply from RunPart goes to
  // the front-end as it is; without one, the new state is drawn.
  std::optional<TReply> reply = RunPart(lines, {}, step - 1 - steps, true);
  return reply ? std::move(*reply) : Redrawn();
}

TReply TSession::GoToTypedStep(std::string_view typed, const TProgramLines& lines) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!typed.empty() && blank(typed.front())) typed.remove_prefix(1);
  while (!typed.empty() && blank(typed.back())) typed.remove_suffix(1);
  std::uint64_t step = 0;
  // The largest 32-bit number, 4294967295, has ten digits. Ten digits cannot overflow the 64-bit
  // step, so the range can be checked after the loop and before the narrowing cast. Leading zeros
  // count towards the ten.
  bool number = !typed.empty() && typed.size() <= 10;
  for (const char c : typed) {
    // Once a character is not a digit, number stays false and step stops growing.
    number = number && c >= '0' && c <= '9';
    if (number) step = step * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (number && step != 0 && step <= std::numeric_limits<std::uint32_t>::max())
    return GoToStep(static_cast<std::uint32_t>(step), lines);
  return {std::nullopt, {{TMessageKind::Error, NoStepText(typed, Machine.History.Count)}}, std::nullopt};
}

// GoBackToStep undoes the writer too, so the place then holds the value it had before that write,
// with the writing instruction next.
TReply TSession::GoBackToWrite(TPlace target) {
  const std::uint32_t writer = Index().LastWriter(target);
  if (writer == 0) return InformationReply(NotWrittenText(target));
  return GoBackToStep(writer);
}

TReply TSession::RunBack(std::span<const std::size_t> breakpointLines) {
  // Also what lets the do loop below undo once before it tests Count.
  if (Machine.History.Count == 0) return {std::nullopt, {}, std::nullopt};
  const TChangeRecord::TValues before = Record.Values(Machine);
  // The breakpoints stand on the text as it is now, as for Run: once it
  // differs from the one loaded, none stops the way back.
  const std::bitset<2 * MemorySize> stops =
      Edited ? std::bitset<2 * MemorySize>{} : BreakpointHalves(Origins, breakpointLines);
  // As Run leaves the breakpoint it starts on, so RunBack: at least one
  // step goes back before a breakpoint can stop it.
  do {
    // The stop is tested after the Undo, when PC and RightHalf name the instruction that would
    // execute next: 005:R is bit 2 * 5 + 1 = 11. The run back thus halts in front of the
    // instruction with the breakpoint, and with no stop on the way it ends at the load.
    kestrin::Undo(Record.Changing(Machine));
  } while (Machine.History.Count > 0 && !stops[2u * Machine.PC + (Machine.RightHalf ? 1u : 0u)]);
  Record.Note(Machine, before, false);
  return Redrawn();
}

TReply TSession::HistoryKey(THistoryAid aid, std::span<const std::string> lines,
                            std::size_t cursorLine, std::span<const std::size_t> breakpointLines) {
  if (Machine.History.Count == 0) return InformationReply(std::string(EmptyHistoryText));
  switch (aid) {
    case THistoryAid::LineOrigin:
    case THistoryAid::BackToLineWrite: {
      // The word is worked out from the lines passed in, not from the load's origins, so after an
      // edit it is the word the line would place now.
      const std::optional<std::uint16_t> word = WordOfLine(lines, cursorLine);
      if (!word)
        return InformationReply("Line " + std::to_string(cursorLine) +
                                " places no word: put the cursor on a line of an instruction or a "
                                "data word.");
      return aid == THistoryAid::LineOrigin ? ChainBox(*word) : GoBackToWrite(*word);
    }
    case THistoryAid::ACOrigin: return ChainBox(PlaceAC);
    case THistoryAid::MQOrigin: return ChainBox(PlaceMQ);
    case THistoryAid::BackToACWrite: return GoBackToWrite(PlaceAC);
    case THistoryAid::BackToMQWrite: return GoBackToWrite(PlaceMQ);
    case THistoryAid::RunBack: return RunBack(breakpointLines);
    case THistoryAid::Written: return WrittenBox();
  }
  // Reached only by a value outside the enumeration, as each case above returns.
  return {};
}

// Shows one page of the chain for each call and remembers in Trace where the next begins. A chain
// of 25 links shows 0 to 9, 10 to 19 and 20 to 24, and then starts again from the newest.
TReply TSession::ChainBox(TPlace target) {
  if (Machine.History.Count == 0) return InformationReply(std::string(EmptyHistoryText));
  const std::optional<TValueLink> last = LastWrite(target);
  if (!last) return InformationReply(NotWrittenText(target));
  const std::uint64_t generation = Index().Generation();
  // BoxNext counts links of one chain in one state of the history; kept for another, it would skip
  // that chain's newest links.
  if (Trace.BoxTarget != target || Trace.BoxGeneration != generation) {
    Trace.BoxTarget = target;
    Trace.BoxGeneration = generation;
    Trace.BoxNext = 0;
  }
  const TChainPage page = Chain(target, Trace.BoxNext, ChainBoxLinks);
  Trace.BoxNext = page.More ? page.First + page.Links.size() : 0;

  std::string value;
  // The value comes from the last write and not from the page, so the heading of a continued page
  // still gives the present value.
  for (const TWriteItem& item : last->Wrote)
    if (item.Target == target) value = item.AfterText;
  std::string text = "Where the value of " + PlaceName(target) + ", " + value + ", came from" +
                     (page.First == 0 ? ", newest step first:" : ", continued:");
  for (const TValueLink& link : page.Links) (text += LineBreak) += link.Text;
  if (page.More) {
    // A memory word's chain is asked for by the cursor's line, so its key is the one of
    // LineOrigin.
    const std::string_view key = KeyOf(target == PlaceAC   ? THistoryAid::ACOrigin
                                       : target == PlaceMQ ? THistoryAid::MQOrigin
                                                           : THistoryAid::LineOrigin);
    (text += LineBreak) += "Steps before these made it too: " + std::string(key) + " again shows them.";
  }
  return InformationReply(std::move(text));
}

TReply TSession::WrittenBox() const {
  const std::uint32_t steps = Machine.History.Count;
  if (steps == 0) return InformationReply(std::string(EmptyHistoryText));
  const std::vector<TWrittenPlace> places = WrittenPlaces();
  std::string text = "Since the load, " + std::to_string(steps) + (steps == 1 ? " step" : " steps") +
                     (places.empty() ? " wrote nothing." : " wrote:");
  std::string rewritten;
  for (const TWrittenPlace& place : places) {
    (text += LineBreak) += place.Text;
    // The places listed have all been written, so the flag for instructions alone shows that the
    // program changed its own code.
    if (place.Instructions) (rewritten += rewritten.empty() ? "" : ", ") += place.Name;
  }
  if (!rewritten.empty())
    ((text += LineBreak) += "The program rewrote its own instructions: ") += rewritten + ".";
  return InformationReply(std::move(text));
}

}  // namespace kestrin
