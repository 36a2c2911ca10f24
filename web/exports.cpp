// What the page calls: the session (the one machine and the window's
// commands on it), where each line of the text goes, and the reading of an
// opened file, as plain functions of the WebAssembly module, which
// core_api.js wraps in the JavaScript the page uses (core.Session and the
// rest). A call crosses in one go: what it is given (a text, or a list of
// numbers) is written by the page into the input buffer first, and its
// answer is left in one reply buffer, which the page reads out of memory:
// the commands' replies and the pictures as the wire's stream (wire.h), the
// rest as JSON or plain text. Check, Load and Reload take the whole
// program text, Step and Run none (they read the text only for the reload
// after a run-time error: the one the page last told, or else they ask the
// page for it).
//
// A command's reply carries all that the page draws after it: the page
// tells its session beforehand what it shows (Watch: the cells whose
// readings it shows, the one whose last write it shows, whether it shows
// the cycle and the checks), and each reply then holds those, so that a
// command crosses once.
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

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "program_text/text_file.h"
#include "session/checks.h"
#include "session/colour_schemes.h"
#include "session/editor_aids.h"
#include "session/history_view.h"
#include "session/session.h"
#include "session/text_aids.h"
#include "session/tool_bar.h"
#include "web/wire.h"
// Made at build time by wire_reader.cpp.
#include "core_wire.h"

namespace kestrin {
namespace {

// The page's text holds every line followed by "\n".
std::vector<std::string> Lines(std::string_view text) { return SplitLines(text); }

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

// A place is a word of memory (0 to 1023), AC (1024) or MQ (1025), as the
// grids number their cells.
class TWebSession {
 public:
  // Check and Load set what the addresses follow: their replies bring the
  // marks anew (the other commands change neither the text nor that).
  std::size_t Check(std::size_t size) { return Marked(Session.Check(Lines(Buffers.Text(size)))); }
  std::size_t Load(std::size_t size) { return Marked(Session.Load(Lines(Buffers.Text(size)))); }
  // count breakpoints in the input: the lines (from 1) that hold one.
  std::size_t Run(std::size_t count) { return Answer(Session.Run(Program(), Buffers.Numbers(count))); }
  std::size_t Step() { return Answer(Session.Step(Program())); }
  std::size_t Undo() { return Answer(Session.Undo()); }
  std::size_t Reload(std::size_t size) { return Marked(Session.Reload(Lines(Buffers.Text(size)))); }
  std::size_t Information() { return Answer(Session.Information()); }
  std::size_t OtherCommand() { return Picture(Session.OtherCommand()); }
  // The editor's text as it now stands (size bytes), which the page tells
  // after every edit.
  std::size_t TextEdited(std::size_t size) {
    Told(size);
    return Picture(Session.TextEdited());
  }
  // The whole picture as it stands, every word in it, as the page draws it
  // when it opens.
  std::size_t View() {
    Given = TGiven{.Form = Given.Form};
    return Picture(Session.View());
  }
  // The whole picture with the words in form (0 Hex, 1 Decimal, 2
  // Instructions), as every picture after it gives them.
  std::size_t WordForm(unsigned form) {
    Given = TGiven{.Form = form <= 2 ? static_cast<TWordForm>(form) : TWordForm::Hex};
    return Picture(Session.View());
  }
  // The picture as it stands, with the words that differ from the last
  // picture given, as a command's are: the page's redraw of a watched run,
  // with the cycle only when asked.
  std::size_t Redrawn(bool withCycle) { return Picture(Session.View(), withCycle); }
  // A part of a watched run: at most steps steps as Run performs them; Run's
  // reply once the run stops, none while it can go on.
  std::size_t RunPart(std::size_t count, unsigned steps, bool first) {
    const std::optional<TReply> reply = Session.RunPart(Program(), Buffers.Numbers(count), steps, first);
    return reply ? Answer(*reply) : NoReply();
  }
  // What the page shows after each command (numbers in the input): whether
  // it shows the cycle and the checks, the cell whose last write it shows
  // (a place plus 1, 0 for none) with how many links of its chain, whether
  // it marks the stale addresses, then the cells whose readings it shows.
  void Watch(std::size_t count) {
    const std::vector<std::size_t> numbers = Buffers.Numbers(count);
    const auto at = [&](std::size_t i) { return i < numbers.size() ? numbers[i] : 0; };
    Watched = TWatched{at(0) != 0, at(1) != 0, at(2), at(3), at(4) != 0, {}};
    for (std::size_t i = 5; i < numbers.size(); ++i) Watched->Cells.push_back(static_cast<int>(numbers[i]));
  }
  // The last step's cycle, as CycleText writes it.
  std::size_t Cycle() {
    const std::string cycle = CycleText(Session.LastCycle());
    return WriteReply(Buffers.Reply, Given, TPageReply{.Cycle = &cycle});
  }
  // Every reading of a word, for its tooltip: word 0 to 1023 of memory, or
  // "AC" and "MQ" as 1024 and 1025; how, in the bits of how: the last
  // write's line (1), the reading in full, its fraction and bits too (2).
  std::size_t Reading(unsigned word, unsigned how) {
    const std::vector<std::string> readings{
        Session.Reading(static_cast<int>(word), (how & 1) != 0, (how & 2) != 0)};
    return WriteReply(Buffers.Reply, Given, TPageReply{.Readings = &readings});
  }
  // The exercise's checks and the history's answers (their block below).
  std::size_t Checks(std::size_t size);
  std::size_t LastWrite(unsigned place, unsigned first, unsigned count);
  std::size_t WrittenPlaces() const;
  std::size_t GoBackToStep(unsigned step) { return Answer(Session.GoBackToStep(step)); }
  std::size_t GoToTypedStep(std::size_t size) { return Answer(Session.GoToTypedStep(Buffers.Text(size), Program())); }
  std::size_t GoBackToWrite(unsigned cell) {
    const auto place = PlaceOfCell(cell);
    return Answer(place ? Session.GoBackToWrite(*place) : TReply{});
  }
  std::size_t RunBack(std::size_t count) { return Answer(Session.RunBack(Buffers.Numbers(count))); }
  std::size_t Command(TWebCommand command, std::size_t size, unsigned a, unsigned b) {
    switch (command) {
      case TWebCommand::Check: return Check(size);
      case TWebCommand::Load: return Load(size);
      case TWebCommand::Run: return Run(size);
      case TWebCommand::Step: return Step();
      case TWebCommand::Undo: return Undo();
      case TWebCommand::Reload: return Reload(size);
      case TWebCommand::Information: return Information();
      case TWebCommand::OtherCommand: return OtherCommand();
      case TWebCommand::TextEdited: return TextEdited(size);
      case TWebCommand::View: return View();
      case TWebCommand::Redrawn: return Redrawn(a != 0);
      case TWebCommand::RunPart: return RunPart(size, a, b != 0);
      case TWebCommand::GoBackToStep: return GoBackToStep(a);
      case TWebCommand::GoToTypedStep: return GoToTypedStep(size);
      case TWebCommand::GoBackToWrite: return GoBackToWrite(a);
      case TWebCommand::RunBack: return RunBack(size);
      case TWebCommand::Cycle: return Cycle();
      case TWebCommand::Reading: return Reading(a, b);
      case TWebCommand::Checks: return Checks(size);
      case TWebCommand::LastWrite: return LastWrite(a, size, b);
      case TWebCommand::WordForm: return WordForm(a);
    }
    return NoReply();
  }

  // The marks of the stale addresses of the text (size bytes), as the
  // stream's AddressMarks, and their mend; opened: the text New or Open (or
  // the work kept) just put in the editor, which becomes what the addresses
  // follow.
  std::size_t AddressMarks(std::size_t size, bool opened) {
    const std::vector<std::string> lines = Lines(Buffers.Text(size));
    if (opened) Session.TextOpened(lines);
    const std::vector<TAddressMark> marks = Session.AddressMarks(lines);
    return WriteReply(Buffers.Reply, Given, TPageReply{.AddressMarks = &marks});
  }
  std::vector<TAddressEdit> AddressMend(std::size_t size) { return Session.AddressMend(Lines(Buffers.Text(size))); }

  // The editor's text, which the page writes here when the session asks
  // for it (ReadProgram).
  std::string Program_;

 private:
  TSession Session;
  TGiven Given;
  // The text the page last told (its lines), if it told one.
  std::optional<std::vector<std::string>> Text;
  // What the page shows after each command, once it has said.
  struct TWatched {
    bool Cycle = false;
    bool Checks = false;
    std::size_t Written = 0;  // its place plus 1, 0 for none
    std::size_t Links = 0;
    bool AddressMarks = false;
    std::vector<int> Cells;
  };
  std::optional<TWatched> Watched;

  const std::vector<std::string>& Told(std::size_t size) {
    Text = Lines(Buffers.Text(size));
    return *Text;
  }
  TProgramLines Program();

  // A reply, with what the page watches.
  std::size_t Write(TPageReply reply, bool withCycle) {
    std::string cycle;
    std::vector<std::string> readings;
    TLastWriteAnswer last;
    TChecksAnswer checks;
    std::vector<TAddressMark> marks;
    if (Watched) {
      if (withCycle && Watched->Cycle) {
        cycle = CycleText(Session.LastCycle());
        reply.Cycle = &cycle;
      }
      // As the chosen cell's panel shows them: in full, without the last write.
      for (const int cell : Watched->Cells) readings.push_back(Session.Reading(cell, false, true));
      reply.Readings = &readings;
      if (Watched->Written > 0) {
        last = LastWriteOf(Watched->Written - 1, 0, Watched->Links);
        reply.LastWrite = &last;
      }
      if (Watched->Checks) {
        checks = ChecksOf(Program().Get());
        reply.Checks = &checks;
      }
      if (Watched->AddressMarks && WithMarks) {
        marks = Session.AddressMarks(Program().Get());
        reply.AddressMarks = &marks;
      }
    }
    return WriteReply(Buffers.Reply, Given, reply);
  }
  std::size_t Answer(const TReply& reply) { return Write(TPageReply{.Command = &reply}, true); }
  std::size_t Marked(const TReply& reply) {
    WithMarks = true;
    const std::size_t written = Answer(reply);
    WithMarks = false;
    return written;
  }
  bool WithMarks = false;
  std::size_t Picture(const std::optional<TView>& view, bool withCycle = true) {
    return Write(TPageReply{.Picture = view ? &*view : nullptr}, withCycle);
  }
  std::size_t NoReply() { return WriteReply(Buffers.Reply, Given, TPageReply{}); }

  // A place's last write (its text, "" for none, and step, 0 for none) and
  // count links of its chain from link first.
  TLastWriteAnswer LastWriteOf(std::size_t cell, std::size_t first, std::size_t count) const {
    TLastWriteAnswer answer;
    if (const auto place = PlaceOfCell(cell)) {
      const auto link = Session.LastWrite(*place);
      answer.Text = Session.LastWriteText(*place);
      answer.Step = link ? link->Step : 0u;
      if (count > 0) answer.Chain = Session.Chain(*place, first, count);
    }
    return answer;
  }
  TChecksAnswer ChecksOf(std::span<const std::string> lines) const {
    TChecksAnswer answer{{}, Session.CheckVerdicts(lines)};
    answer.Summary = CheckSummaryText(answer.Verdicts);
    return answer;
  }
};

// Asks the page for the editor's text of this session, which the page
// writes into its Program_ (kestrin_program_room).
EM_JS(void, ReadProgram, (TWebSession* session), { Module['readProgram'](session); });

TProgramLines TWebSession::Program() {
  if (Text) return TProgramLines(*Text);
  return TProgramLines([this] {
    ReadProgram(this);
    return Lines(Program_);
  });
}

// --- The answers of the history and the checks -------------------------------

// The text's "; expect" lines and their verdicts, as the stream's Checks.
std::size_t TWebSession::Checks(std::size_t size) {
  const TChecksAnswer answer = ChecksOf(Lines(Buffers.Text(size)));
  return WriteReply(Buffers.Reply, Given, TPageReply{.Checks = &answer});
}

// A place's last write and count links of its chain from link first, as
// the stream's LastWrite.
std::size_t TWebSession::LastWrite(unsigned cell, unsigned first, unsigned count) {
  const TLastWriteAnswer answer = LastWriteOf(cell, first, count);
  return WriteReply(Buffers.Reply, Given, TPageReply{.LastWrite = &answer});
}

// Every place the run wrote, as texts: AC, MQ, then the words.
std::size_t TWebSession::WrittenPlaces() const {
  std::vector<std::string> texts;
  for (const TWrittenPlace& place : Session.WrittenPlaces()) texts.push_back(place.Text);
  return Buffers.Answer(JsonTexts(texts));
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

// --- The editor's reading of the text as it is typed -----------------------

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

// Lines with a reason each, the faulty lines as Check marks them or the
// address warnings: [{ line, reason }], in the order of their lines.
template <typename TLineReason>
TText LineReasonsReply(const std::vector<TLineReason>& items) {
  TText out;
  out += '[';
  for (const TLineReason& item : items) {
    out += '{';
    AppendNumber(out, "line", static_cast<long long>(item.Line));
    AppendField(out, "reason", item.Reason);
    Close(out, '}');
    out += ',';
  }
  Close(out, ']');
  return out;
}

// The mend's edits, [{ line, from, to, text }], the key that asks for it
// ("Ctrl+Shift+A") and what it does, as { key, what, edits }; the session
// gives no edits in execution mode or when an address cannot follow.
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
    Close(out, '}');
    out += ',';
  }
  Close(out, ']');
  out += '}';
  return out;
}

// Checks' verdicts as a field: [{ line, text, state, verdict, where }].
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
    Close(out, '}');
    out += ',';
  }
  Close(out, ']');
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
    Close(out, '}');
    out += ',';
  }
  Close(out, ']');
  out += ',';
  AppendCheckVerdicts(out, "unreadable", verdicts.Unreadable);
  Close(out, '}');
  return out;
}

// A data word entered by its value: { comment, data } or { error }.
TText ValueReply(std::string_view typed) {
  const TValueEntry entry = ValueEntry(typed);
  TText out;
  out += '{';
  if (!entry.Error.empty()) {
    AppendField(out, "error", entry.Error);
  } else {
    AppendField(out, "comment", entry.Comment);
    AppendField(out, "data", entry.Data);
  }
  Close(out, '}');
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

// The module's functions. Each answers with the length of its reply
// (kestrin_reply), or, when the reply is the wire's stream, with the
// reply's address; a text or list it is given is in the input buffer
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

// A command or picture of the session (TWebCommand): size bytes of text or
// count numbers in the input, as the command takes them, and its own
// numbers a and b.
EMSCRIPTEN_KEEPALIVE const char* kestrin_command(TWebSession* s, unsigned command, std::size_t size, unsigned a,
                                                 unsigned b) {
  s->Command(static_cast<kestrin::TWebCommand>(command), size, a, b);
  return Buffers.Reply.data();
}
// count numbers in the input: what the page shows after each command.
EMSCRIPTEN_KEEPALIVE void kestrin_watch(TWebSession* s, std::size_t count) { s->Watch(count); }
EMSCRIPTEN_KEEPALIVE std::size_t kestrin_written_places(TWebSession* s) { return s->WrittenPlaces(); }

// The fingerprint of the wire's fields this core was built with, which
// core_wire.js holds too.
EMSCRIPTEN_KEEPALIVE std::uint32_t kestrin_wire_fingerprint() { return KESTRIN_WIRE_FINGERPRINT; }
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
// The most lines and characters a program text holds.
EMSCRIPTEN_KEEPALIVE std::size_t kestrin_max_program_lines() { return kestrin::MaxProgramLines; }
EMSCRIPTEN_KEEPALIVE std::size_t kestrin_max_program_characters() { return kestrin::MaxProgramCharacters; }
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
EMSCRIPTEN_KEEPALIVE std::size_t kestrin_line_tokens(std::size_t size) {
  return Buffers.Answer(kestrin::TokensReply(Buffers.Text(size)));
}
EMSCRIPTEN_KEEPALIVE std::size_t kestrin_text_faults(std::size_t size) {
  return Buffers.Answer(kestrin::LineReasonsReply(kestrin::TextFaults(kestrin::Lines(Buffers.Text(size)))));
}
EMSCRIPTEN_KEEPALIVE std::size_t kestrin_text_warnings(std::size_t size) {
  return Buffers.Answer(kestrin::LineReasonsReply(kestrin::TextWarnings(kestrin::Lines(Buffers.Text(size)))));
}
EMSCRIPTEN_KEEPALIVE std::size_t kestrin_instructions() { return Buffers.Answer(kestrin::InstructionsReply()); }
// The marks of the stale addresses of the text in the input (opened: see
// TWebSession::AddressMarks).
EMSCRIPTEN_KEEPALIVE const char* kestrin_address_marks(TWebSession* s, std::size_t size, bool opened) {
  s->AddressMarks(size, opened);
  return Buffers.Reply.data();
}
// The mend of the text in the input; without a session, the key alone.
EMSCRIPTEN_KEEPALIVE std::size_t kestrin_address_mend(TWebSession* s, std::size_t size) {
  return Buffers.Answer(
      kestrin::AddressMendReply(s != nullptr ? s->AddressMend(size) : std::vector<kestrin::TAddressEdit>{}));
}
EMSCRIPTEN_KEEPALIVE std::size_t kestrin_cases(std::size_t size) {
  return Buffers.Answer(kestrin::CasesReply(Buffers.Text(size)));
}
EMSCRIPTEN_KEEPALIVE std::size_t kestrin_value_lines(std::size_t size) {
  return Buffers.Answer(kestrin::ValueReply(Buffers.Text(size)));
}
}
