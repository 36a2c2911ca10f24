#include "program_text/loader.h"

#include <cstdint>

#include "machine/instructions.h"
#include "program_text/language.h"

namespace kestrin {
namespace {

int DigitValue(char c, unsigned base) {
  int v = -1;
  if (c >= '0' && c <= '9') v = c - '0';
  else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
  else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
  return v >= 0 && static_cast<unsigned>(v) < base ? v : -1;
}

// The message names the whole field. A NUL in it, which no message box can
// show and which would end the message where it is read as a C string, is
// named by its visible sign, U+2400.
[[noreturn]] void ThrowNotInteger(std::string_view field) {
  std::string message = "'";
  for (const char c : field) {
    if (c == '\0') message += "\u2400";
    else message += c;
  }
  message += "' is not a valid integer value";
  throw LoadError(message);
}

// Reads an address field as a signed 32-bit integer: an optional sign, then
// decimal digits, or hexadecimal ones after "$", "X" or "0X". A decimal value
// must lie in the signed range; a hexadecimal one may use all 32 bits and is
// then read as their two's complement, so $FFFFFFFF is -1.
std::int32_t FieldToInt32(std::string_view field) {
  std::size_t i = 0;
  bool negative = false;
  if (i < field.size() && (field[i] == '+' || field[i] == '-')) {
    negative = field[i] == '-';
    ++i;
  }
  unsigned base = 10;
  if (i < field.size() && (field[i] == '$' || field[i] == 'X' || field[i] == 'x')) {
    base = 16;
    ++i;
  } else if (i + 1 < field.size() && field[i] == '0' &&
             (field[i + 1] == 'X' || field[i + 1] == 'x')) {
    base = 16;
    i += 2;
  }
  const std::uint64_t limit =
      base == 16 ? 0xFFFFFFFFu : (negative ? 0x80000000u : 0x7FFFFFFFu);
  if (i == field.size()) ThrowNotInteger(field);
  std::uint64_t magnitude = 0;
  for (; i < field.size(); ++i) {
    const int d = DigitValue(field[i], base);
    if (d < 0) ThrowNotInteger(field);
    magnitude = magnitude * base + static_cast<unsigned>(d);
    if (magnitude > limit) ThrowNotInteger(field);
  }
  const auto bits = static_cast<std::uint32_t>(negative ? 0u - magnitude : magnitude);
  return static_cast<std::int32_t>(bits);
}

}  // namespace

void EncodeInstruction(TWord& word, std::string_view normalizedLine, bool right) {
  std::string s(normalizedLine);
  // A line with a colon and no comma was written in the compared form itself
  // (JUMPM($010)0:19)) or is broken; either way it is no instruction, even
  // when it would equal a form once its field is cut out.
  const bool rangeWritable = RewriteRangeComma(s);
  std::uint16_t address = 0;
  const TAddressField field = FindAddressField(s);
  if (field.Found) {
    const std::int32_t value = FieldToInt32(std::string_view(s).substr(field.Open + 1, field.Length));
    // The lower 16 bits of the value; WriteHalf keeps the lower 12 of them in
    // either half, so a value beyond 4095 never spills into the opcode.
    address = static_cast<std::uint16_t>(static_cast<std::uint32_t>(value) & 0xFFFFu);
    s.erase(field.Open + 1, field.Length);
  }
  const TInstruction* instruction = rangeWritable ? FindByForm(s) : nullptr;
  WriteHalf(word, right, instruction != nullptr ? Code(instruction->Op) : std::uint8_t{0},
            address);
}

void LoadProgram(TIAS& machine, std::span<const std::string> lines, TLoadOrigins* origins) {
  Reset(machine);
  if (origins != nullptr) *origins = {};
  const std::vector<TLinePlace> places = PlaceLines(lines);
  if (const TOverflow overflow = FindOverflow(places); overflow.Line != 0) {
    // The lines before the one that does not fit are placed all the same.
    LoadProgram(machine, lines.first(overflow.Line - 1), origins);
    throw LoadError(DoesNotFitMessage(overflow));
  }
  std::string s;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const TLinePlace place = places[i];
    if (place.Kind == TPlaceKind::None) continue;
    NormalizeInto(s, lines[i]);
    TWord& word = machine.Memory[place.Word];
    if (place.Kind == TPlaceKind::Word) {
      Assign(word, FromHexText(s));
    } else {
      EncodeInstruction(word, s, place.Kind == TPlaceKind::Right);
    }
    if (origins != nullptr) {
      const auto line = static_cast<std::uint32_t>(i + 1);
      if (place.Kind != TPlaceKind::Right) origins->Lines[2u * place.Word] = line;
      if (place.Kind != TPlaceKind::Left) origins->Lines[2u * place.Word + 1] = line;
    }
  }
}

}  // namespace kestrin
