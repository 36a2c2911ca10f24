/*
 * Answers questions about the steps in the machine's history and moves the machine along it.
 * Questions go through IndexOf, which brings the index up to date with the machine; Link then puts
 * one step into words, and Chain follows a value back from step to step. Going back undoes steps
 * here and notes the changes, while going forward only returns the number of steps for the session
 * to run. Steps are numbered from 1, and 0 stands for no step. The chain's walk and the box's page
 * are kept between calls and start afresh when the place or the index's generation changes.
 */
#include "session/time_machine.h"

#include <bitset>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "machine/cell_text.h"
#include "machine/errors.h"
#include "machine/readings.h"
#include "session/editor_aids.h"

namespace kestrin {
namespace {

// A data word's line placed both halves; instruction halves come from lines
// of their own.
bool PlacedAsInstructions(const TLoadOrigins& origins, TPlace target) {
  // AC and MQ lie beyond the memory and have no lines, so this test also keeps the index below in
  // range.
  if (target >= MemorySize) return false;
  const std::uint32_t left = origins.Lines[2u * target];
  return left != 0 && left != origins.Lines[2u * target + 1];
}

// A place's name, and the name its word has from the loaded text's
// comments: "Word $005 (count)".
std::string NamedPlace(const TLastLoad& load, TPlace target) {
  std::string name = PlaceName(target);
  const std::span<const std::string> names = load.ShownNames();
  // The list of names may be shorter than the number of places, or empty, so the length is tested
  // before the name is read.
  if (target < names.size() && !names[target].empty()) ((name += " (") += names[target]) += ')';
  return name;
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

// An empty step means that nothing was typed, and the text then asks for a number instead of
// naming one that does not exist.
std::string NoStepText(std::string_view step, std::uint32_t steps) {
  std::string text = step.empty() ? std::string("Give the number of a step: ")
                                  : "There is no step " + std::string(step) + ": ";
  if (steps == 0) return text + "no step has been executed since the load.";
  return text + "the history holds steps 1 to " + std::to_string(steps) + ".";
}

TTravel InformationTravel(std::string text) { return {{InformationBox(std::move(text))}, false, 0}; }
TTravel NoStepTravel(std::string_view step, std::uint32_t steps) {
  return {{ErrorBox(NoStepText(step, steps))}, false, 0};
}
// The machine moved: the picture is drawn anew.
TTravel Moved() { return {{}, true, 0}; }

std::string NotWrittenText(TPlace target) {
  return PlaceName(target) + " has not been written since the load.";
}

std::string_view KeyOf(THistoryAid aid) {
  for (const THistoryKey& key : HistoryKeys)
    if (key.Aid == aid) return key.Key;
  return {};
}

}  // namespace

const THistoryIndex& TTimeMachine::IndexOf(const TIAS& machine) const {
  Index.Update(machine);
  return Index;
}

// The details come from Index as it stands, without an update, so callers must have gone through
// IndexOf with the same machine first. step must be one that the history holds.
TValueLink TTimeMachine::Link(const TIAS& machine, const TLastLoad& load, std::uint32_t step) const {
  const TStepDetail detail = Index.Detail(step, machine);
  const auto opcode = static_cast<Opcode>(detail.Opcode);
  // A step that stores an address has its memory words shown as instructions even where the text
  // placed a data word, since the address field is the part it changes.
  const bool addressStore = opcode == Opcode::StoreLeftAddress || opcode == Opcode::StoreRightAddress;
  const auto asInstructions = [&](TPlace target) {
    return target < MemorySize && (addressStore || PlacedAsInstructions(load.Origins, target));
  };
  // Lines belong to the text that was loaded; none once it is edited.
  const auto lineOf = [&](std::uint16_t word, bool rightHalf) {
    return load.Edited ? 0u : load.Origins.LineOf(word, rightHalf);
  };
  TValueLink link{step,
                  CellText(detail.PC, detail.RightHalf),
                  NamedForm(detail.Opcode, detail.Address, load.ShownNames()),
                  lineOf(detail.PC, detail.RightHalf),
                  {},
                  {},
                  {}};
  // Where reads the instruction, the cell and the line, so the sentence can be begun only once the
  // link has them.
  link.Text = "Step " + std::to_string(step) + ": " + Where(link) + ":";
  for (const TValueChange& change : detail.Wrote) {
    const bool instructions = asInstructions(change.Target);
    TWriteItem item{change.Target,
                    NamedPlace(load, change.Target),
                    change.Before,
                    change.After,
                    {},
                    {},
                    {}};
    ChangeTexts(change.Before, change.After, instructions, item.BeforeText, item.AfterText);
    item.Text = item.Name + " " + item.BeforeText + " → " + item.AfterText;
    // The separator depends on link.Wrote before this item is added: the first change follows a
    // space, later ones a comma. The item's text is used here because the item is moved away on
    // the next line.
    link.Text += (link.Wrote.empty() ? " " : ", ") + item.Text;
    link.Wrote.push_back(std::move(item));
  }
  for (const TValueRead& read : detail.Read) {
    TReadItem item{read.Target, NamedPlace(load, read.Target), read.Value,
                   ValueText(read.Value, asInstructions(read.Target)), read.Writer, 0, {}};
    // Writer 0 means that the value dates from the load. Only a memory word can then have a line,
    // and that of its left half is taken; AC and MQ are described as loaded, without a line.
    if (read.Writer == 0 && read.Target < MemorySize) item.Line = lineOf(read.Target, false);
    const std::string source = read.Writer != 0 ? "step " + std::to_string(read.Writer)
                               : item.Line != 0 ? "as loaded by line " + std::to_string(item.Line)
                                                : "as loaded";
    item.Text = item.Name + " " + item.ValueText + " (" + source + ")";
    link.Read.push_back(std::move(item));
  }
  // Joins the values read as ", from A", ", from A and B" or ", from A, B and C". A step that read
  // nothing adds nothing.
  for (std::size_t i = 0; i < link.Read.size(); ++i)
    link.Text += (i == 0 ? ", from " : i + 1 == link.Read.size() ? " and " : ", ") + link.Read[i].Text;
  return link;
}

std::optional<TValueLink> TTimeMachine::LastWrite(const TIAS& machine, const TLastLoad& load,
                                                  TPlace target) const {
  const std::uint32_t writer = IndexOf(machine).LastWriter(target);
  if (writer == 0) return std::nullopt;
  return Link(machine, load, writer);
}

std::string TTimeMachine::LastWriteText(const TIAS& machine, const TLastLoad& load,
                                        TPlace target) const {
  // An empty history gives no text at all, which keeps editing mode apart from a place that the
  // steps taken did not write.
  if (machine.History.Count == 0) return {};
  const std::optional<TValueLink> link = LastWrite(machine, load, target);
  if (!link) return "Not written since the load";
  std::string text = "Last written at step " + std::to_string(link->Step) + " by " + Where(*link);
  for (const TWriteItem& item : link->Wrote)
    if (item.Target == target) text += ": " + item.BeforeText + " → " + item.AfterText;
  return text;
}

// Gives up to count links from position first, newest step first. The walk can only go on, so it
// starts again when first lies behind it. After links 0 to 9, asking for first 10 goes straight
// on, while asking for 0 starts over.
TChainPage TTimeMachine::Chain(const TIAS& machine, const TLastLoad& load, TPlace target,
                               std::size_t first, std::size_t count) const {
  const THistoryIndex& index = IndexOf(machine);
  // The walk goes on from where the last page ended, so that reading a
  // long chain page by page costs each page only its own links.
  if (WalkTarget != target || WalkGeneration != index.Generation() ||
      Walk.Given() > first) {
    Walk.Start(index, target);
    WalkTarget = target;
    WalkGeneration = index.Generation();
  }
  // Given is tested before Next is called, so a walk that already stands at first loses no link.
  // Links passed over here are counted but not put into words.
  while (Walk.Given() < first && Walk.Next(index) != 0) {
  }
  TChainPage page{first, {}, false};
  // The chain ended before first: the page is empty and More stays false.
  if (Walk.Given() < first) return page;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t step = Walk.Next(index);
    if (step == 0) break;
    page.Links.push_back(Link(machine, load, step));
  }
  page.More = !Walk.AtEnd();
  return page;
}

// A place is listed for having been written, not for having changed: one that got its loaded value
// back still appears, with the same value on both sides of the arrow.
std::vector<TWrittenPlace> TTimeMachine::WrittenPlaces(const TIAS& machine,
                                                       const TLastLoad& load) const {
  const THistoryIndex& index = IndexOf(machine);
  std::vector<TWrittenPlace> places;
  const auto add = [&](TPlace target, const TWord& loaded, const TWord& current) {
    const std::uint32_t writes = index.Writes(target);
    if (writes == 0) return;
    const bool instructions = PlacedAsInstructions(load.Origins, target);
    TWrittenPlace place{target, PlaceName(target), writes, index.LastWriter(target), loaded,
                        current, instructions, {}};
    place.Text = place.Name + (instructions ? ", instructions" : "") + ": written " +
                 (writes == 1 ? std::string("once") : std::to_string(writes) + " times") +
                 ", last at step " + std::to_string(place.LastStep) + ": " +
                 Change(loaded, current, instructions);
    places.push_back(std::move(place));
  };
  const TIAS& loaded = load.Machine;
  add(PlaceAC, loaded.AC, machine.AC);
  add(PlaceMQ, loaded.MQ, machine.MQ);
  for (std::uint16_t a = 0; a < MemorySize; ++a) add(a, loaded.Memory[a], machine.Memory[a]);
  return places;
}

TTravel TTimeMachine::GoBackToStep(const TTimeline& timeline, std::uint32_t step) {
  TIAS& machine = timeline.Machine;
  const std::uint32_t steps = machine.History.Count;
  // Step 0 must be refused here: the count is unsigned, so the loop below would find it at least 0
  // for ever.
  if (step == 0 || step > steps) return NoStepTravel(std::to_string(step), steps);
  // The values are taken before the first Undo, so that the whole way back is noted as one change.
  // The named step is undone as well: from 9 steps back to step 4, steps 9 to 4 are undone, 3
  // remain, and the instruction of step 4 is next.
  const TChangeRecord::TValues before = timeline.Record.Values(machine);
  while (machine.History.Count >= step) kestrin::Undo(timeline.Record.Changing(machine));
  timeline.Record.Note(machine, before, false);
  return Moved();
}

TTravel TTimeMachine::GoToStep(const TTimeline& timeline, std::uint32_t step) {
  const std::uint32_t steps = timeline.Machine.History.Count;
  if (step != 0 && step <= steps) return GoBackToStep(timeline, step);
  // Forward only while Step could take the next one.
  if (step == 0 || !CanStep(timeline.Machine)) return NoStepTravel(std::to_string(step), steps);
  if (step == steps + 1) {
    // Its instruction is next already: nothing changes.
    timeline.Record.Forget();
    return Moved();
  }
  // Stops one short of the step, so that its instruction is next, as when going back: with 4 steps
  // taken, step 10 gives 10 - 1 - 4 = 5 steps to run. As step is at least steps + 2 here, the
  // result is never 0, which Travelled would take as no steps to run.
  return {{}, false, step - 1 - steps};
}

// Accepts decimal digits with blanks or tabs around them; a sign or a space inside makes it no
// number. Text that is refused is repeated in the message without the blanks around it.
TTravel TTimeMachine::GoToTypedStep(const TTimeline& timeline, std::string_view typed) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!typed.empty() && blank(typed.front())) typed.remove_prefix(1);
  while (!typed.empty() && blank(typed.back())) typed.remove_suffix(1);
  std::uint64_t step = 0;
  // Ten digits are enough for the largest 32-bit number, 4294967295, and cannot overflow the
  // 64-bit sum. Leading zeros count towards the ten.
  bool number = !typed.empty() && typed.size() <= 10;
  for (const char c : typed) {
    number = number && c >= '0' && c <= '9';
    if (number) step = step * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (number && step != 0 && step <= std::numeric_limits<std::uint32_t>::max())
    return GoToStep(timeline, static_cast<std::uint32_t>(step));
  return NoStepTravel(typed, timeline.Machine.History.Count);
}

TTravel TTimeMachine::GoBackToWrite(const TTimeline& timeline, TPlace target) {
  const std::uint32_t writer = IndexOf(timeline.Machine).LastWriter(target);
  if (writer == 0) return InformationTravel(NotWrittenText(target));
  // The writing step itself is undone too: target then holds the value from before that write, and
  // the instruction that wrote it is next.
  return GoBackToStep(timeline, writer);
}

TTravel TTimeMachine::RunBack(const TTimeline& timeline,
                              std::span<const std::size_t> breakpointLines) {
  TIAS& machine = timeline.Machine;
  if (machine.History.Count == 0) return {};
  const TChangeRecord::TValues before = timeline.Record.Values(machine);
  // The breakpoints stand on the text as it is now, as for Run: once it
  // differs from the one loaded, none stops the way back.
  const std::bitset<2 * MemorySize> stops =
      timeline.Load.Edited ? std::bitset<2 * MemorySize>{}
                           : BreakpointHalves(timeline.Load.Origins, breakpointLines);
  // As Run leaves the breakpoint it starts on, so RunBack: at least one
  // step goes back before a breakpoint can stop it.
  do {
    // After each Undo, PC and RightHalf name the instruction just taken back, so a stop leaves the
    // machine before the instruction under the breakpoint, as Run does. That instruction had been
    // executed, so its cell lies within stops. The early return for an empty history ensures that
    // the first Undo has a step to take back.
    kestrin::Undo(timeline.Record.Changing(machine));
  } while (machine.History.Count > 0 && !stops[2u * machine.PC + (machine.RightHalf ? 1u : 0u)]);
  timeline.Record.Note(machine, before, false);
  return Moved();
}

TTravel TTimeMachine::HistoryKey(const TTimeline& timeline, THistoryAid aid,
                                 std::span<const std::string> lines, std::size_t cursorLine,
                                 std::span<const std::size_t> breakpointLines) {
  const TIAS& machine = timeline.Machine;
  if (machine.History.Count == 0) return InformationTravel(std::string(EmptyHistoryText));
  switch (aid) {
    case THistoryAid::LineOrigin:
    case THistoryAid::BackToLineWrite: {
      // Both commands need the word that the cursor's line places in the text as given now; a line
      // that places none gets a message, and the machine stays where it is.
      const std::optional<std::uint16_t> word = WordOfLine(lines, cursorLine);
      if (!word)
        return InformationTravel("Line " + std::to_string(cursorLine) +
                                 " places no word: put the cursor on a line of an instruction or a "
                                 "data word.");
      return aid == THistoryAid::LineOrigin ? ChainBox(machine, timeline.Load, *word)
                                            : GoBackToWrite(timeline, *word);
    }
    case THistoryAid::ACOrigin: return ChainBox(machine, timeline.Load, PlaceAC);
    case THistoryAid::MQOrigin: return ChainBox(machine, timeline.Load, PlaceMQ);
    case THistoryAid::BackToACWrite: return GoBackToWrite(timeline, PlaceAC);
    case THistoryAid::BackToMQWrite: return GoBackToWrite(timeline, PlaceMQ);
    case THistoryAid::RunBack: return RunBack(timeline, breakpointLines);
    case THistoryAid::Written: return WrittenBox(machine, timeline.Load);
  }
  return {};
}

// Shows the chain a page at a time: asking again for the same place, with the history unchanged,
// goes on from BoxNext. Another place or another generation begins again with the newest step.
TTravel TTimeMachine::ChainBox(const TIAS& machine, const TLastLoad& load, TPlace target) {
  if (machine.History.Count == 0) return InformationTravel(std::string(EmptyHistoryText));
  const std::optional<TValueLink> last = LastWrite(machine, load, target);
  if (!last) return InformationTravel(NotWrittenText(target));
  const std::uint64_t generation = IndexOf(machine).Generation();
  if (BoxTarget != target || BoxGeneration != generation) {
    BoxTarget = target;
    BoxGeneration = generation;
    BoxNext = 0;
  }
  const TChainPage page = Chain(machine, load, target, BoxNext, ChainBoxLinks);
  // If a page held 10 links and the chain had 13, the first box would set this to 10; the second
  // would show the last 3 and set it back to 0, so that a third begins anew.
  BoxNext = page.More ? page.First + page.Links.size() : 0;

  std::string value;
  // One step can write several places, so the value shown is picked by target.
  for (const TWriteItem& item : last->Wrote)
    if (item.Target == target) value = item.AfterText;
  std::string text = "Where the value of " + PlaceName(target) + ", " + value + ", came from" +
                     (page.First == 0 ? ", newest step first:" : ", continued:");
  for (const TValueLink& link : page.Links) (text += LineBreak) += link.Text;
  if (page.More) {
    // A memory word's chain is asked for from its line, so for any place but AC and MQ the key is
    // that of LineOrigin.
    const std::string_view key = KeyOf(target == PlaceAC   ? THistoryAid::ACOrigin
                                       : target == PlaceMQ ? THistoryAid::MQOrigin
                                                           : THistoryAid::LineOrigin);
    (text += LineBreak) += "Steps before these made it too: " + std::string(key) + " again shows them.";
  }
  return InformationTravel(std::move(text));
}

TTravel TTimeMachine::WrittenBox(const TIAS& machine, const TLastLoad& load) const {
  const std::uint32_t steps = machine.History.Count;
  if (steps == 0) return InformationTravel(std::string(EmptyHistoryText));
  const std::vector<TWrittenPlace> places = WrittenPlaces(machine, load);
  std::string text = "Since the load, " + std::to_string(steps) + (steps == 1 ? " step" : " steps") +
                     (places.empty() ? " wrote nothing." : " wrote:");
  std::string rewritten;
  for (const TWrittenPlace& place : places) {
    (text += LineBreak) += place.Text;
    // The separator is chosen while rewritten is still as the previous place left it, so no comma
    // precedes the first name.
    if (place.Instructions) (rewritten += rewritten.empty() ? "" : ", ") += place.Name;
  }
  if (!rewritten.empty())
    ((text += LineBreak) += "The program rewrote its own instructions: ") += rewritten + ".";
  return InformationTravel(std::move(text));
}

}  // namespace kestrin
