// The wire to the page: how the core's replies are written for core_api.js
// to read. The replies the page draws from (a command's, a picture, and
// what the page asked to be told after each: the cycle, the chosen cells'
// readings, the chosen cell's last write, the checks) cross as one stream
// of numbers and texts (TReplyStream), whose fields are listed once, in
// wire.cpp: each kind of message is one function naming its fields in
// order. The writer walks those functions to write a reply; the schema
// walks the same functions to list the fields, from which wire_reader.cpp
// makes the page's reader (core_wire.js) at build time, and whose
// fingerprint the core and the reader both hold. The other replies (the
// tool bar, the schemes, the editor's aids) are JSON, read by name.
#pragma once

#include <algorithm>
#include <bitset>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "session/address_aids.h"
#include "session/checks.h"
#include "session/cycle_view.h"
#include "session/history_view.h"
#include "session/reply.h"
#include "session/tool_bar.h"
#include "session/view.h"

namespace kestrin {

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
  void Grow(std::size_t size);
};

// --- The stream and its messages ---------------------------------------------

// The commands available and whether the text is read-only, which a
// picture gives only when they differ from the last one given.
struct TModes {
  std::bitset<ToolBar.size()> Enabled;
  bool ReadOnly = false;
};

// What the page has been given of one session: each picture with a machine
// that crosses holds only the words whose text differs from the last one,
// and the modes only when they differ.
struct TGiven {
  TShownMemory Shown;
  // The form its memory grid shows the words in.
  TWordForm Form = TWordForm::Hex;
  std::optional<TModes> Modes;
};

// The chosen cell's last write, with the first links of its chain.
struct TLastWriteAnswer {
  std::string Text;  // "" for none
  std::uint32_t Step = 0;
  TChainPage Chain;
};

// The checks and their verdicts, with what they come to.
struct TChecksAnswer {
  std::string Summary;
  std::vector<TCheckVerdict> Verdicts;
};

// One reply of the stream; each part is there when it is not null.
struct TPageReply {
  const TReply* Command = nullptr;
  const TView* Picture = nullptr;
  // The last step's cycle, as CycleText writes it.
  const std::string* Cycle = nullptr;
  // The readings of the cells the page asked for, in its order.
  const std::vector<std::string>* Readings = nullptr;
  const TLastWriteAnswer* LastWrite = nullptr;
  const TChecksAnswer* Checks = nullptr;
  // The marks of the text's stale addresses.
  const std::vector<TAddressMark>* AddressMarks = nullptr;
};

// Writes the reply into out; its length in bytes.
std::size_t WriteReply(TText& out, TGiven& given, const TPageReply& reply);

// The stream's fields, every kind of message once, in the order of first
// use: "Kind=name:type,...;" with type n (number), f (flag), t (text),
// ?Kind (a flag, then the message when it is 1), *Kind (a count, then as
// many messages) or =Kind (the message itself).
std::string WireSchema();
// FNV-1a of the schema: the same in the core and in the reader made from it.
std::uint32_t WireFingerprint();
// The page's reader of the stream (core_wire.js): one function a kind,
// wireRead<Kind>(), over core_api.js's number(), text() and flag(), and
// wireFingerprint.
std::string WireReader();

// --- The commands ------------------------------------------------------------

// What the page asks of its session through one export (kestrin_command),
// whose reply is the stream's: the commands, the pictures, and the answers
// that tell nothing beside them (the cycle, a reading, the checks of a
// text, a last write and its chain). Each as its name in the code and in
// core_api.js's calls, in order; core_wire.js numbers the names
// (wireCommands) as TWebCommand does.
#define KESTRIN_WEB_COMMANDS(X)                                                                    \
  X(Check, check) X(Load, load) X(Run, run) X(Step, step) X(Undo, undo) X(Reload, reload)           \
  X(Information, information) X(OtherCommand, otherCommand) X(TextEdited, textEdited) X(View, view) \
  X(Redrawn, redrawn) X(RunPart, runPart) X(GoBackToStep, goBackToStep) X(GoToTypedStep, goToTypedStep) \
  X(GoBackToWrite, goBackToWrite) X(RunBack, runBack) X(Cycle, cycle) X(Reading, reading) X(Checks, checks) \
  X(LastWrite, lastWrite) X(WordForm, wordForm)

enum class TWebCommand : unsigned {
#define KESTRIN_COMMAND_ENUM(Name, name) Name,
  KESTRIN_WEB_COMMANDS(KESTRIN_COMMAND_ENUM)
#undef KESTRIN_COMMAND_ENUM
};

// --- JSON -----------------------------------------------------------------

// Texts as JSON strings: a reply crosses to JavaScript as one JSON text,
// which JSON.parse takes apart in one go.
void AppendJson(TText& out, std::string_view text);
// A field's name: one of the binding's own, which need no escaping.
void AppendName(TText& out, std::string_view name);
void AppendField(TText& out, std::string_view name, std::string_view text);
void AppendFlag(TText& out, std::string_view name, bool value);
void AppendNumber(TText& out, std::string_view name, long long value);
// Closes an object or an array whose last entry ended in ",".
void Close(TText& out, char bracket);
// JSON of a list of texts.
TText JsonTexts(const std::vector<std::string>& texts);

// The cycle of a step as one text, every text as the core made it, which
// cycle_panel.js takes apart: lines joined by "\n", fields by "\t". The
// first line: instruction, cell, error; the second: the notes; the third:
// the seven registers before the step; then a line a transfer: phase,
// text, written, the registers read (joined by ","), value, line, and the
// seven registers after it. "" for none.
std::string CycleText(const std::optional<TCycleView>& cycle);
// PC, IR, IBR, MAR, MBR, AC and MQ, joined by "\t": the order of a cycle's
// register texts.
std::string CycleRegisters();

}  // namespace kestrin
