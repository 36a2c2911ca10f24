// The picture every front-end draws after a command: the machine view's
// texts and the aids around them, worked out here once. A front-end draws a
// picture as it stands and works nothing out of it; what a picture leaves
// out (none) stays on screen as it is, so that a front-end redraws only what
// a command changed.
//
//   session (a command) -> TReply { Behind, Messages, After } -> front-end:
//   draws Behind, shows the messages one after the other, draws After.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "machine/ias.h"
#include "program_text/checker.h"
#include "session/changes.h"
#include "session/tool_bar.h"

namespace kestrin {

// The cells of the grids as every front-end numbers them (a tooltip's
// Reading, the history's places): the memory's words 0 to MemoryWords - 1,
// then AC and MQ.
inline constexpr int MemoryWords = static_cast<int>(MemorySize);
inline constexpr int ACCell = MemoryWords;
inline constexpr int MQCell = MemoryWords + 1;

// The line break inside the session's texts (the messages, the Last step
// box, the tooltips): LF CR, which a front-end shows as one line break.
inline constexpr std::string_view TextLineBreak = LineBreak;

// The register grid, the memory grid and the current-cell label: "AC" and
// "MQ" and each memory word as hexadecimal word text ("00 00 00 00 05"), and
// the PC's cell ("000:L"). The words' texts are made when they are read, so
// that a picture costs little to make and to pass on.
struct TMachinePicture {
  TMachinePicture() = default;
  // The picture of machine, made in place (of a view, say): its memory is
  // copied once.
  explicit TMachinePicture(const TIAS& machine);

  static constexpr std::size_t WordLength = 14;
  std::string AC, MQ;
  std::string Cell;
  std::array<TWord, MemorySize> Memory{};
  // Which state of the session's memory this is: pictures of one generation
  // hold the same memory. And the generation from which the view's Changed
  // tells what changed: the memory differs from that one only in those
  // words. 0 where it is not known (a picture of a machine alone) or not
  // noted.
  std::uint64_t Generation = 0;
  std::uint64_t ChangedFrom = 0;

  // The text of memory word address.
  std::string Word(std::size_t address) const;
  // The same text written at at, WordLength characters; gives the end.
  char* WriteWord(std::size_t address, char* at) const;
  // The 1024 word texts run together, word 0 first.
  std::string MemoryText() const;
};
TMachinePicture PictureOf(const TIAS& machine);

// The forms a memory grid can show its words in (the window's is always
// Hex): "00 00 00 00 0C", the signed decimal "12", or the two
// instructions, "LOAD M($005) | ADD M($006)".
enum class TWordForm : std::uint8_t { Hex, Decimal, Instructions };
// The word's text in that form.
std::string WordText(const TWord& word, TWordForm form);

// A word's address as a picture's changed words give it: three hexadecimal
// digits ("01F"), written at at; gives the end.
char* WriteAddress(std::size_t address, char* at);

// The headings of the memory grid's rows, "00" to "FF".
std::string RowHeading(int row);

// A faulty line as the editor marks it: its number (from 1) and the reason.
struct TLineMark {
  std::size_t Number = 0;
  std::string Reason;
};
std::vector<TLineMark> MarksOf(std::span<const TFaultyLine> faults);

struct TView {
  // Drawn anew only by the commands that can change the machine.
  std::optional<TMachinePicture> Machine;
  // Which tool bar items are available, by their position in ToolBar; no
  // separator is.
  std::bitset<ToolBar.size()> Enabled;
  bool ReadOnly = false;
  // The line (from 1) and the word of the next instruction: line 0 and word
  // -1 for none, as when the text has changed since the load that placed it.
  std::uint32_t NextLine = 0;
  int NextWord = -1;
  // The last step not undone, explained (lines joined by LineBreak), or the
  // failing step while its error is shown; empty in editing mode.
  std::string LastStep;
  // What the last command changed, in words: "changed: M($005), AC", after a
  // Run "37 steps; changed: M($005), AC", after an Undo what it undid,
  // "undone: step 5, M($005)"; empty once it is past, and in editing mode.
  // Past three words it tells how many more. ChangesCounted is the same
  // line shorter, the words counted ("37 steps; changed: 3 words and AC"),
  // for a box too narrow for the names; ChangesWhole names every word (up
  // to ChangesWholeWords, then how many more), eight a line (lines joined
  // by LineBreak), for a tooltip.
  std::string Changes;
  std::string ChangesCounted;
  std::string ChangesWhole;
  TChanges Changed;
  // The faulty lines (in order) a Check or a Load has just found, to be
  // marked in place of the marks there were; none: the marks stay, and
  // follow their lines as the text is edited.
  std::optional<std::vector<TLineMark>> Faults;
};

// What a front-end that redraws only the words that differ (the page) has
// been given of one session's memory: the words of the last picture with a
// machine. It is told every such picture in the order it draws them, the
// ones behind a reply's messages and after them, and the pictures of a
// watched run, so that what it leaves out is exactly what the screen
// already shows.
class TShownMemory {
 public:
  // The addresses, in order, of the words of the view's machine whose text
  // differs from the one last given (every word for the first picture, and
  // after Forget); that picture is then the one given. Between pictures of
  // one generation nothing differs, and from the generation the view's
  // changes were measured from only the words they name can; other
  // memories are compared whole.
  std::vector<std::uint16_t> Differing(const TView& view);
  // Nothing given yet: the next picture is drawn whole.
  void Forget() { Given.reset(); }

 private:
  std::optional<TMemory> Given;
  std::uint64_t GivenGeneration = 0;
};

}  // namespace kestrin
