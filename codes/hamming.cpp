#include "codes/hamming.h"

#include <istream>
#include <limits>
#include <ostream>

namespace codes {

std::uint16_t ReadData(std::istream& in) {
  std::uint16_t value = 0;
  for (int i = 8; i >= 1; --i) {
    // get() gives EOF, not '1', once the input has ended, so the bit stays 0.
    if (in.get() == '1') value += PositionValue[DataBitPosition[i]];
  }
  in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
  return value;
}

void AddParity(std::uint16_t& code) {
  for (int k = 1; k <= 4; ++k) {
    int count = 0;
    for (int j = 1; j <= 8; ++j) {
      if (Coverage[k][j] == 1 && (code & PositionValue[DataBitPosition[j]]) != 0)
        ++count;
    }
    // Only data positions are counted; OR rather than add, so that a parity
    // bit already set cannot carry into its neighbour.
    if (count % 2 == 1) code |= PositionValue[ParityBitPosition[k]];
  }
}

std::string CodeToText(std::uint16_t code) {
  std::string text(12, '0');
  for (int c = 1; c <= 12; ++c) {
    if ((code & PositionValue[13 - c]) != 0) text[c - 1] = '1';
  }
  return text;
}

std::uint8_t ParityPattern(std::uint16_t code) {
  std::uint8_t pattern = 0;
  for (int k = 1; k <= 4; ++k) {
    if ((code & PositionValue[ParityBitPosition[k]]) != 0)
      pattern += static_cast<std::uint8_t>(1U << (k - 1));
  }
  return pattern;
}

namespace {

// One data word: prompt, read, encode, and write its code line.
DialogueEnd EncodeOne(std::istream& in, std::ostream& out, char number,
                      std::uint16_t& code) {
  out << "Input the 8-bit data #" << number << " -> " << std::flush;
  if (!out) return DialogueEnd::WriteFailed;
  code = ReadData(in);
  if (in.bad()) return DialogueEnd::ReadFailed;
  AddParity(code);
  out << "The code #" << number << " is " << CodeToText(code) << "\r\n";
  return DialogueEnd::Done;
}

}  // namespace

DialogueEnd RunDialogue(std::istream& in, std::ostream& out) {
  std::uint16_t Code1 = 0;
  std::uint16_t Code2 = 0;
  if (auto end = EncodeOne(in, out, '1', Code1); end != DialogueEnd::Done)
    return end;
  if (auto end = EncodeOne(in, out, '2', Code2); end != DialogueEnd::Done)
    return end;

  const std::uint8_t Syndrome = ParityPattern(Code1) ^ ParityPattern(Code2);
  // 9, one past the last data bit, when the syndrome names no data position.
  std::uint8_t index = 9;
  for (std::uint8_t j = 1; j <= 8; ++j) {
    if (DataBitPosition[j] == Syndrome) {
      index = j;
      break;
    }
  }

  if (Syndrome == 0) {
    out << "No error has been found\r\n";
  } else {
    out << "The error is in the bit #" << unsigned{Syndrome}
        << " of the code #2 (in the bit #" << unsigned{index}
        << " of the data #2)\r\n";
  }
  out.flush();
  return out ? DialogueEnd::Done : DialogueEnd::WriteFailed;
}

}  // namespace codes
