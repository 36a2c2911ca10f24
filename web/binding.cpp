// What the page calls: the session (the one machine and the window's
// commands on it), the state to draw, where each line of the text goes, and
// the reading of an opened file. Everything crosses in few calls: a command
// takes the whole program text and gives back its reply; State gives all
// 1024 word texts as one string.
//
// Program text crosses as every line followed by "\n", so that an editor
// without lines ("") and one with a single empty line ("\n") differ.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/cell_text.h"
#include "machine/readings.h"
#include "program_text/placement.h"
#include "program_text/text_file.h"
#include "session/colour_schemes.h"
#include "session/cycle_view.h"
#include "session/session.h"
#include "session/tool_bar.h"

namespace kestrin {
namespace {

using emscripten::val;

std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string_view::npos; start = end + 1)
    lines.emplace_back(text.substr(start, end - start));
  return lines;
}

std::string CycleText(const std::optional<TCycleView>& cycle);

val ToJs(const TReply& reply) {
  val messages = val::array();
  for (const TMessage& message : reply.Messages) {
    val box = val::object();
    box.set("kind", message.Kind == TMessageKind::Error ? "Error" : "Information");
    box.set("text", message.Text);
    messages.call<void>("push", box);
  }
  val js = val::object();
  js.set("messages", messages);
  js.set("redraw", reply.Redraw);
  js.set("redrawFirst", reply.RedrawFirst);
  js.set("failedStep", reply.FailedStep ? ExplanationText(*reply.FailedStep) : std::string());
  js.set("failedCycle", CycleText(reply.FailedCycle));
  return js;
}

std::string Text(std::string_view text) { return std::string(text); }

// The name the page's commands go by; none for a separator and the colour
// settings, which open their menu.
const char* CommandName(TCommand command) {
  switch (command) {
    case TCommand::New: return "new";
    case TCommand::Open: return "open";
    case TCommand::Save: return "save";
    case TCommand::Check: return "check";
    case TCommand::Load: return "load";
    case TCommand::Run: return "run";
    case TCommand::Step: return "step";
    case TCommand::Undo: return "undo";
    case TCommand::Reload: return "reload";
    case TCommand::Information: return "information";
    case TCommand::Colours:
    case TCommand::None:
      return "";
  }
  return "";
}

class TWebSession {
 public:
  val Check(const std::string& text) { return ToJs(Session.Check(Lines(text))); }
  val Load(const std::string& text) { return ToJs(Session.Load(Lines(text))); }
  // breakpoints: the lines (from 1) that hold one.
  val Run(const std::string& text, const val& breakpoints) {
    std::vector<std::size_t> lines;
    for (const unsigned line : emscripten::vecFromJSArray<unsigned>(breakpoints)) lines.push_back(line);
    return ToJs(Session.Run(Lines(text), lines));
  }
  val Step(const std::string& text) { return ToJs(Session.Step(Lines(text))); }
  val Undo() { return ToJs(Session.Undo()); }
  val Reload(const std::string& text) { return ToJs(Session.Reload(Lines(text))); }
  val Information() { return ToJs(Session.Information()); }
  void OtherCommand() { Session.OtherCommand(); }
  // The watched run and the cycle panel (their block at the end).
  val RunPart(const std::string& text, const val& breakpoints, unsigned steps, bool first);
  std::string Cycle() const { return CycleText(LastCycle(Session)); }

  // The registers, the current cell, all 1024 word texts run together (14
  // characters each, word 0 first), which commands are available, the line
  // and the word of the next instruction, the last step explained, the
  // faulty lines, and what the last command changed (one character a word,
  // "1" for changed).
  val State() const {
    const TIAS& machine = Session.Machine;
    std::string memory;
    memory.reserve(MemorySize * 14);
    for (const TWord& word : machine.Memory) memory += ToHexText(word);
    val enabled = val::object();
    for (const TToolItem& item : ToolBar)
      if (FollowsTheMode(item.Command)) enabled.set(Text(item.Name), Session.Enabled(item.Command));
    val faults = val::array();
    for (const TFaultyLine& fault : Session.Faults) {
      val line = val::object();
      line.set("line", static_cast<unsigned>(fault.Number));
      line.set("reason", fault.Reason);
      faults.call<void>("push", line);
    }
    val changed = val::object();
    changed.set("ac", Session.Changed.AC);
    changed.set("mq", Session.Changed.MQ);
    std::string words(MemorySize, '0');
    for (std::size_t a = 0; a < MemorySize; ++a)
      if (Session.Changed.Words[a]) words[a] = '1';
    changed.set("words", words);

    val state = val::object();
    state.set("ac", ToHexText(machine.AC));
    state.set("mq", ToHexText(machine.MQ));
    state.set("cell", CellText(machine.PC, machine.RightHalf));
    state.set("memory", memory);
    state.set("enabled", enabled);
    state.set("readOnly", Session.ReadOnly());
    state.set("nextLine", Session.NextLine());
    state.set("nextWord", Session.NextWord());
    const auto step = Session.LastStep();
    state.set("lastStep", step ? ExplanationText(*step) : std::string());
    state.set("faults", faults);
    state.set("changed", changed);
    return state;
  }

  // Every reading of a word, for its tooltip: word 0 to 1023 of memory, or
  // "AC" and "MQ" as 1024 and 1025.
  std::string Reading(unsigned word) const {
    const TIAS& machine = Session.Machine;
    if (word == MemorySize) return WordReading("AC", machine.AC);
    if (word == MemorySize + 1) return WordReading("MQ", machine.MQ);
    if (word > MemorySize) return {};
    const auto address = static_cast<std::uint16_t>(word);
    return WordReading(WordName(address), machine.Memory[address], Session.Origins.LineOf(address, false),
                       Session.Origins.LineOf(address, true));
  }

 private:
  TSession Session;
};

// The tool bar, left to right, as every front-end shows it: id, hint,
// picture, key and command of each item; a separator has no hint.
val ToolBarItems() {
  val items = val::array();
  for (const TToolItem& entry : ToolBar) {
    val item = val::object();
    item.set("id", Text(entry.Name));
    if (!entry.Hint.empty()) {
      item.set("hint", Text(entry.Hint));
      item.set("picture", Text(entry.Picture));
      if (!entry.Key.empty()) item.set("key", Text(entry.Key));
      if (CommandName(entry.Command)[0] != '\0') item.set("command", std::string(CommandName(entry.Command)));
    }
    items.call<void>("push", item);
  }
  return items;
}

std::string Css(const TRgb& colour) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", colour.Red, colour.Green, colour.Blue);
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

// What Save writes of the program text (every line followed by "\n"): each
// line followed by CR LF.
std::string FileText(const std::string& text) { return ProgramFileText(Lines(text)); }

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
  js.set("text", text);
  return js;
}

// --- The watched run and the cycle panel ---------------------------------

// A part of a watched run: at most steps steps as Run performs them; Run's
// reply once the run stops, null while it can go on.
val TWebSession::RunPart(const std::string& text, const val& breakpoints, unsigned steps, bool first) {
  std::vector<std::size_t> lines;
  for (const unsigned line : emscripten::vecFromJSArray<unsigned>(breakpoints)) lines.push_back(line);
  const std::optional<TReply> reply = Session.RunPart(Lines(text), lines, steps, first);
  return reply ? ToJs(*reply) : val::null();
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
      .function("check", &TWebSession::Check)
      .function("load", &TWebSession::Load)
      .function("run", &TWebSession::Run)
      .function("step", &TWebSession::Step)
      .function("undo", &TWebSession::Undo)
      .function("reload", &TWebSession::Reload)
      .function("information", &TWebSession::Information)
      .function("otherCommand", &TWebSession::OtherCommand)
      .function("state", &TWebSession::State)
      .function("reading", &TWebSession::Reading)
      .function("runPart", &TWebSession::RunPart)
      .function("cycle", &TWebSession::Cycle);
  function("cycleRegisterNames", &kestrin::CycleRegisters);
  function("toolBar", &kestrin::ToolBarItems);
  function("schemes", &kestrin::Schemes);
  function("linePlaces", &kestrin::LinePlaces);
  function("openedText", &kestrin::OpenedText);
  function("fileText", &kestrin::FileText);
  function("savedName", &kestrin::SavedName);
}
