// What the page calls: the session (the one machine and the window's
// commands on it), where each line of the text goes, and the reading of an
// opened file, as plain functions of the WebAssembly module, which
// core_api.js wraps in the JavaScript the page uses (core.Session and the
// rest). A call crosses in one go: what it is given (a text, or a list of
// numbers) is written by the page into the input buffer first, and its
// answer is left in one reply buffer, which the page reads out of memory:
// the commands' replies and the pictures as numbers and texts
// (TReplyStream), the rest as JSON or plain text. Check, Load and Reload
// take the whole program text, Step and Run none (they read it from the
// page only for the reload after a run-time error).
//
// A picture redraws only what changed: its machine holds the words whose
// text differs from the last picture the page was given, and what changed
// lists the words it names; the page draws every picture it is given, in
// order.
//
// Program text crosses as UTF-8, every line followed by "\n", so that an
// editor without lines ("") and one with a single empty line ("\n") differ.
#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>

#include <algorithm>
#include <bitset>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "program_text/text_file.h"
#include "session/colour_schemes.h"
#include "session/cycle_view.h"
#include "session/history_view.h"
#include "session/session.h"
#include "session/tool_bar.h"
#include "session/view.h"

namespace kestrin {
namespace {

// The page's text holds every line followed by "\n".
std::vector<std::string> Lines(std::string_view text) { return SplitLines(text); }

std::string CycleText(const std::optional<TCycleView>& cycle);

// A text being written, as much of std::string as the replies use: where
// the standard library is built for size, its appends are calls of their
// own, and these are not.
class TText {
 public:
  std::size_t size() const { return Size; }
  const char* data() const { return Data.get(); }
  char& operator[](std::size_t i) { return Data[i]; }
  char back() const { return Data[Size - 1]; }
  void pop_back() { --Size; }
  void clear() { Size = 0; }
  void resize(std::size_t size) {
    Reserve(size);
    Size = size;
  }
  TText& append(const char* text, std::size_t length) {
    Reserve(Size + length);
    std::memcpy(Data.get() + Size, text, length);
    Size += length;
    return *this;
  }
  TText& operator+=(std::string_view text) { return append(text.data(), text.size()); }
  TText& operator+=(char c) {
    Reserve(Size + 1);
    Data[Size++] = c;
    return *this;
  }

 private:
  std::unique_ptr<char[]> Data;
  std::size_t Size = 0;
  std::size_t Capacity = 0;

  void Reserve(std::size_t size) {
    if (size > Capacity) Grow(size);
  }
  void Grow(std::size_t size) {
    const std::size_t capacity = std::max(size, 2 * Capacity + 1024);
    std::unique_ptr<char[]> data(new char[capacity]);
    if (Size > 0) std::memcpy(data.get(), Data.get(), Size);
    Data = std::move(data);
    Capacity = capacity;
  }
};

// What the page hands over, and what it is given back.
struct TBuffers {
  std::unique_ptr<char[]> Input;
  std::size_t InputSize = 0;
  TText Reply;

  char* InputRoom(std::size_t size) {
    if (size > InputSize) {
      Input.reset(new char[size]);
      InputSize = size;
    }
    return Input.get();
  }
  std::string_view Text(std::size_t size) const { return {Input.get(), std::min(size, InputSize)}; }
  // count numbers of 32 bits.
  std::vector<std::size_t> Numbers(std::size_t count) const {
    std::vector<std::size_t> numbers(std::min(count, InputSize / 4));
    for (std::size_t i = 0; i < numbers.size(); ++i) {
      std::uint32_t number;
      std::memcpy(&number, Input.get() + 4 * i, 4);
      numbers[i] = number;
    }
    return numbers;
  }
  std::size_t Answer(std::string_view text) {
    Reply.clear();
    Reply += text;
    return Reply.size();
  }
  std::size_t Answer(const TText& text) { return Answer(std::string_view(text.data(), text.size())); }
};
TBuffers Buffers;

// Texts as JSON strings: a reply crosses to JavaScript as one JSON text,
// which JSON.parse takes apart in one go.
void AppendJson(TText& out, std::string_view text) {
  out += '"';
  // The runs that need no escaping go in whole.
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '"' && c != '\\' && static_cast<unsigned char>(c) >= 0x20) continue;
    out.append(text.data() + run, i - run);
    run = i + 1;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        (out += "\\u00") += "0123456789abcdef"[c >> 4];
        out += "0123456789abcdef"[c & 0xF];
    }
  }
  out.append(text.data() + run, text.size() - run);
  out += '"';
}
// A field's name: one of the binding's own, which need no escaping.
void AppendName(TText& out, std::string_view name) {
  ((out += '"') += name) += "\":";
}
void AppendField(TText& out, std::string_view name, std::string_view text) {
  AppendName(out, name);
  AppendJson(out, text);
  out += ',';
}
void AppendFlag(TText& out, std::string_view name, bool value) {
  AppendName(out, name);
  out += value ? "true," : "false,";
}
void AppendNumber(TText& out, std::string_view name, long long value) {
  AppendName(out, name);
  out += std::to_string(value);
  out += ',';
}
// Closes an object or an array whose last entry ended in ",".
void Close(TText& out, char bracket) {
  if (out.back() == ',') out.pop_back();
  out += bracket;
}

// The tool bar's items that are no separators: the commands.
constexpr std::size_t CommandCount = static_cast<std::size_t>(
    std::count_if(ToolBar.begin(), ToolBar.end(), [](const TToolItem& item) { return !IsSeparator(item); }));

// A reply of numbers and texts, which core_api.js reads back in the order
// they were written: the pictures and the commands' replies. JSON.parse
// takes longer over a step's reply than the step itself, and numbers read
// straight out of memory cost nothing.
//
// In the reply buffer: the texts' length in bytes (32 bits); the texts'
// UTF-8, one after the other; from the next multiple of 4 on (the buffer
// itself starts at one), the numbers, 32 bits each. A text is a number
// where it stands, its end in bytes from the first text's start. The first
// number says whether every text is ASCII: then the page decodes all of
// them at once and cuts them apart.
class TReplyStream {
 public:
  explicit TReplyStream(TText& out) : Out(out) {
    Out.clear();
    Out.resize(4);
    Numbers.clear();
    Numbers.push_back(1);
  }
  void Number(std::int32_t number) { Numbers.push_back(number); }
  void Text(std::string_view text) {
    unsigned char bits = 0;
    for (const char c : text) bits |= static_cast<unsigned char>(c);
    if (bits >= 0x80) Numbers[0] = 0;
    Out += text;
    Number(TextEnd());
  }
  // Room for a text of length bytes, all of them ASCII, to be written in
  // place.
  char* AsciiText(std::size_t length) {
    const std::size_t at = Out.size();
    Out.resize(at + length);
    Number(TextEnd());
    return &Out[at];
  }
  // The reply's length in bytes.
  std::size_t Finish() {
    const std::uint32_t texts = TextEnd();
    std::memcpy(&Out[0], &texts, 4);
    Out.resize((Out.size() + 3) & ~std::size_t{3});
    Out.append(reinterpret_cast<const char*>(Numbers.data()), Numbers.size() * 4);
    return Out.size();
  }

 private:
  TText& Out;
  // Kept from reply to reply, so that a reply's numbers need no allocation.
  static inline std::vector<std::int32_t> Numbers;

  std::int32_t TextEnd() const { return static_cast<std::int32_t>(Out.size() - 4); }
};

class TWebSession {
 public:
  std::size_t Check(std::size_t size) { return Answer(Session.Check(Lines(Buffers.Text(size)))); }
  std::size_t Load(std::size_t size) { return Answer(Session.Load(Lines(Buffers.Text(size)))); }
  // count breakpoints in the input: the lines (from 1) that hold one.
  std::size_t Run(std::size_t count) { return Answer(Session.Run(Program(), Buffers.Numbers(count))); }
  std::size_t Step() { return Answer(Session.Step(Program())); }
  std::size_t Undo() { return Answer(Session.Undo()); }
  std::size_t Reload(std::size_t size) { return Answer(Session.Reload(Lines(Buffers.Text(size)))); }
  std::size_t Information() { return Answer(Session.Information()); }
  std::size_t OtherCommand() { return Answer(Session.OtherCommand()); }
  std::size_t TextEdited() { return Answer(Session.TextEdited()); }
  // The whole picture as it stands, every word in it, as the page draws it
  // when it opens.
  std::size_t View() {
    Shown.Forget();
    ShownModes.reset();
    return Answer(Session.View());
  }
  // The picture as it stands, with the words that differ from the last
  // picture given, as a command's are: the page's redraw of a watched run.
  std::size_t Redrawn() { return Answer(Session.View()); }
  // A part of a watched run: at most steps steps as Run performs them; Run's
  // reply once the run stops, null while it can go on.
  std::size_t RunPart(std::size_t count, unsigned steps, bool first) {
    const std::optional<TReply> reply = Session.RunPart(Program(), Buffers.Numbers(count), steps, first);
    return reply ? Answer(*reply) : NoReply();
  }
  std::size_t Cycle() const { return Buffers.Answer(CycleText(Session.LastCycle())); }
  // Every reading of a word, for its tooltip: word 0 to 1023 of memory, or
  // "AC" and "MQ" as 1024 and 1025; the last write's line only when asked.
  std::size_t Reading(unsigned word, bool withLastWrite, bool inFull = false) const {
    return Buffers.Answer(Session.Reading(static_cast<int>(word), withLastWrite, inFull));
  }
  // The exercise's checks and the history's answers (their block at the end).
  std::size_t Checks(std::size_t size) const;
  std::size_t LastWrite(unsigned place) const;
  std::size_t Chain(unsigned place, unsigned first, unsigned count) const;
  std::size_t WrittenPlaces() const;
  std::size_t GoBackToStep(unsigned step) { return Answer(Session.GoBackToStep(step)); }
  std::size_t GoToTypedStep(std::size_t size) { return Answer(Session.GoToTypedStep(Buffers.Text(size), Program())); }
  std::size_t GoBackToWrite(unsigned cell) {
    const auto place = PlaceOfCell(cell);
    return Answer(place ? Session.GoBackToWrite(*place) : TReply{});
  }
  std::size_t RunBack(std::size_t count) { return Answer(Session.RunBack(Buffers.Numbers(count))); }

  // The editor's text, which the page writes here when the session asks
  // for it (ReadProgram).
  std::string Program_;

 // The session itself, for the blocks of exports that answer from it alone.
  TSession& Own() { return Session; }

 private:
  TSession Session;
  // What the page has drawn of the memory: each picture with a machine that
  // crosses holds only the words whose text differs from the last one.
  TShownMemory Shown;
  // And the commands available and whether the text is read-only, which a
  // picture gives only when they differ from the last one given.
  struct TModes {
    std::bitset<ToolBar.size()> Enabled;
    bool ReadOnly = false;
  };
  std::optional<TModes> ShownModes;

  TProgramLines Program();

  // A picture as the page draws it, in this order (which core_api.js
  // reads):
  // - machine, only when it is redrawn: ac, mq, cell and words, the words
  //   whose text differs from the last picture's, each as its address in
  //   three hexadecimal digits and its 14 characters, in address order;
  // - modes, only when they differ from the last picture's: enabled, a "1"
  //   or "0" for each tool bar item that is no separator, in order, and
  //   readOnly;
  // - nextLine, nextWord, lastStep, changes;
  // - changed: ac, mq and the changed words' addresses, three hexadecimal
  //   digits each;
  // - faults, only when they are marked anew: how many, and each one's line
  //   and reason.
  // What a picture holds only at times is preceded by a 1 when it does and
  // a 0 when it does not; so is a picture that may be missing.
  void WriteView(TReplyStream& out, const TView& view) {
    out.Number(1);
    out.Number(view.Machine ? 1 : 0);
    if (view.Machine) {
      out.Text(view.Machine->AC);
      out.Text(view.Machine->MQ);
      out.Text(view.Machine->Cell);
      // Addresses and word texts are plain ASCII, written in place, a fixed
      // 17 characters a word.
      const std::vector<std::uint16_t> words = Shown.Differing(view);
      char* at = out.AsciiText(words.size() * (3 + TMachinePicture::WordLength));
      for (const std::uint16_t a : words) {
        at = view.Machine->WriteWord(a, WriteAddress(a, at));
      }
    }
    const bool modesDiffer =
        !ShownModes || ShownModes->Enabled != view.Enabled || ShownModes->ReadOnly != view.ReadOnly;
    out.Number(modesDiffer ? 1 : 0);
    if (modesDiffer) {
      char* at = out.AsciiText(CommandCount);
      for (std::size_t i = 0; i < ToolBar.size(); ++i)
        if (!IsSeparator(ToolBar[i])) *at++ = view.Enabled[i] ? '1' : '0';
      out.Number(view.ReadOnly ? 1 : 0);
      ShownModes = TModes{view.Enabled, view.ReadOnly};
    }
    out.Number(static_cast<std::int32_t>(view.NextLine));
    out.Number(view.NextWord);
    out.Text(view.LastStep);
    out.Text(view.Changes);
    out.Number(view.Changed.AC ? 1 : 0);
    out.Number(view.Changed.MQ ? 1 : 0);
    const std::vector<std::uint16_t> changed = ChangedWords(view.Changed);
    char* at = out.AsciiText(3 * changed.size());
    for (const std::uint16_t a : changed) at = WriteAddress(a, at);
    out.Number(view.Faults ? 1 : 0);
    if (view.Faults) {
      out.Number(static_cast<std::int32_t>(view.Faults->size()));
      for (const TLineMark& fault : *view.Faults) {
        out.Number(static_cast<std::int32_t>(fault.Number));
        out.Text(fault.Reason);
      }
    }
  }
  void WriteView(TReplyStream& out, const std::optional<TView>& view) {
    if (view) {
      WriteView(out, *view);
    } else {
      out.Number(0);
    }
  }

  std::size_t Answer(const std::optional<TView>& view) {
    TReplyStream out(Buffers.Reply);
    WriteView(out, view);
    return out.Finish();
  }
  // A reply (after a 1, as one may be missing): behind, messages (how many,
  // then each one's kind, 1 for an error and 0 for information, and text),
  // after, and failedCycle (a text, "" for none). Behind is drawn before
  // after, and so given first.
  std::size_t Answer(const TReply& reply) {
    TReplyStream out(Buffers.Reply);
    out.Number(1);
    WriteView(out, reply.Behind);
    out.Number(static_cast<std::int32_t>(reply.Messages.size()));
    for (const TMessage& message : reply.Messages) {
      out.Number(message.Kind == TMessageKind::Error ? 1 : 0);
      out.Text(message.Text);
    }
    WriteView(out, reply.After);
    out.Text(CycleText(reply.FailedCycle));
    return out.Finish();
  }
  std::size_t NoReply() {
    TReplyStream out(Buffers.Reply);
    out.Number(0);
    return out.Finish();
  }
};

// Asks the page for the editor's text of this session, which the page
// writes into its Program_ (kestrin_program_room).
EM_JS(void, ReadProgram, (TWebSession* session), { Module['readProgram'](session); });

TProgramLines TWebSession::Program() {
  return TProgramLines([this] {
    ReadProgram(this);
    return Lines(Program_);
  });
}

// JSON of a list of texts.
TText JsonTexts(const std::vector<std::string>& texts) {
  TText out;
  out += '[';
  for (const std::string& text : texts) {
    AppendJson(out, text);
    out += ',';
  }
  Close(out, ']');
  return out;
}

// The tool bar, left to right, as every front-end shows it: id, hint,
// picture, key (with its second key, when it is a function key) and command
// of each item; a separator has no hint.
TText ToolBarItems() {
  TText out;
  out += '[';
  for (const TToolItem& entry : ToolBar) {
    out += '{';
    AppendField(out, "id", entry.Name);
    if (!IsSeparator(entry)) {
      AppendField(out, "hint", entry.Hint);
      AppendField(out, "picture", entry.Picture);
      if (!entry.Key.empty()) AppendField(out, "key", entry.Key);
      if (!entry.Page.empty()) AppendField(out, "command", entry.Page);
      if (!SecondKeyOf(entry.Key).empty()) AppendField(out, "secondKey", SecondKeyOf(entry.Key));
    }
    Close(out, '}');
    out += ',';
  }
  Close(out, ']');
  return out;
}

// The breakpoint's keys, which no tool bar item gives: { key, secondKey }.
TText BreakpointKeys() {
  TText out;
  out += '{';
  AppendField(out, "key", BreakpointKey);
  AppendField(out, "secondKey", SecondKeyOf(BreakpointKey));
  Close(out, '}');
  return out;
}

// The history's keys, as the window offers them: [{ name, key }], name the
// window's action.
TText HistoryKeyItems() {
  TText out;
  out += '[';
  for (const THistoryKey& entry : HistoryKeys) {
    out += '{';
    AppendField(out, "name", entry.Name);
    AppendField(out, "key", entry.Key);
    Close(out, '}');
    out += ',';
  }
  Close(out, ']');
  return out;
}

std::string Css(const TRgb& colour) {
  std::string text = "#";
  for (const std::uint8_t part : {colour.Red, colour.Green, colour.Blue}) {
    text += "0123456789abcdef"[part / 16];
    text += "0123456789abcdef"[part % 16];
  }
  return text;
}

// The colour schemes with the desktop's colours, as CSS colours, in the
// order of the Color settings menu; and the colour of the grid lines:
// { schemes, gridLines }.
TText Schemes() {
  TText out;
  out += "{\"schemes\":[";
  for (const TColourScheme& scheme : ColourSchemes) {
    out += '{';
    AppendField(out, "name", scheme.Name);
    AppendField(out, "editorBackground", Css(scheme.EditorBackground));
    AppendField(out, "editorText", Css(scheme.EditorText));
    AppendField(out, "cellBackground", Css(scheme.CellBackground));
    AppendField(out, "headingBackground", Css(scheme.HeadingBackground));
    AppendField(out, "cellText", Css(scheme.CellText));
    AppendField(out, "labelText", Css(scheme.LabelText));
    AppendField(out, "nextLine", Css(NextLinePaper(scheme)));
    Close(out, '}');
    out += ',';
  }
  Close(out, ']');
  out += ',';
  AppendField(out, "gridLines", Css(GridLines));
  Close(out, '}');
  return out;
}

// Where Load puts each line ("000:L", "001", or nothing), and whether a
// breakpoint may stand on it ("1" or "0"): { places, breakable }, one entry
// a line, each place followed by "\n".
TText LinePlaces(std::string_view text) {
  std::string places;
  std::string breakable;
  for (const TGutterLine& line : GutterLines(Lines(text))) {
    (places += line.Cell) += '\n';
    breakable += line.Instruction ? '1' : '0';
  }
  TText out;
  out += '{';
  AppendField(out, "places", places);
  AppendField(out, "breakable", breakable);
  Close(out, '}');
  return out;
}

// Where breakpoints (lines from 1, in order) stand after one edit of the
// text, as BreakpointsAfterEdit takes it: a JSON array of lines.
TText MovedBreakpoints(const std::vector<std::size_t>& before, const TTextEdit& edit) {
  TText out;
  out += '[';
  for (const std::size_t line : BreakpointsAfterEdit(before, edit)) {
    out += std::to_string(line);
    out += ',';
  }
  Close(out, ']');
  return out;
}

// A file's bytes as the editor's text, within the program text's limits:
// { text } or { error } (in words that follow "Cannot open <file>: ").
TText OpenedText(std::string_view bytes) {
  const TProgramFile file = ReadProgramBytes(bytes);
  TText out;
  out += '{';
  if (!file.Error.empty()) {
    AppendField(out, "error", file.Error);
  } else {
    std::string text;
    for (const std::string& line : file.Lines) (text += line) += '\n';
    AppendField(out, "text", text);
  }
  Close(out, '}');
  return out;
}


// --- The exercise's checks and the history -------------------------------

// The text's "; expect" lines and their verdicts: { summary, checks }, each
// check { line, text, state ("passed", "failed", "not_checked", "invalid",
// the result's key), verdict (in words, kestrin-run's) }.
std::size_t TWebSession::Checks(std::size_t size) const {
  const std::vector<TCheckVerdict> verdicts = Session.CheckVerdicts(Lines(Buffers.Text(size)));
  TText out;
  out += '{';
  AppendField(out, "summary", CheckSummaryText(verdicts));
  out += "\"checks\":[";
  for (const TCheckVerdict& v : verdicts) {
    out += '{';
    AppendNumber(out, "line", static_cast<long long>(v.Line));
    AppendField(out, "text", v.Text);
    AppendField(out, "state", CheckStateKey(v));
    AppendField(out, "verdict", CheckVerdictText(v));
    Close(out, '}');
    out += ',';
  }
  Close(out, ']');
  out += '}';
  return Buffers.Answer(out);
}

// A place is a word of memory (0 to 1023), AC (1024) or MQ (1025), as the
// grids number their cells. Its last write: { text, step } (step 0: none).
std::size_t TWebSession::LastWrite(unsigned cell) const {
  const auto place = PlaceOfCell(cell);
  const std::optional<TValueLink> link = place ? Session.LastWrite(*place) : std::nullopt;
  TText out;
  out += '{';
  AppendField(out, "text", place ? Session.LastWriteText(*place) : std::string());
  AppendNumber(out, "step", link ? link->Step : 0u);
  Close(out, '}');
  return Buffers.Answer(out);
}

// count links of its chain from link first: { links, more }, each link
// { step, text }.
std::size_t TWebSession::Chain(unsigned cell, unsigned first, unsigned count) const {
  TText out;
  out += "{\"links\":[";
  bool more = false;
  if (const auto place = PlaceOfCell(cell)) {
    const TChainPage page = Session.Chain(*place, first, count);
    for (const TValueLink& link : page.Links) {
      out += '{';
      AppendNumber(out, "step", link.Step);
      AppendField(out, "text", link.Text);
      Close(out, '}');
      out += ',';
    }
    more = page.More;
  }
  Close(out, ']');
  out += ',';
  AppendFlag(out, "more", more);
  Close(out, '}');
  return Buffers.Answer(out);
}

// Every place the run wrote, as texts: AC, MQ, then the words.
std::size_t TWebSession::WrittenPlaces() const {
  std::vector<std::string> texts;
  for (const TWrittenPlace& place : Session.WrittenPlaces()) texts.push_back(place.Text);
  return Buffers.Answer(JsonTexts(texts));
}

// Texts joined by a separator, none of which holds it.
template <typename Texts>
void Join(std::string& out, const Texts& texts, char separator) {
  for (std::size_t i = 0; i < std::size(texts); ++i) {
    if (i > 0) out += separator;
    out += texts[i];
  }
}

// The cycle of a step as one text, every text as the core made it, which
// cycle_panel.js takes apart: lines joined by "\n", fields by "\t". The
// first line: instruction, cell, error; the second: the notes; the third:
// the seven registers before the step; then a line a transfer: phase,
// text, written, the registers read (joined by ","), value, line, and the
// seven registers after it. "" for none.
std::string CycleText(const std::optional<TCycleView>& cycle) {
  if (!cycle) return {};
  std::string text;
  ((((text += cycle->Instruction) += '\t') += cycle->Cell) += '\t') += cycle->Error;
  text += '\n';
  Join(text, cycle->Notes, '\t');
  text += '\n';
  Join(text, cycle->Before, '\t');
  for (const TCycleTransferView& t : cycle->Transfers) {
    (((((text += '\n') += t.Phase) += '\t') += t.Text) += '\t') += t.Written;
    text += '\t';
    Join(text, t.Read, ',');
    (((((text += '\t') += t.Value) += '\t') += t.Line) += '\t');
    Join(text, t.Registers, '\t');
  }
  return text;
}


// PC, IR, IBR, MAR, MBR, AC and MQ, joined by "\t": the order of a cycle's
// register texts.
std::string CycleRegisters() {
  std::string text;
  Join(text, CycleRegisterNames(), '\t');
  return text;
}

}  // namespace
}  // namespace kestrin

// The module's functions. Each answers with the length of its reply
// (kestrin_reply); a text or list it is given is in the input buffer
// (kestrin_input), size bytes of text or count numbers of 32 bits.
using kestrin::Buffers;
using kestrin::TWebSession;

extern "C" {
EMSCRIPTEN_KEEPALIVE char* kestrin_input(std::size_t size) { return Buffers.InputRoom(size); }
EMSCRIPTEN_KEEPALIVE const char* kestrin_reply() { return Buffers.Reply.data(); }

EMSCRIPTEN_KEEPALIVE TWebSession* kestrin_session_new() { return new TWebSession; }
EMSCRIPTEN_KEEPALIVE void kestrin_session_delete(TWebSession* session) { delete session; }
// Room for the editor's text of size bytes, asked for by ReadProgram.
EMSCRIPTEN_KEEPALIVE char* kestrin_program_room(TWebSession* session, std::size_t size) {
  session->Program_.resize(size);
  return session->Program_.data();
}

EMSCRIPTEN_KEEPALIVE std::size_t kestrin_check(TWebSession* s, std::size_t size) { return s->Check(size); }
EMSCRIPTEN_KEEPALIVE std::size_t kestrin_load(TWebSession* s, std::size_t size) { return s->Load(size); }
EMSCRIPTEN_KEEPALIVE std::size_t kestrin_run(TWebSession* s, std::size_t count) { return s->Run(count); }
EMSCRIPTEN_KEEPALIVE std::size_t kestrin_step(TWebSession* s) { return s->Step(); }
EMSCRIPTEN_KEEPALIVE std::size_t kestrin_undo(TWebSession* s) { return s->Undo(); }
EMSCRIPTEN_KEEPALIVE std::size_t kestrin_reload(TWebSession* s, std::size_t size) { return s->Reload(size); }
EMSCRIPTEN_KEEPALIVE std::size_t kestrin_information(TWebSession* s) { return s->Information(); }
EMSCRIPTEN_KEEPALIVE std::size_t kestrin_other_command(TWebSession* s) { return s->OtherCommand(); }
EMSCRIPTEN_KEEPALIVE std::size_t kestrin_text_edited(TWebSession* s) { return s->TextEdited(); }
EMSCRIPTEN_KEEPALIVE std::size_t kestrin_view(TWebSession* s) { return s->View(); }
EMSCRIPTEN_KEEPALIVE std::size_t kestrin_redrawn(TWebSession* s) { return s->Redrawn(); }
EMSCRIPTEN_KEEPALIVE std::size_t kestrin_run_part(TWebSession* s, std::size_t count, unsigned steps, bool first) {
  return s->RunPart(count, steps, first);
}
EMSCRIPTEN_KEEPALIVE std::size_t kestrin_cycle(TWebSession* s) { return s->Cycle(); }
EMSCRIPTEN_KEEPALIVE std::size_t kestrin_reading(TWebSession* s, unsigned word, bool withLastWrite) {
  return s->Reading(word, withLastWrite);
}
EMSCRIPTEN_KEEPALIVE std::size_t kestrin_checks(TWebSession* s, std::size_t size) { return s->Checks(size); }
EMSCRIPTEN_KEEPALIVE std::size_t kestrin_last_write(TWebSession* s, unsigned place) { return s->LastWrite(place); }
EMSCRIPTEN_KEEPALIVE std::size_t kestrin_chain(TWebSession* s, unsigned place, unsigned first, unsigned count) {
  return s->Chain(place, first, count);
}
EMSCRIPTEN_KEEPALIVE std::size_t kestrin_written_places(TWebSession* s) { return s->WrittenPlaces(); }
EMSCRIPTEN_KEEPALIVE std::size_t kestrin_go_back_to_step(TWebSession* s, unsigned step) { return s->GoBackToStep(step); }
EMSCRIPTEN_KEEPALIVE std::size_t kestrin_go_to_typed_step(TWebSession* s, std::size_t size) {
  return s->GoToTypedStep(size);
}
EMSCRIPTEN_KEEPALIVE std::size_t kestrin_go_back_to_write(TWebSession* s, unsigned place) {
  return s->GoBackToWrite(place);
}
EMSCRIPTEN_KEEPALIVE std::size_t kestrin_run_back(TWebSession* s, std::size_t count) { return s->RunBack(count); }

EMSCRIPTEN_KEEPALIVE std::size_t kestrin_cycle_register_names() { return Buffers.Answer(kestrin::CycleRegisters()); }
EMSCRIPTEN_KEEPALIVE std::size_t kestrin_tool_bar() { return Buffers.Answer(kestrin::ToolBarItems()); }
EMSCRIPTEN_KEEPALIVE std::size_t kestrin_breakpoint_keys() { return Buffers.Answer(kestrin::BreakpointKeys()); }
EMSCRIPTEN_KEEPALIVE std::size_t kestrin_history_keys() { return Buffers.Answer(kestrin::HistoryKeyItems()); }
EMSCRIPTEN_KEEPALIVE std::size_t kestrin_schemes() { return Buffers.Answer(kestrin::Schemes()); }
EMSCRIPTEN_KEEPALIVE std::size_t kestrin_line_places(std::size_t size) {
  return Buffers.Answer(kestrin::LinePlaces(Buffers.Text(size)));
}
// count breakpoint lines in the input, and the edit.
EMSCRIPTEN_KEEPALIVE std::size_t kestrin_breakpoints_after_edit(std::size_t count, std::size_t fromLine,
                                                                bool fromLineStart, std::size_t toLine,
                                                                bool toLineStart, std::size_t insertedBreaks,
                                                                bool insertedEndsLine) {
  const kestrin::TTextEdit edit{fromLine, fromLineStart, toLine, toLineStart, insertedBreaks, insertedEndsLine};
  return Buffers.Answer(kestrin::MovedBreakpoints(Buffers.Numbers(count), edit));
}
EMSCRIPTEN_KEEPALIVE std::size_t kestrin_opened_text(std::size_t size) {
  return Buffers.Answer(kestrin::OpenedText(Buffers.Text(size)));
}
// The most bytes a program text's file holds, and why a file of size bytes
// (more: more than size, as a stream stopped there tells) is none, told
// before it is read: empty when it may be one (a size beyond 2^53 crosses
// as the nearest double, still far beyond the limit).
EMSCRIPTEN_KEEPALIVE std::size_t kestrin_max_file_bytes() { return kestrin::MaxProgramFileBytes; }
EMSCRIPTEN_KEEPALIVE std::size_t kestrin_file_size_error(double size, bool more) {
  return Buffers.Answer(kestrin::FileSizeError(static_cast<std::uint64_t>(size), more));
}
// What Save writes of the program text (every line followed by "\n"): the
// reason a text that Open would refuse is not written (in words that follow
// "Cannot save <file>: "), empty for none; then its bytes, each line
// followed by CR LF.
EMSCRIPTEN_KEEPALIVE std::size_t kestrin_file_error(std::size_t size) {
  return Buffers.Answer(kestrin::ProgramTextError(kestrin::Lines(Buffers.Text(size))));
}
EMSCRIPTEN_KEEPALIVE std::size_t kestrin_file_bytes(std::size_t size) {
  return Buffers.Answer(kestrin::ProgramFileText(kestrin::Lines(Buffers.Text(size))));
}
// The name Save writes to: ".txt" appended unless the name holds it.
EMSCRIPTEN_KEEPALIVE std::size_t kestrin_saved_name(std::size_t size) {
  return Buffers.Answer(kestrin::WithTxtExtension(Buffers.Text(size)));
}
}

// --- The editor's reading of the text as it is typed -----------------------

#include "session/text_aids.h"

namespace kestrin {
namespace {

// How many UTF-16 code units (the editor's positions) the first bytes of a
// UTF-8 text make: one for each character, two for one beyond U+FFFF.
std::size_t Utf16Length(std::string_view text) {
  std::size_t units = 0;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte & 0xC0) != 0x80) ++units;
    if (byte >= 0xF0) ++units;
  }
  return units;
}

// The tokens of every line of the text: a JSON array with one array a line,
// each token in it as its start and end (in the editor's positions within
// the line) and its kind's name.
TText TokensReply(std::string_view text) {
  const std::vector<std::string> lines = Lines(text);
  const std::vector<std::vector<TTextToken>> tokens = TextTokens(lines);
  TText out;
  out += '[';
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    out += '[';
    for (const TTextToken& token : tokens[i]) {
      const std::size_t from = Utf16Length(line.substr(0, token.From));
      out += std::to_string(from);
      out += ',';
      out += std::to_string(from + Utf16Length(line.substr(token.From, token.Length)));
      out += ',';
      AppendJson(out, token.Kind);
      out += ',';
    }
    Close(out, ']');
    out += ',';
  }
  Close(out, ']');
  return out;
}

// The faulty lines of the text as Check marks them: [{ line, reason }].
TText FaultsReply(std::string_view text) {
  TText out;
  out += '[';
  for (const TTextFault& fault : TextFaults(Lines(text))) {
    out += '{';
    AppendNumber(out, "line", static_cast<long long>(fault.Line));
    AppendField(out, "reason", fault.Reason);
    Close(out, '}');
    out += ',';
  }
  Close(out, ']');
  return out;
}

// Every row of the instruction table, in its order: [{ opcode ("$01"),
// written, does, transfer, example }].
TText InstructionsReply() {
  TText out;
  out += '[';
  for (const TInstructionRow& row : InstructionRows()) {
    out += '{';
    AppendField(out, "opcode", row.Opcode);
    AppendField(out, "written", row.Written);
    AppendField(out, "does", row.Does);
    AppendField(out, "transfer", row.Transfer);
    AppendField(out, "example", row.Example);
    Close(out, '}');
    out += ',';
  }
  Close(out, ']');
  return out;
}

}  // namespace
}  // namespace kestrin

extern "C" {
EMSCRIPTEN_KEEPALIVE std::size_t kestrin_line_tokens(std::size_t size) {
  return Buffers.Answer(kestrin::TokensReply(Buffers.Text(size)));
}
EMSCRIPTEN_KEEPALIVE std::size_t kestrin_text_faults(std::size_t size) {
  return Buffers.Answer(kestrin::FaultsReply(Buffers.Text(size)));
}
EMSCRIPTEN_KEEPALIVE std::size_t kestrin_instructions() { return Buffers.Answer(kestrin::InstructionsReply()); }
}

<<<<<<< HEAD
// The address warnings of the text: [{ line, reason }], in the order of
// their lines.
namespace kestrin {
namespace {
TText WarningsReply(std::string_view text) {
  TText out;
  out += '[';
  for (const TTextWarning& warning : TextWarnings(Lines(text))) {
    out += '{';
    AppendNumber(out, "line", static_cast<long long>(warning.Line));
    AppendField(out, "reason", warning.Reason);
    Close(out, '}');
    out += ',';
  }
  Close(out, ']');
  return out;
}
}  // namespace
}  // namespace kestrin

extern "C" {
EMSCRIPTEN_KEEPALIVE std::size_t kestrin_text_warnings(std::size_t size) {
  return Buffers.Answer(kestrin::WarningsReply(Buffers.Text(size)));
}
}

// --- The addresses that follow their lines ---------------------------------
=======
// --- The text's cases ---------------------------------------------------------

#include "session/checks.h"
>>>>>>> cases

namespace kestrin {
namespace {

<<<<<<< HEAD
// The marks of the text's stale addresses and of those no mend can follow:
// [{ line, from, to, text, mendable }], from and to within the line (the
// marked lines are ASCII: bytes are the editor's positions).
TText AddressMarksReply(const TSession& session, std::string_view text) {
  TText out;
  out += '[';
  for (const TAddressMark& mark : session.AddressMarks(Lines(text))) {
    out += '{';
    AppendNumber(out, "line", static_cast<long long>(mark.Line));
    AppendNumber(out, "from", static_cast<long long>(mark.Column));
    AppendNumber(out, "to", static_cast<long long>(mark.Column + mark.Length));
    AppendField(out, "text", mark.Text);
    AppendFlag(out, "mendable", mark.Mendable);
=======
void AppendCheckVerdicts(TText& out, std::string_view name, const std::vector<TCheckVerdict>& verdicts) {
  AppendName(out, name);
  out += '[';
  for (const TCheckVerdict& v : verdicts) {
    out += '{';
    AppendNumber(out, "line", static_cast<long long>(v.Line));
    AppendField(out, "text", v.Text);
    AppendField(out, "state", CheckStateKey(v));
    AppendField(out, "verdict", CheckVerdictText(v));
    AppendField(out, "where", v.Where);
>>>>>>> cases
    Close(out, '}');
    out += ',';
  }
  Close(out, ']');
<<<<<<< HEAD
  return out;
}

// The mend's edits, [{ line, from, to, text }], and the key that asks for
// it ("Ctrl+Shift+A"), as { key, edits }; the session gives no edits in
// execution mode or when an address cannot follow.
TText AddressMendReply(const std::vector<TAddressEdit>& edits) {
  TText out;
  out += '{';
  AppendField(out, "key", MendAddressesKey);
  AppendField(out, "what", MendAddressesWhat);
  out += "\"edits\":[";
  for (const TAddressEdit& edit : edits) {
    out += '{';
    AppendNumber(out, "line", static_cast<long long>(edit.Line));
    AppendNumber(out, "from", static_cast<long long>(edit.Column));
    AppendNumber(out, "to", static_cast<long long>(edit.Column + edit.Length));
    AppendField(out, "text", edit.Text);
=======
  out += ',';
}

// Every case of the text, each run from a fresh Load on a machine of its
// own, in kestrin-run's words: { summary, cases, unreadable }, each case
// { name, line, state, verdict, hint, checks }, each check { line, text,
// state, verdict, where }; no cases for a text without "; case" lines.
TText CasesReply(std::string_view text) {
  const TCaseVerdicts verdicts = RunTextCases(Lines(text));
  TText out;
  out += '{';
  AppendField(out, "summary", CasesSummaryText(verdicts));
  AppendName(out, "cases");
  out += '[';
  for (const TCaseVerdict& c : verdicts.Cases) {
    out += '{';
    AppendField(out, "name", c.Name);
    AppendNumber(out, "line", static_cast<long long>(c.Line));
    AppendField(out, "state", CaseStateKey(c));
    AppendField(out, "verdict", c.Verdict);
    AppendField(out, "hint", c.Hint);
    AppendCheckVerdicts(out, "checks", c.Checks);
>>>>>>> cases
    Close(out, '}');
    out += ',';
  }
  Close(out, ']');
<<<<<<< HEAD
  out += '}';
=======
  out += ',';
  AppendCheckVerdicts(out, "unreadable", verdicts.Unreadable);
  Close(out, '}');
>>>>>>> cases
  return out;
}

}  // namespace
}  // namespace kestrin

extern "C" {
<<<<<<< HEAD
// The marks of the text in the input; opened: the text New or Open (or the
// work kept) just put in the editor, which becomes what addresses follow.
EMSCRIPTEN_KEEPALIVE std::size_t kestrin_address_marks(TWebSession* s, std::size_t size, bool opened) {
  const std::string_view text = Buffers.Text(size);
  if (opened) s->Own().TextOpened(kestrin::Lines(text));
  return Buffers.Answer(kestrin::AddressMarksReply(s->Own(), text));
}
// The mend of the text in the input; without a session, the key alone.
EMSCRIPTEN_KEEPALIVE std::size_t kestrin_address_mend(TWebSession* s, std::size_t size) {
  if (s == nullptr) return Buffers.Answer(kestrin::AddressMendReply({}));
  return Buffers.Answer(kestrin::AddressMendReply(s->Own().AddressMend(kestrin::Lines(Buffers.Text(size)))));
}

// A word's reading in full, with its fraction and bits.
EMSCRIPTEN_KEEPALIVE std::size_t kestrin_reading_in_full(TWebSession* s, unsigned word, bool withLastWrite) {
  return s->Reading(word, withLastWrite, true);
=======
EMSCRIPTEN_KEEPALIVE std::size_t kestrin_cases(std::size_t size) {
  return Buffers.Answer(kestrin::CasesReply(Buffers.Text(size)));
>>>>>>> cases
}
}
