// What a command of the session gives back to the front-end: the messages
// and the pictures to draw behind and after them (session/view.h), and the
// editor's lines a command reads only when it needs them. Every room of the
// session that answers a command speaks in these.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "session/cycle_view.h"
#include "session/view.h"

namespace kestrin {

enum class TMessageKind : std::uint8_t { Information, Error };

// A message box: its kind gives the title ("Information" or "Error") and the
// icon; lines inside the text are joined by LF CR.
struct TMessage {
  TMessageKind Kind = TMessageKind::Information;
  std::string Text;
  friend bool operator==(const TMessage&, const TMessage&) = default;
};

// A message's last sentence ends with a full stop: the message as it is if
// it has one, else with one added (for the texts of failures and files,
// which may come without).
inline std::string WithFullStop(std::string message) {
  if (!message.ends_with('.')) message += '.';
  return message;
}

// What a command leaves to the front-end, in order: the picture to draw
// behind the messages, the messages one after the other, and the picture to
// draw once they are read. Behind a message the view is the new one, or, after
// a run-time error or a failed load, the one before the command; a picture
// that is none leaves the screen as it is.
struct TReply {
  std::optional<TView> Behind;
  std::vector<TMessage> Messages;
  std::optional<TView> After;
  // After a run-time error: the cycle of the step that failed, what was
  // done before it failed, as it stood before the reload.
  std::optional<TCycleView> FailedCycle{};
};

// The editor's lines for a command that needs them only in some outcomes
// (Run and Step, for the reload after a run-time error): given, or read from
// the editor only then, so that a step costs the same whatever the text's
// length.
class TProgramLines {
 public:
  TProgramLines(std::span<const std::string> lines) : Given(lines) {}
  TProgramLines(const std::vector<std::string>& lines) : Given(lines) {}
  explicit TProgramLines(std::function<std::vector<std::string>()> read) : Reader(std::move(read)) {}

  std::span<const std::string> Get() const {
    if (!Reader) return Given;
    if (!Read) Read = Reader();
    return *Read;
  }

 private:
  std::span<const std::string> Given;
  std::function<std::vector<std::string>()> Reader;
  mutable std::optional<std::vector<std::string>> Read;
};

inline TMessage InformationBox(std::string text) { return {TMessageKind::Information, std::move(text)}; }
inline TMessage ErrorBox(std::string text) { return {TMessageKind::Error, std::move(text)}; }

}  // namespace kestrin
