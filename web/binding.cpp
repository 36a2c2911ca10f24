// What the page calls: the one machine and the window's commands on it, the
// state to draw, and the decoding of an opened file. Everything crosses in
// few calls: a command takes the whole program text and gives back its
// messages; State gives all 1024 word texts as one string.
//
// Program text crosses as every line followed by "\n", so that an editor
// without lines ("") and one with a single empty line ("\n") differ.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <exception>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "machine/cell_text.h"
#include "machine/ias.h"
#include "program_text/checker.h"
#include "program_text/loader.h"
#include "program_text/text_file.h"

namespace kestrin {
namespace {

using emscripten::val;

constexpr const char* LineBreak = "\n\r";

std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string_view::npos; start = end + 1)
    lines.emplace_back(text.substr(start, end - start));
  return lines;
}

std::string InformationText() {
  const char* lines[] = {
      "Kestrin - teaching emulator of the IAS computer, version " KESTRIN_VERSION,
      "",
      "How to work:",
      "1. Type the text of program or load it from file;",
      "2. Click the button \"Check text of program\" to check the text of program;",
      "3. Click the button \"Load text of program to memory\" to load the text of "
      "program to memory;",
      "4. Use the buttons \"Execute program till the end\", \"Make next step\" and "
      "\"Undo last step\" to execute or debug the program;",
      "5. Click the button \"Reload program\" to exit from the mode of execution and "
      "debugging and to reload the text of program to memory.",
  };
  std::string text = lines[0];
  for (std::size_t i = 1; i < std::size(lines); ++i) text += std::string(LineBreak) + lines[i];
  return text;
}

std::string StoppedText() {
  return "Execution stopped after " + std::to_string(MaxHistory) +
         " steps without reaching the end of the program." + LineBreak +
         "\"Undo last step\" or \"Reload program\" go on from here.";
}

std::string WithFullStop(std::string message) {
  if (message.empty() || message.back() != '.') message += '.';
  return message;
}

// The outcome of a command: the messages to show in order, and whether the
// view keeps the state from before the command until they are closed (after
// a run-time error the text is loaded afresh only then).
class TOutcome {
 public:
  TOutcome& Information(const std::string& text) { return Add("Information", text); }
  TOutcome& Error(const std::string& text) { return Add("Error", text); }
  TOutcome& RedrawAfterMessages() {
    redrawAfter_ = true;
    return *this;
  }
  val ToJs() const {
    val outcome = val::object();
    outcome.set("messages", messages_);
    outcome.set("redrawAfterMessages", redrawAfter_);
    return outcome;
  }

 private:
  TOutcome& Add(const char* kind, const std::string& text) {
    val message = val::object();
    message.set("kind", kind);
    message.set("text", text);
    messages_.call<void>("push", message);
    return *this;
  }
  val messages_ = val::array();
  bool redrawAfter_ = false;
};

class TWebSession {
 public:
  TWebSession() { Reset(IAS); }

  val Check(const std::string& text) const {
    return TOutcome().Information(CheckProgram(Lines(text))).ToJs();
  }
  val Load(const std::string& text) {
    TOutcome outcome;
    return Loaded(text, outcome).ToJs();
  }
  val Reload(const std::string& text) { return Load(text); }
  val Undo() {
    kestrin::Undo(IAS);
    return TOutcome().ToJs();
  }
  val Information() const { return TOutcome().Information(InformationText()).ToJs(); }

  val Run(const std::string& text) {
    ErrorCode error = NoError;
    kestrin::Run(IAS, error);
    if (error != NoError) return AfterRuntimeError(error, text);
    // Run also returns when the history is full: an endless program.
    return TOutcome()
        .Information(IAS.PC >= MemorySize ? "Program was successfully executed" : StoppedText())
        .ToJs();
  }

  val Step(const std::string& text) {
    ErrorCode error = NoError;
    kestrin::Step(IAS, error);
    if (error != NoError) return AfterRuntimeError(error, text);
    TOutcome outcome;
    if (IAS.PC >= MemorySize) outcome.Information("Program was successfully executed");
    return outcome.ToJs();
  }

  // The registers, the current cell, all 1024 word texts run together (14
  // characters each, word 0 first), and which commands are available.
  val State() const {
    std::string memory;
    memory.reserve(MemorySize * 14);
    for (const TWord& word : IAS.Memory) memory += ToHexText(word);
    const bool editing = IAS.History.Count == 0;
    const bool stepping = CanStep(IAS);
    val enabled = val::object();
    for (const char* id : {"NewButton", "OpenButton", "SaveButton", "CheckButton", "LoadButton"})
      enabled.set(id, editing);
    for (const char* id : {"RunButton", "StepButton"}) enabled.set(id, stepping);
    for (const char* id : {"UndoButton", "ResetButton"}) enabled.set(id, !editing);
    val state = val::object();
    state.set("ac", ToHexText(IAS.AC));
    state.set("mq", ToHexText(IAS.MQ));
    state.set("cell", CellText(IAS.PC, IAS.RightHalf));
    state.set("memory", memory);
    state.set("enabled", enabled);
    state.set("readOnly", !editing);
    return state;
  }

 private:
  // A load that fails on an address has reset the machine and placed the
  // lines before the faulty one; the view shows that machine.
  TOutcome& Loaded(const std::string& text, TOutcome& outcome) {
    try {
      LoadProgram(IAS, Lines(text));
    } catch (const std::exception& failure) {
      outcome.Error(WithFullStop(failure.what()));
    }
    return outcome;
  }

  val AfterRuntimeError(ErrorCode error, const std::string& text) {
    TOutcome outcome;
    outcome.Error(RuntimeErrorMessage(error, IAS.PC, IAS.RightHalf)).RedrawAfterMessages();
    return Loaded(text, outcome).ToJs();
  }

  TIAS IAS;
};

// A file's bytes as the editor's text: UTF-8, else Latin-1; LF, CR LF or CR.
std::string OpenedText(const std::string& bytes) {
  std::string text;
  for (const std::string& line : ReadProgramLines(bytes)) text += line + '\n';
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
      .function("state", &TWebSession::State);
  function("openedText", &kestrin::OpenedText);
}
