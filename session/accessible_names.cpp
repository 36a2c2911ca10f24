/*
 * Builds each spoken name from the arguments alone and keeps no state, so the calls need no order.
 * Texts of several lines pass through OnOneLine. A cell's text passes through ReadWordText, which
 * decides whether a decimal value can follow it.
 */
#include "session/accessible_names.h"

#include "machine/readings.h"
#include "machine/word.h"

namespace kestrin {
namespace {

// The text with each of the session's line breaks read as blank.
std::string OnOneLine(std::string_view text, std::string_view blank) {
  std::string line;
  // TextLineBreak must not be empty: at would then stop advancing and the loop would never end.
  for (std::size_t at = 0; at < text.size();) {
    if (text.substr(at).starts_with(TextLineBreak)) {
      line += blank;
      at += TextLineBreak.size();
    } else {
      line += text[at++];
    }
  }
  return line;
}

// The word whose text shown is ("00 00 00 00 0C"), if it is one.
bool ReadWordText(std::string_view shown, TWord& word) {
  if (shown.size() != TMachinePicture::WordLength) return false;
  std::string digits = "$";
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const char c = shown[i];
    // Characters 2, 5, 8 and so on must be blanks, so "00 00 00 00 0C" gives "$000000000C"; word
    // stays untouched unless the whole text fits.
    if (i % 3 == 2) {
      if (c != ' ') return false;
    } else if (IsHexDigit(c)) {
      digits += c;
    } else {
      return false;
    }
  }
  word = FromHexText(digits);
  return true;
}

}  // namespace

std::string CellName(int cell, std::string_view shown) {
  std::string name;
  // A number that is neither register nor memory leaves the name empty; the range check keeps the
  // 16-bit cast from wrapping it into another address.
  if (cell == ACCell) name = "AC";
  else if (cell == MQCell) name = "MQ";
  else if (cell >= 0 && cell < MemoryWords) name = WordName(static_cast<std::uint16_t>(cell));
  if (shown.empty()) return name;
  (name += ": ") += shown;
  if (TWord word; ReadWordText(shown, word)) (name += ", ") += DecimalText(word);
  return name;
}

std::string CurrentCellName(std::string_view cell) { return "Current cell: " + std::string(cell); }

std::string LastStepName(const TView& view) {
  return "Last step: " + (view.LastStep.empty() ? std::string("none") : OnOneLine(view.LastStep, ", "));
}

std::string ChangesName(const TView& view) { return OnOneLine(view.ChangesWhole, " "); }

std::string KeyDescription(std::string_view key) {
  return key.empty() ? std::string("No key") : "Key: " + std::string(key);
}

std::string EditorLineName(const TEditorLine& line) {
  std::string name = "Line " + std::to_string(line.Number);
  if (!line.Cell.empty()) (name += ", cell ") += line.Cell;
  if (line.Breakpoint) name += ", breakpoint";
  if (line.Next) name += ", next instruction";
  // Reason counts only with Faulty set, whereas a warning needs no flag.
  if (line.Faulty) (name += ", faulty: ") += line.Reason;
  if (!line.Warning.empty()) (name += ", address warning: ") += line.Warning;
  return name;
}

}  // namespace kestrin
