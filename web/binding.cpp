// What the page calls: the session (the one machine and the window's
// commands on it), where each line of the text goes, and the reading of an
// opened file. Everything crosses in few calls: Check, Load and Reload take
// the whole program text, Step and Run none (they read it from the page
// only for the reload after a run-time error), and each command gives back
// its reply, the session's pictures with it (session/view.h), as one JSON
// text. A picture redraws only what changed: its machine holds the words
// whose text differs from the last picture the page was given, and what
// changed lists the words it names; the page draws every picture it is
// given, in order.
//
// Program text crosses as every line followed by "\n", so that an editor
// without lines ("") and one with a single empty line ("\n") differ.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "program_text/text_file.h"
#include "session/colour_schemes.h"
#include "session/cycle_view.h"
#include "session/session.h"
#include "session/tool_bar.h"
#include "session/view.h"

namespace kestrin {
namespace {

using emscripten::val;

// The page's text holds every line followed by "\n".
std::vector<std::string> Lines(std::string_view text) { return SplitLines(text); }

std::string CycleText(const std::optional<TCycleView>& cycle);

std::string Text(std::string_view text) { return std::string(text); }

// Texts as JSON strings: a reply crosses to JavaScript as one JSON text,
// which the page's JSON.parse takes apart faster than object after object
// made through embind.
void AppendJson(std::string& out, std::string_view text) {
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
void AppendName(std::string& out, std::string_view name) {
  ((out += '"') += name) += "\":";
}
void AppendField(std::string& out, std::string_view name, std::string_view text) {
  AppendName(out, name);
  AppendJson(out, text);
  out += ',';
}
void AppendFlag(std::string& out, std::string_view name, bool value) {
  AppendName(out, name);
  out += value ? "true," : "false,";
}
void AppendNumber(std::string& out, std::string_view name, long long value) {
  AppendName(out, name);
  (out += std::to_string(value)) += ',';
}
// Closes an object or an array whose last entry ended in ",".
void Close(std::string& out, char bracket) {
  if (out.back() == ',') out.pop_back();
  out += bracket;
}

// A word's address as the pictures give it: three hexadecimal digits,
// written at out[at]; the position after them.
constexpr char HexDigits[] = "0123456789ABCDEF";
std::size_t WriteAddress(std::string& out, std::size_t at, std::size_t address) {
  out[at] = HexDigits[(address >> 8) & 0xF];
  out[at + 1] = HexDigits[(address >> 4) & 0xF];
  out[at + 2] = HexDigits[address & 0xF];
  return at + 3;
}

class TWebSession {
 public:
  // reader() gives the editor's text, which Step and Run read only for the
  // reload after a run-time error; without one, the text is empty.
  TWebSession() = default;
  explicit TWebSession(val reader) : Reader(std::move(reader)) {}

  val Check(const std::string& text) { return ToJs(Session.Check(Lines(text))); }
  val Load(const std::string& text) { return ToJs(Session.Load(Lines(text))); }
  // breakpoints: the lines (from 1) that hold one.
  val Run(const val& breakpoints) { return ToJs(Session.Run(Program(), BreakpointLines(breakpoints))); }
  val Step() { return ToJs(Session.Step(Program())); }
  val Undo() { return ToJs(Session.Undo()); }
  val Reload(const std::string& text) { return ToJs(Session.Reload(Lines(text))); }
  val Information() { return ToJs(Session.Information()); }
  val OtherCommand() { return ToJs(Session.OtherCommand()); }
  val TextEdited() { return ToJs(Session.TextEdited()); }
  // The whole picture as it stands, every word in it, as the page draws it
  // when it opens.
  val View() {
    Shown.Forget();
    return ToJs(Session.View());
  }
  // The picture as it stands, with the words that differ from the last
  // picture given, as a command's are: the page's redraw of a watched run.
  val Redrawn() { return ToJs(Session.View()); }
  // The watched run and the cycle panel (their block at the end).
  val RunPart(const val& breakpoints, unsigned steps, bool first);
  std::string Cycle() const { return CycleText(LastCycle(Session)); }
  // Every reading of a word, for its tooltip: word 0 to 1023 of memory, or
  // "AC" and "MQ" as 1024 and 1025.
  std::string Reading(unsigned word) const { return Session.Reading(static_cast<int>(word)); }
  // The exercise's checks and the history's answers (their block at the end).
  val Checks(const std::string& text) const;
  val LastWrite(unsigned place) const;
  val Chain(unsigned place, unsigned first, unsigned count) const;
  val WrittenPlaces() const;
  val GoBackToStep(unsigned step) { return ToJs(Session.GoBackToStep(step)); }
  val GoBackToTypedStep(const std::string& typed) { return ToJs(Session.GoBackToTypedStep(typed)); }
  val GoBackToWrite(unsigned place) {
    return place < PlaceCount ? ToJs(Session.GoBackToWrite(static_cast<TPlace>(place))) : ToJs(TReply{});
  }
  val RunBack(const val& breakpoints);

 private:
  TSession Session;
  val Reader = val::undefined();
  // What the page has drawn of the memory: each picture with a machine that
  // crosses holds only the words whose text differs from the last one.
  TShownMemory Shown;

  TProgramLines Program() const {
    return TProgramLines([this] { return Lines(Reader.isUndefined() ? std::string() : Reader().as<std::string>()); });
  }
  static std::vector<std::size_t> BreakpointLines(const val& breakpoints) {
    std::vector<std::size_t> lines;
    for (const unsigned line : emscripten::vecFromJSArray<unsigned>(breakpoints)) lines.push_back(line);
    return lines;
  }

  // A picture as the page draws it: machine (only when it is redrawn: ac,
  // mq, cell, and words, the words whose text differs from the last
  // picture's, each as its address in three hexadecimal digits and its 14
  // characters, in address order), enabled (by tool bar id), readOnly,
  // nextLine, nextWord, lastStep, changes, changed (ac, mq, and words: the
  // changed words' addresses, three hexadecimal digits each) and faults
  // (only when they are marked anew: line, reason).
  void AppendView(std::string& out, const TView& view) {
    out += '{';
    if (view.Machine) {
      out += "\"machine\":{";
      AppendField(out, "ac", view.Machine->AC);
      AppendField(out, "mq", view.Machine->MQ);
      AppendField(out, "cell", view.Machine->Cell);
      // Addresses and word texts need no escaping: they are written
      // straight into the JSON text, a fixed 17 characters a word.
      const std::vector<std::uint16_t> words = Shown.Differing(*view.Machine);
      out += "\"words\":\"";
      std::size_t at = out.size();
      out.resize(at + words.size() * (3 + TMachinePicture::WordLength));
      for (const std::uint16_t a : words) {
        at = WriteAddress(out, at, a);
        const TWord& word = view.Machine->Memory[a];
        for (std::size_t i = 0; i < word.Bytes.size(); ++i) {
          if (i > 0) out[at++] = ' ';
          out[at++] = HexDigits[word.Bytes[i] >> 4];
          out[at++] = HexDigits[word.Bytes[i] & 0xF];
        }
      }
      out += "\",";
      Close(out, '}');
      out += ',';
    }
    out += "\"enabled\":{";
    for (std::size_t i = 0; i < ToolBar.size(); ++i)
      if (!IsSeparator(ToolBar[i])) AppendFlag(out, ToolBar[i].Name, bool(view.Enabled[i]));
    Close(out, '}');
    out += ',';
    AppendFlag(out, "readOnly", view.ReadOnly);
    AppendNumber(out, "nextLine", static_cast<long long>(view.NextLine));
    AppendNumber(out, "nextWord", static_cast<long long>(view.NextWord));
    AppendField(out, "lastStep", view.LastStep);
    AppendField(out, "changes", view.Changes);
    out += "\"changed\":{";
    AppendFlag(out, "ac", view.Changed.AC);
    AppendFlag(out, "mq", view.Changed.MQ);
    const std::vector<std::uint16_t> changed = ChangedWords(view.Changed);
    out += "\"words\":\"";
    std::size_t at = out.size();
    out.resize(at + 3 * changed.size());
    for (const std::uint16_t a : changed) at = WriteAddress(out, at, a);
    out += "\",";
    Close(out, '}');
    out += ',';
    if (view.Faults) {
      out += "\"faults\":[";
      for (const TFaultyLine& fault : *view.Faults) {
        out += '{';
        AppendNumber(out, "line", static_cast<long long>(fault.Number));
        AppendField(out, "reason", fault.Reason);
        Close(out, '}');
        out += ',';
      }
      Close(out, ']');
      out += ',';
    }
    Close(out, '}');
  }
  void AppendView(std::string& out, const std::optional<TView>& view) {
    if (view) {
      AppendView(out, *view);
    } else {
      out += "null";
    }
  }
  static val Parsed(const std::string& json) { return val::global("JSON").call<val>("parse", json); }

  val ToJs(const TView& view) {
    std::string out;
    out.reserve(1024);
    AppendView(out, view);
    return Parsed(out);
  }
  val ToJs(const std::optional<TView>& view) { return view ? ToJs(*view) : val::null(); }

  // A reply: behind (a picture or null), messages (kind, text), after, and
  // failedCycle. Behind is drawn before after, and so given first.
  val ToJs(const TReply& reply) {
    std::string out;
    out.reserve(1024);
    out += "{\"behind\":";
    AppendView(out, reply.Behind);
    out += ",\"messages\":[";
    for (const TMessage& message : reply.Messages) {
      out += '{';
      AppendField(out, "kind", message.Kind == TMessageKind::Error ? "Error" : "Information");
      AppendField(out, "text", message.Text);
      Close(out, '}');
      out += ',';
    }
    Close(out, ']');
    out += ",\"after\":";
    AppendView(out, reply.After);
    out += ',';
    AppendField(out, "failedCycle", CycleText(reply.FailedCycle));
    Close(out, '}');
    return Parsed(out);
  }
};

// The tool bar, left to right, as every front-end shows it: id, hint,
// picture, key (with its second key, when it is a function key) and command
// of each item; a separator has no hint.
val ToolBarItems() {
  val items = val::array();
  for (const TToolItem& entry : ToolBar) {
    val item = val::object();
    item.set("id", Text(entry.Name));
    if (!IsSeparator(entry)) {
      item.set("hint", Text(entry.Hint));
      item.set("picture", Text(entry.Picture));
      if (!entry.Key.empty()) item.set("key", Text(entry.Key));
      if (!entry.Page.empty()) item.set("command", Text(entry.Page));
      if (!SecondKeyOf(entry.Key).empty()) item.set("secondKey", Text(SecondKeyOf(entry.Key)));
    }
    items.call<void>("push", item);
  }
  return items;
}

// The breakpoint's keys, which no tool bar item gives: { key, secondKey }.
val BreakpointKeys() {
  val keys = val::object();
  keys.set("key", Text(BreakpointKey));
  keys.set("secondKey", Text(SecondKeyOf(BreakpointKey)));
  return keys;
}

std::string Css(const TRgb& colour) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string text = "#";
  for (const std::uint8_t part : {colour.Red, colour.Green, colour.Blue}) {
    text += digits[part / 16];
    text += digits[part % 16];
  }
  return text;
}

// The colour schemes with the desktop's colours, as CSS colours, in the
// order of the Color settings menu; and the colour of the grid lines.
val Schemes() {
  val schemes = val::array();
  for (const TColourScheme& scheme : ColourSchemes) {
    val colours = val::object();
    colours.set("name", Text(scheme.Name));
    colours.set("editorBackground", Css(scheme.EditorBackground));
    colours.set("editorText", Css(scheme.EditorText));
    colours.set("cellBackground", Css(scheme.CellBackground));
    colours.set("headingBackground", Css(scheme.HeadingBackground));
    colours.set("cellText", Css(scheme.CellText));
    colours.set("labelText", Css(scheme.LabelText));
    colours.set("nextLine", Css(NextLinePaper(scheme)));
    schemes.call<void>("push", colours);
  }
  val result = val::object();
  result.set("schemes", schemes);
  result.set("gridLines", Css(GridLines));
  return result;
}

// Where Load puts each line ("000:L", "001", or nothing), and whether a
// breakpoint may stand on it ("1" or "0"): one entry a line, each followed
// by "\n".
val LinePlaces(const std::string& text) {
  const std::vector<std::string> lines = Lines(text);
  std::string places;
  std::string breakable;
  for (const TGutterLine& line : GutterLines(lines)) {
    (places += line.Cell) += '\n';
    breakable += line.Instruction ? '1' : '0';
  }
  val js = val::object();
  js.set("places", places);
  js.set("breakable", breakable);
  return js;
}

// Where breakpoints (an array of lines from 1, in order) stand after one
// edit of the text: { fromLine, fromLineStart, toLine, toLineStart,
// insertedBreaks, insertedEndsLine }, as BreakpointsAfterEdit takes it.
val MovedBreakpoints(const val& lines, const val& edit) {
  std::vector<std::size_t> before;
  const auto count = lines["length"].as<unsigned>();
  for (unsigned i = 0; i < count; ++i) before.push_back(lines[i].as<std::size_t>());
  TTextEdit told;
  told.FromLine = edit["fromLine"].as<std::size_t>();
  told.FromLineStart = edit["fromLineStart"].as<bool>();
  told.ToLine = edit["toLine"].as<std::size_t>();
  told.ToLineStart = edit["toLineStart"].as<bool>();
  told.InsertedBreaks = edit["insertedBreaks"].as<std::size_t>();
  told.InsertedEndsLine = edit["insertedEndsLine"].as<bool>();
  val after = val::array();
  for (const std::size_t line : BreakpointsAfterEdit(before, told)) after.call<void>("push", line);
  return after;
}

// Bytes as a Uint8Array of their own. A std::string would reach JavaScript
// through a TextDecoder, which drops a U+FEFF at its start.
val ByteArray(std::string_view bytes) {
  return val::global("Uint8Array")
      .new_(emscripten::typed_memory_view(bytes.size(), reinterpret_cast<const unsigned char*>(bytes.data())));
}

// What Save writes of the program text (every line followed by "\n"):
// { bytes }, each line followed by CR LF, or { error } for a text that Open
// would refuse (in words that follow "Cannot save <file>: ").
val FileBytes(const std::string& text) {
  const std::vector<std::string> lines = Lines(text);
  val js = val::object();
  if (const std::string refused = ProgramTextError(lines); !refused.empty()) {
    js.set("error", refused);
    return js;
  }
  js.set("bytes", ByteArray(ProgramFileText(lines)));
  return js;
}

// The name Save writes to: ".txt" appended unless the name holds it.
std::string SavedName(const std::string& name) { return WithTxtExtension(name); }

// A file's bytes as the editor's text, within the program text's limits:
// { text } or { error } (in words that follow "Cannot open <file>: ").
val OpenedText(const std::string& bytes) {
  const TProgramFile file = ReadProgramBytes(bytes);
  val js = val::object();
  if (!file.Error.empty()) {
    js.set("error", file.Error);
    return js;
  }
  std::string text;
  for (const std::string& line : file.Lines) (text += line) += '\n';
  // Decoded keeping a U+FEFF at the start: the file's own byte order mark
  // is gone already.
  val options = val::object();
  options.set("ignoreBOM", true);
  js.set("text", val::global("TextDecoder").new_(val("utf-8"), options).call<val>("decode", ByteArray(text)));
  return js;
}

// --- The watched run and the cycle panel ---------------------------------

// A part of a watched run: at most steps steps as Run performs them; Run's
// reply once the run stops, null while it can go on.
val TWebSession::RunPart(const val& breakpoints, unsigned steps, bool first) {
  const std::optional<TReply> reply = Session.RunPart(Program(), BreakpointLines(breakpoints), steps, first);
  return reply ? ToJs(*reply) : val::null();
}

// --- The exercise's checks and the history -------------------------------

// The text's "; expect" lines and their verdicts: { summary, checks }, each
// check { line, text, state ("held", "failed", "notRun", "unreadable"),
// verdict (in words) }.
val TWebSession::Checks(const std::string& text) const {
  const std::vector<TCheckVerdict> verdicts = Session.CheckVerdicts(Lines(text));
  static constexpr const char* States[] = {"held", "failed", "notRun", "unreadable"};
  val checks = val::array();
  for (const TCheckVerdict& v : verdicts) {
    val check = val::object();
    check.set("line", static_cast<unsigned>(v.Line));
    check.set("text", v.Text);
    check.set("state", States[static_cast<std::size_t>(v.State)]);
    check.set("verdict", CheckVerdictText(v));
    checks.call<void>("push", check);
  }
  val js = val::object();
  js.set("summary", CheckSummaryText(verdicts));
  js.set("checks", checks);
  return js;
}

// A place is a word of memory (0 to 1023), AC (1024) or MQ (1025), as the
// grids number their cells. Its last write: { text, step } (step 0: none).
val TWebSession::LastWrite(unsigned place) const {
  val js = val::object();
  const bool known = place < PlaceCount;
  const std::optional<TValueLink> link = known ? Session.LastWrite(static_cast<TPlace>(place)) : std::nullopt;
  js.set("text", known ? Session.LastWriteText(static_cast<TPlace>(place)) : std::string());
  js.set("step", link ? link->Step : 0u);
  return js;
}

// count links of its chain from link first: { links, more }, each link
// { step, text }.
val TWebSession::Chain(unsigned place, unsigned first, unsigned count) const {
  val links = val::array();
  bool more = false;
  if (place < PlaceCount) {
    const TChainPage page = Session.Chain(static_cast<TPlace>(place), first, count);
    for (const TValueLink& link : page.Links) {
      val shown = val::object();
      shown.set("step", link.Step);
      shown.set("text", link.Text);
      links.call<void>("push", shown);
    }
    more = page.More;
  }
  val js = val::object();
  js.set("links", links);
  js.set("more", more);
  return js;
}

// Every place the run wrote, as texts: AC, MQ, then the words.
val TWebSession::WrittenPlaces() const {
  val places = val::array();
  for (const TWrittenPlace& place : Session.WrittenPlaces()) places.call<void>("push", place.Text);
  return places;
}

val TWebSession::RunBack(const val& breakpoints) {
  return ToJs(Session.RunBack(BreakpointLines(breakpoints)));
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

EMSCRIPTEN_BINDINGS(kestrin) {
  using namespace emscripten;
  using kestrin::TWebSession;
  class_<TWebSession>("Session")
      .constructor<>()
      .constructor<val>()
      .function("check", &TWebSession::Check)
      .function("load", &TWebSession::Load)
      .function("run", &TWebSession::Run)
      .function("step", &TWebSession::Step)
      .function("undo", &TWebSession::Undo)
      .function("reload", &TWebSession::Reload)
      .function("information", &TWebSession::Information)
      .function("otherCommand", &TWebSession::OtherCommand)
      .function("textEdited", &TWebSession::TextEdited)
      .function("view", &TWebSession::View)
      .function("redrawn", &TWebSession::Redrawn)
      .function("reading", &TWebSession::Reading)
      .function("runPart", &TWebSession::RunPart)
      .function("cycle", &TWebSession::Cycle)
      .function("checks", &TWebSession::Checks)
      .function("lastWrite", &TWebSession::LastWrite)
      .function("chain", &TWebSession::Chain)
      .function("writtenPlaces", &TWebSession::WrittenPlaces)
      .function("goBackToStep", &TWebSession::GoBackToStep)
      .function("goBackToTypedStep", &TWebSession::GoBackToTypedStep)
      .function("goBackToWrite", &TWebSession::GoBackToWrite)
      .function("runBack", &TWebSession::RunBack);
  function("cycleRegisterNames", &kestrin::CycleRegisters);
  function("toolBar", &kestrin::ToolBarItems);
  function("breakpointKeys", &kestrin::BreakpointKeys);
  function("schemes", &kestrin::Schemes);
  function("linePlaces", &kestrin::LinePlaces);
  function("breakpointsAfterEdit", &kestrin::MovedBreakpoints);
  function("openedText", &kestrin::OpenedText);
  function("fileBytes", &kestrin::FileBytes);
  function("savedName", &kestrin::SavedName);
}
