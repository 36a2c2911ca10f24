#include "web/wire.h"

#include <array>
#include <string>
#include <type_traits>

namespace kestrin {

void TText::Grow(std::size_t size) {
  const std::size_t capacity = std::max(size, 2 * Capacity + 1024);
  std::unique_ptr<char[]> data(new char[capacity]);
  if (Size > 0) std::memcpy(data.get(), Data.get(), Size);
  Data = std::move(data);
  Capacity = capacity;
}

namespace {

// The tool bar's items that are no separators: the commands.
constexpr std::size_t CommandCount = static_cast<std::size_t>(
    std::count_if(ToolBar.begin(), ToolBar.end(), [](const TToolItem& item) { return !IsSeparator(item); }));

// A reply of numbers and texts, which core_wire.js reads back in the order
// they were written. JSON.parse takes longer over a step's reply than the
// step itself, and numbers read straight out of memory cost nothing.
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

// --- The fields of every message, listed once --------------------------------
//
// Each function below is one kind of message: it names its fields in the
// order they cross, to a visitor v, which is the writer (TWriter) or the
// schema (TSchema):
//   v.Number(name, value), v.Flag(name, value), v.Text(name, text);
//   v.Ascii(name, fill): a text of ASCII written in place, fill(room) asking
//     room(length) for its bytes (the schema never calls it);
//   v.Optional(name, kind, item, fields): item a pointer, null for none;
//   v.List(name, kind, items, fields); v.Group(name, kind, item, fields):
//     fields(v, item) the message's own function.
// A field that is there only at times is an Optional, never an if around a
// field: the schema sees every field whatever the values, as it walks the
// functions over messages made empty.

template <typename V>
void FaultFields(V& v, const TLineMark& fault) {
  v.Number("line", static_cast<std::int32_t>(fault.Number));
  v.Text("reason", fault.Reason);
}

template <typename V>
void MachineFields(V& v, const TMachinePicture& machine, TGiven& given, const TView& view) {
  v.Text("ac", machine.AC);
  v.Text("mq", machine.MQ);
  v.Text("cell", machine.Cell);
  // The words whose text differs from the last picture's, each as its
  // address in three hexadecimal digits and its 14 characters, in address
  // order: plain ASCII, written in place. In another form than Hex each
  // text is as long as it reads and ends in "\n".
  v.Ascii("words", [&](auto room) {
    const std::vector<std::uint16_t> words = given.Shown.Differing(view);
    if (given.Form == TWordForm::Hex) {
      char* at = room(words.size() * (3 + TMachinePicture::WordLength));
      for (const std::uint16_t a : words) at = machine.WriteWord(a, WriteAddress(a, at));
      return;
    }
    std::string texts;
    for (const std::uint16_t a : words) {
      char address[3];
      WriteAddress(a, address);
      texts.append(address, 3);
      (texts += WordText(machine.Memory[a], given.Form)) += '\n';
    }
    std::copy(texts.begin(), texts.end(), room(texts.size()));
  });
}

// enabled: a "1" or "0" for each tool bar item that is no separator, in
// order.
template <typename V>
void ModesFields(V& v, const TView& view) {
  v.Ascii("enabled", [&](auto room) {
    char* at = room(CommandCount);
    for (std::size_t i = 0; i < ToolBar.size(); ++i)
      if (!IsSeparator(ToolBar[i])) *at++ = view.Enabled[i] ? '1' : '0';
  });
  v.Flag("readOnly", view.ReadOnly);
}

// words: the changed words' addresses, three hexadecimal digits each.
template <typename V>
void ChangedFields(V& v, const TChanges& changed) {
  v.Flag("ac", changed.AC);
  v.Flag("mq", changed.MQ);
  v.Ascii("words", [&](auto room) {
    const std::vector<std::uint16_t> words = ChangedWords(changed);
    char* at = room(3 * words.size());
    for (const std::uint16_t a : words) at = WriteAddress(a, at);
  });
}

// A picture as the page draws it: the machine only when it is redrawn, the
// modes only when they differ from the last picture's, the faults only when
// they are marked anew.
template <typename V>
void PictureFields(V& v, const TView& view, TGiven& given) {
  v.Optional("machine", "Machine", view.Machine ? &*view.Machine : nullptr,
             [&](V& w, const TMachinePicture& machine) { MachineFields(w, machine, given, view); });
  const bool modesDiffer =
      !given.Modes || given.Modes->Enabled != view.Enabled || given.Modes->ReadOnly != view.ReadOnly;
  v.Optional("modes", "Modes", modesDiffer ? &view : nullptr, [](V& w, const TView& shown) { ModesFields(w, shown); });
  if (modesDiffer) given.Modes = TModes{view.Enabled, view.ReadOnly};
  v.Number("nextLine", static_cast<std::int32_t>(view.NextLine));
  v.Number("nextWord", view.NextWord);
  v.Text("lastStep", view.LastStep);
  v.Text("changes", view.Changes);
  v.Group("changed", "Changed", view.Changed, [](V& w, const TChanges& changed) { ChangedFields(w, changed); });
  v.Optional("faults", "Faults", view.Faults ? &*view.Faults : nullptr,
             [](V& w, const std::vector<TLineMark>& faults) { w.List("marks", "Fault", faults, FaultFields<V>); });
}

template <typename V>
void MessageFields(V& v, const TMessage& message) {
  v.Flag("error", message.Kind == TMessageKind::Error);
  v.Text("text", message.Text);
}

// A command's reply: behind is drawn before the messages, after once they
// are shown; failedCycle after a run-time error ("" for none).
template <typename V>
void CommandFields(V& v, const TReply& reply, TGiven& given) {
  const auto picture = [&](V& w, const TView& view) { PictureFields(w, view, given); };
  v.Optional("behind", "Picture", reply.Behind ? &*reply.Behind : nullptr, picture);
  v.List("messages", "Message", reply.Messages, MessageFields<V>);
  v.Optional("after", "Picture", reply.After ? &*reply.After : nullptr, picture);
  v.Text("failedCycle", CycleText(reply.FailedCycle));
}

template <typename V>
void LinkFields(V& v, const TValueLink& link) {
  v.Number("step", static_cast<std::int32_t>(link.Step));
  v.Text("text", link.Text);
}

template <typename V>
void LastWriteFields(V& v, const TLastWriteAnswer& last) {
  v.Text("text", last.Text);
  v.Number("step", static_cast<std::int32_t>(last.Step));
  v.List("links", "Link", last.Chain.Links, LinkFields<V>);
  v.Flag("more", last.Chain.More);
}

// state: "passed", "failed", "not_checked", "invalid", the result's key;
// verdict in words, kestrin-run's.
template <typename V>
void CheckFields(V& v, const TCheckVerdict& verdict) {
  v.Number("line", static_cast<std::int32_t>(verdict.Line));
  v.Text("text", verdict.Text);
  v.Text("state", CheckStateKey(verdict));
  v.Text("verdict", CheckVerdictText(verdict));
}

template <typename V>
void ChecksFields(V& v, const TChecksAnswer& checks) {
  v.Text("summary", checks.Summary);
  v.List("checks", "Check", checks.Verdicts, CheckFields<V>);
}

// A stale address's mark, from and to within its line (the marked lines
// are ASCII: bytes are the editor's positions).
template <typename V>
void AddressMarkFields(V& v, const TAddressMark& mark) {
  v.Number("line", static_cast<std::int32_t>(mark.Line));
  v.Number("from", static_cast<std::int32_t>(mark.Column));
  v.Number("to", static_cast<std::int32_t>(mark.Column + mark.Length));
  v.Text("text", mark.Text);
  v.Flag("mendable", mark.Mendable);
}

template <typename V>
void ReadingFields(V& v, const std::string& reading) {
  v.Text("text", reading);
}

// Every reply of the stream.
template <typename V>
void ReplyFields(V& v, const TPageReply& reply, TGiven& given) {
  v.Optional("command", "Command", reply.Command,
             [&](V& w, const TReply& command) { CommandFields(w, command, given); });
  v.Optional("picture", "Picture", reply.Picture, [&](V& w, const TView& view) { PictureFields(w, view, given); });
  v.Optional("cycle", "Cycle", reply.Cycle, [](V& w, const std::string& cycle) { w.Text("text", cycle); });
  v.Optional("readings", "Readings", reply.Readings,
             [](V& w, const std::vector<std::string>& readings) { w.List("cells", "Reading", readings, ReadingFields<V>); });
  v.Optional("lastWrite", "LastWrite", reply.LastWrite, LastWriteFields<V>);
  v.Optional("checks", "Checks", reply.Checks, ChecksFields<V>);
  v.Optional("addressMarks", "AddressMarks", reply.AddressMarks,
             [](V& w, const std::vector<TAddressMark>& marks) {
               w.List("marks", "AddressMark", marks, AddressMarkFields<V>);
             });
}

// --- The writer and the schema -----------------------------------------------

class TWriter {
 public:
  explicit TWriter(TReplyStream& out) : Out(out) {}
  void Number(std::string_view, std::int32_t value) { Out.Number(value); }
  void Flag(std::string_view, bool value) { Out.Number(value ? 1 : 0); }
  void Text(std::string_view, std::string_view text) { Out.Text(text); }
  template <typename Fill>
  void Ascii(std::string_view, Fill fill) {
    fill([this](std::size_t length) { return Out.AsciiText(length); });
  }
  template <typename T, typename Fields>
  void Optional(std::string_view, std::string_view, const T* item, Fields fields) {
    Out.Number(item ? 1 : 0);
    if (item) fields(*this, *item);
  }
  template <typename Items, typename Fields>
  void List(std::string_view, std::string_view, const Items& items, Fields fields) {
    Out.Number(static_cast<std::int32_t>(std::size(items)));
    for (const auto& item : items) fields(*this, item);
  }
  template <typename T, typename Fields>
  void Group(std::string_view, std::string_view, const T& item, Fields fields) {
    fields(*this, item);
  }

 private:
  TReplyStream& Out;
};

// The fields as "Kind=name:type,...;", each kind once.
class TSchema {
 public:
  void Number(std::string_view name, std::int32_t) { Field(name, ":n"); }
  void Flag(std::string_view name, bool) { Field(name, ":f"); }
  void Text(std::string_view name, std::string_view) { Field(name, ":t"); }
  template <typename Fill>
  void Ascii(std::string_view name, Fill) {
    Field(name, ":t");
  }
  template <typename T, typename Fields>
  void Optional(std::string_view name, std::string_view kind, const T*, Fields fields) {
    Nested<T>(name, '?', kind, fields);
  }
  template <typename Items, typename Fields>
  void List(std::string_view name, std::string_view kind, const Items&, Fields fields) {
    Nested<typename Items::value_type>(name, '*', kind, fields);
  }
  template <typename T, typename Fields>
  void Group(std::string_view name, std::string_view kind, const T&, Fields fields) {
    Nested<T>(name, '=', kind, fields);
  }
  std::string Text() const {
    std::string text;
    for (const auto& [kind, fields] : Kinds) (((text += kind) += '=') += fields) += ';';
    return text;
  }

  // The top message, a kind of its own.
  template <typename T, typename Fields>
  void Top(std::string_view kind, Fields fields) {
    Kinds.push_back({std::string(kind), {}});
    Walk<T>(Kinds.size() - 1, fields);
  }

 private:
  std::vector<std::pair<std::string, std::string>> Kinds;
  std::size_t At = 0;  // the kind whose fields are being listed

  void Field(std::string_view name, std::string_view type) {
    std::string& fields = Kinds[At].second;
    if (!fields.empty()) fields += ',';
    (fields += name) += type;
  }
  template <typename T, typename Fields>
  void Nested(std::string_view name, char how, std::string_view kind, Fields fields) {
    Field(name, std::string(1, how) + std::string(kind));
    for (const auto& known : Kinds)
      if (known.first == kind) return;
    Kinds.push_back({std::string(kind), {}});
    Walk<T>(Kinds.size() - 1, fields);
  }
  template <typename T, typename Fields>
  void Walk(std::size_t kind, Fields fields) {
    const std::size_t outer = At;
    At = kind;
    const T empty{};
    fields(*this, empty);
    At = outer;
  }
};

}  // namespace

std::size_t WriteReply(TText& out, TGiven& given, const TPageReply& reply) {
  TReplyStream stream(out);
  TWriter writer(stream);
  ReplyFields(writer, reply, given);
  return stream.Finish();
}

std::string WireSchema() {
  TSchema schema;
  TGiven given;
  schema.Top<TPageReply>("Reply", [&](TSchema& v, const TPageReply& reply) { ReplyFields(v, reply, given); });
  return schema.Text();
}

std::uint32_t WireFingerprint() {
  std::uint32_t hash = 2166136261u;
  for (const char c : WireSchema()) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  return hash;
}

// function wireReadPicture() { return { machine: flag() ? wireReadMachine()
// : null, ..., nextLine: number(), ... }; } and so on, each kind once; the
// object's fields are read in the order they stand (JavaScript evaluates
// an object literal's values in order).
std::string WireReader() {
  std::string js = "// The reader of the core's replies, made by wire_reader from the fields of\n"
                   "// web/wire.cpp. Do not edit.\n";
  js += "const wireFingerprint = " + std::to_string(WireFingerprint()) + ";\n";
  js += "const wireList = (read) => { const items = new Array(number()); "
        "for (let i = 0; i < items.length; ++i) items[i] = read(); return items; };\n"
        "const wireOptional = (read) => (flag() ? read() : null);\n";
  js += "const wireCommands = {";
  unsigned number = 0;
#define KESTRIN_COMMAND_NUMBER(Name, name) js += std::string(" " #name ": ") + std::to_string(number++) + ",";
  KESTRIN_WEB_COMMANDS(KESTRIN_COMMAND_NUMBER)
#undef KESTRIN_COMMAND_NUMBER
  js += " };\n";
  const std::string schema = WireSchema();
  std::size_t at = 0;
  while (at < schema.size()) {
    const std::size_t equals = schema.find('=', at);
    const std::size_t end = schema.find(';', equals);
    js += "function wireRead" + schema.substr(at, equals - at) + "() { return {";
    std::string_view fields(schema.data() + equals + 1, end - equals - 1);
    bool first = true;
    while (!fields.empty()) {
      const std::size_t comma = std::min(fields.find(','), fields.size());
      const std::string_view field = fields.substr(0, comma);
      fields.remove_prefix(std::min(comma + 1, fields.size()));
      const std::size_t type = field.find_first_of(":?*=");
      const std::string name(field.substr(0, type));
      const std::string kind(field.substr(type + 1));
      js += first ? " " : ", ";
      first = false;
      js += name + ": ";
      switch (field[type]) {
        case ':': js += kind == "n" ? "number()" : kind == "f" ? "flag()" : "text()"; break;
        case '?': js += "wireOptional(wireRead" + kind + ")"; break;
        case '*': js += "wireList(wireRead" + kind + ")"; break;
        default: js += "wireRead" + kind + "()";
      }
    }
    js += " }; }\n";
    at = end + 1;
  }
  return js;
}

// --- JSON -----------------------------------------------------------------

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
void Close(TText& out, char bracket) {
  if (out.back() == ',') out.pop_back();
  out += bracket;
}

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

namespace {
// Texts joined by a separator, none of which holds it.
template <typename Texts>
void Join(std::string& out, const Texts& texts, char separator) {
  for (std::size_t i = 0; i < std::size(texts); ++i) {
    if (i > 0) out += separator;
    out += texts[i];
  }
}
}  // namespace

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

std::string CycleRegisters() {
  std::string text;
  Join(text, CycleRegisterNames(), '\t');
  return text;
}

}  // namespace kestrin
