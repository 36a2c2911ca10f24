/*
 * Reads the checks and cases of an exercise from text and judges a check against the state a run
 * ended in. ParseExpectation normalises a text, picks one parser by its shape and hands back a
 * TExpectation only when that parser succeeds. ExpectationLines applies it to a program's comment
 * lines, and ReadCases walks the same lines to sort those results into cases, together with given
 * words, points, hints and the hidden mark. Judge then sets one TExpectation against a TEndOfRun
 * and words what it found. No state is kept between calls: a refusal travels back as false with a
 * reason, or as an entry marked unreadable.
 */
#include "program_text/expectations.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "machine/cell_text.h"
#include "machine/readings.h"
#include "machine/instructions.h"
#include "machine/word.h"
#include "program_text/checker.h"

namespace kestrin {
namespace {

// An empty text is refused as well. ParseCell relies on that: ":L" has its colon at 0 and leaves
// no digits.
bool AllHex(std::string_view text) {
  for (char c : text) {
    if (!IsHexDigit(c)) return false;
  }
  return !text.empty();
}

// The caller must have checked the digits with AllHex and kept them few enough for an unsigned;
// here they number three at most. "3FF" gives ((3 * 16) + 15) * 16 + 15 = 1023.
unsigned HexValue(std::string_view digits) {
  unsigned value = 0;
  for (char c : digits) value = value * 16 + HexDigitValue(c);
  return value;
}

std::string_view WithoutDollar(std::string_view text) {
  if (!text.empty() && text.front() == '$') text.remove_prefix(1);
  return text;
}

// Expects normalised text, as the comparisons are exact. It sets only Target and Address and does
// not check the address against memory: "M($FFF)" succeeds with 4095, so each caller has to
// compare it with MemorySize.
bool ParseTarget(std::string_view what, TExpectation& e) {
  if (what == "AC") {
    e.Target = TTarget::AC;
  } else if (what == "MQ") {
    e.Target = TTarget::MQ;
  } else if (what == "PC") {
    e.Target = TTarget::PC;
  } else if (what.size() >= 5 && what.substr(0, 3) == "M($" && what.back() == ')') {
    // "M($005)" has 7 characters, so 7 - 4 = 3 of them are taken from position 3: "005".
    const std::string_view digits = what.substr(3, what.size() - 4);
    if (digits.size() != 3 || !AllHex(digits)) return false;
    e.Target = TTarget::Memory;
    e.Address = static_cast<std::uint16_t>(HexValue(digits));
  } else {
    return false;
  }
  return true;
}

// Reads a cell such as "400:L", with an optional "$" and one to three digits. The address may lie
// beyond memory, because a jump out of memory leaves such a PC behind.
bool ParseCell(std::string_view value, TExpectation& e) {
  value = WithoutDollar(value);
  const auto colon = value.find(':');
  // colon + 2 == size means that exactly one character follows the colon: in "7D0:R" the colon is
  // at 3 and the size is 5. It also guarantees that back() below has a character to read.
  if (colon == std::string_view::npos || colon > 3 || colon + 2 != value.size()) return false;
  const std::string_view digits = value.substr(0, colon);
  const char half = value.back();
  if (!AllHex(digits) || (half != 'L' && half != 'R')) return false;
  e.PC = static_cast<std::uint16_t>(HexValue(digits));
  e.RightHalf = half == 'R';
  return true;
}

// written is the value as given, value the same normalised.
bool ParseWord(std::string_view written, std::string_view value, TExpectation& e) {
  // The word text is tried before the decimal, so ten digits without a sign are bits, while
  // "+1234567890" has eleven characters and goes on to the decimal part. The "$" is taken off and
  // put back so that both spellings reach FromHexText in one form.
  if (const std::string_view digits = WithoutDollar(value); digits.size() == 10 && AllHex(digits)) {
    e.ByValue = false;
    std::string text(1, '$');
    text.append(digits);
    e.Word = FromHexText(text);
    return true;
  }
  // Blanks inside can only mean a word text with a digit too many or too
  // few; they never make a decimal.
  const auto first = written.find_first_not_of(' ');
  // This has to look at the text as written, since normalising drops the blanks: "00 00 00 00 0"
  // would become nine zeros and pass for the decimal 0.
  if (first != std::string_view::npos &&
      written.substr(first, written.find_last_not_of(' ') + 1 - first).find(' ') !=
          std::string_view::npos) {
    return false;
  }
  std::string_view digits = value;
  bool negative = false;
  // The sign is taken off by hand because from_chars accepts no "+".
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  if (digits.empty()) return false;
  // from_chars would itself accept a minus, so without this loop "--5" would be read as a number.
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
  }
  std::int64_t magnitude = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
  // Too many digits for 64 bits show up in ec; a number that fits 64 bits but not a word's
  // magnitude is caught by MaxMagnitude.
  if (ec != std::errc() || end != digits.data() + digits.size() || magnitude > MaxMagnitude) {
    return false;
  }
  e.ByValue = true;
  // "-0" becomes plain 0 here, so it makes the same expectation as "0".
  e.Value = negative ? -magnitude : magnitude;
  return true;
}

// 'text' followed by rest. (Built by appending: GCC 12 warns wrongly of
// overlapping copies on "literal" + std::string chains at -O3.)
std::string Quoted(std::string_view text, std::string_view rest) {
  std::string message(1, '\'');
  message.append(text);
  message += '\'';
  message.append(rest);
  return message;
}

// Not for a PC expectation, which has no word: it would fall through to the memory word at
// Address. Judge handles PC before calling this. Address must be below MemorySize, which
// ParseWordExpectation has checked.
const TWord& WordOf(const TExpectation& e, const TIAS& machine) {
  switch (e.Target) {
    case TTarget::AC:
      return machine.AC;
    case TTarget::MQ:
      return machine.MQ;
    case TTarget::Memory:
    case TTarget::PC:
      break;
  }
  return machine.Memory[e.Address];
}

// The text without the blanks around it, as a reason quotes it.
std::string_view Trimmed(std::string_view text) {
  // Only spaces count as blanks here; a tab at either end stays. A text of nothing but spaces
  // comes back empty.
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') + 1 - first);
}

// Fills a local TExpectation and moves it out at the very end, so a refusal leaves the caller's
// expectation as it was. Kind is not set, as Word is its default.
bool ParseWordExpectation(std::string_view given, TExpectation& expectation, std::string& problem) {
  TExpectation e;
  e.Given = std::string(given);
  // The first "=" divides the text. Any later one stays in the value, where no parser accepts it.
  const auto equals = given.find('=');
  if (equals == std::string_view::npos) {
    problem = "expected WHAT=WORD, for example AC=42 or 'M($005)=00 00 00 00 0C'";
    return false;
  }
  // The normalised halves are for reading. The reasons below quote the text as given, so that the
  // writer recognises it.
  const std::string what = NormalizeLine(given.substr(0, equals));
  const std::string value = NormalizeLine(given.substr(equals + 1));
  if (!ParseTarget(what, e)) {
    problem = Quoted(Trimmed(given.substr(0, equals)),
                     " names nothing to compare; use AC, MQ, PC or a word M($XYZ), with three "
                     "hexadecimal digits as in a program");
    return false;
  }
  // ParseTarget accepts any three digits, so the bound is tested here, before the address can
  // reach Judge and index memory.
  if (e.Target == TTarget::Memory && e.Address >= MemorySize) {
    problem = "memory has no word ";
    // Copies the address with its "$" out of the normalised text: from "M($400)", 7 - 3 = 4
    // characters from position 2 give "$400".
    problem.append(what, 2, what.size() - 3);
    problem += "; its words are $000 to $3FF";
    return false;
  }
  if (e.Target == TTarget::PC) {
    if (!ParseCell(value, e)) {
      problem = Quoted(Trimmed(given.substr(equals + 1)),
                       " is no cell; write it as the current cell shows it, for example 400:L");
      return false;
    }
  } else if (!ParseWord(given.substr(equals + 1), value, e)) {
    problem = Quoted(Trimmed(given.substr(equals + 1)),
                     " is neither a word (ten hexadecimal digits, for example 00 00 00 00 0C) "
                     "nor a signed decimal from -549755813887 to 549755813887");
    return false;
  }
  expectation = std::move(e);
  return true;
}


// all_of holds for an empty range, so the emptiness test is what refuses a missing number.
bool IsDecimal(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "steps <= N", normalised: "STEPS<=N".
bool ParseSteps(std::string_view normal, TExpectation& e, std::string& problem) {
  constexpr std::string_view Head = "STEPS<=";
  // The digits are cut out before the head is checked. The min keeps substr from throwing when the
  // text is shorter than the head, as "STEPS" alone is; the digits are then empty and refused
  // below.
  const std::string_view digits = normal.substr(std::min(normal.size(), Head.size()));
  std::uint64_t most = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), most);
  // IsDecimal refuses signs and stray characters, and ec catches a number too large for 64 bits,
  // such as 18446744073709551616.
  if (!normal.starts_with(Head) || !IsDecimal(digits) || ec != std::errc() ||
      end != digits.data() + digits.size()) {
    problem = "write the most steps as steps <= N, N a decimal number, for example steps <= 100";
    return false;
  }
  e.Kind = TExpectationKind::Steps;
  e.MostSteps = most;
  return true;
}

// "only M($XYZ), M($ABC) change", normalised: "ONLYM($XYZ),M($ABC)CHANGE".
bool ParseOnlyChange(std::string_view normal, TExpectation& e, std::string& problem) {
  constexpr std::string_view Head = "ONLY";
  constexpr std::string_view Tail = "CHANGE";
  const auto refuse = [&problem] {
    problem = "write the words that may change as only M($XYZ), M($ABC) change, each word with "
              "three hexadecimal digits below $400";
    return false;
  };
  if (!normal.starts_with(Head) || !normal.ends_with(Tail) || normal.size() < Head.size() + Tail.size())
    return refuse();
  // "ONLYM($004),M($005)CHANGE" has 25 characters, so 25 - 4 - 6 = 15 remain: "M($004),M($005)".
  std::string_view list = normal.substr(Head.size(), normal.size() - Head.size() - Tail.size());
  std::vector<std::uint16_t> words;
  // Takes one item up to the next comma in each round. An empty item fails in ParseTarget, so an
  // empty list, a doubled comma and a trailing comma are all refused, and a successful parse
  // leaves at least one word.
  while (true) {
    TExpectation word;
    const std::string_view item = list.substr(0, list.find(','));
    if (!ParseTarget(item, word) || word.Target != TTarget::Memory || word.Address >= MemorySize)
      return refuse();
    // Repeats are dropped and the order of writing is kept; ExpectationText sorts its own copy for
    // display.
    if (std::find(words.begin(), words.end(), word.Address) == words.end()) words.push_back(word.Address);
    // With no comma left, find returns npos and the item is the whole list. Otherwise the item and
    // its comma are removed.
    if (item.size() == list.size()) break;
    list.remove_prefix(item.size() + 1);
  }
  e.Kind = TExpectationKind::OnlyChange;
  e.Words = std::move(words);
  return true;
}

// "words <= N", normalised: "WORDS<=N".
bool ParseWords(std::string_view normal, TExpectation& e, std::string& problem) {
  constexpr std::string_view Head = "WORDS<=";
  const std::string_view digits = normal.substr(std::min(normal.size(), Head.size()));
  std::uint64_t most = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), most);
  if (!normal.starts_with(Head) || !IsDecimal(digits) || ec != std::errc() ||
      end != digits.data() + digits.size()) {
    problem = "write the most words as words <= N, N a decimal number, for example words <= 20";
    return false;
  }
  e.Kind = TExpectationKind::Words;
  // The limit shares its field with "steps <= N"; Kind tells Judge whether to compare it with the
  // steps or with the program's words.
  e.MostSteps = most;
  return true;
}

// "M($XYZ) never written", normalised: "M($XYZ)NEVERWRITTEN".
bool ParseNeverWritten(std::string_view normal, TExpectation& e, std::string& problem) {
  constexpr std::string_view Tail = "NEVERWRITTEN";
  TExpectation word;
  // The suffix is tested first, so the length subtraction cannot go below zero. ParseTarget writes
  // to a scratch value, and e changes only once the address is known to be in memory.
  if (!normal.ends_with(Tail) || !ParseTarget(normal.substr(0, normal.size() - Tail.size()), word) ||
      word.Target != TTarget::Memory || word.Address >= MemorySize) {
    problem = "write a word that no step may store into as M($XYZ) never written, with three "
              "hexadecimal digits below $400";
    return false;
  }
  e.Kind = TExpectationKind::NeverWritten;
  e.Target = TTarget::Memory;
  e.Address = word.Address;
  return true;
}

// Takes whatever no other form claimed, so its last reason lists every form. Kind is set before
// the text is recognised, which does no harm because ParseExpectation drops e on failure.
bool ParseOutcome(std::string_view normal, TExpectation& e, std::string& problem) {
  struct TEndWord {
    std::string_view Normal;
    TExpectedEnd End;
  };
  static constexpr TEndWord Ends[] = {{"FINISHED", TExpectedEnd::Finished},
                                      {"HALT", TExpectedEnd::Halt},
                                      {"RANPASTMEMORY", TExpectedEnd::RanPastMemory},
                                      {"ENDLESS", TExpectedEnd::Endless},
                                      {"STOP", TExpectedEnd::Stop}};
  e.Kind = TExpectationKind::Outcome;
  for (const TEndWord& end : Ends) {
    if (normal == end.Normal) {
      e.End = end.End;
      return true;
    }
  }
  // The prefix alone decides, so a misspelt name gets the reason that lists the error names
  // instead of the general one. "ERRORDIVISION_BY_ZERO" leaves "DIVISION_BY_ZERO" after its first
  // five letters.
  if (normal.starts_with("ERROR")) {
    const std::string_view name = normal.substr(5);
    // A new error code can be named in an expectation only if it lies within these bounds; the
    // reason below spells the names out by hand and has to follow.
    for (ErrorCode code = UnknownCommand; code <= DivisionByZero; ++code) {
      if (name == ErrorName(code)) {
        e.End = TExpectedEnd::Error;
        e.Error = code;
        return true;
      }
    }
    problem = "a run-time error is UNKNOWN_COMMAND, ACCESS_VIOLATION or DIVISION_BY_ZERO";
    return false;
  }
  problem = "expected WHAT = WORD, finished, halt, error NAME, ran past memory, endless, stop, "
            "steps <= N, only M($XYZ) change, M($XYZ) never written or words <= N";
  return false;
}

std::string WordFoundText(const TWord& word) { return ToHexText(word) + " (" + DecimalText(word) + ")"; }

}  // namespace

// Picks the parser by the shape of the normalised text. The expectation is written only on
// success; on failure problem holds the chosen parser's reason.
bool ParseExpectation(std::string_view given, TExpectation& expectation, std::string& problem) {
  const std::string normal = NormalizeLine(given);
  TExpectation e;
  bool parsed = false;
  // "STEPS<=10" contains "=" too, hence the second test. This branch comes first, so "steps = 10"
  // is answered with the reason that STEPS names nothing to compare.
  if (normal.find('=') != std::string::npos && normal.find("<=") == std::string::npos) {
    return ParseWordExpectation(given, expectation, problem);
  } else if (normal.starts_with("STEPS")) {
    parsed = ParseSteps(normal, e, problem);
  } else if (normal.starts_with("ONLY")) {
    parsed = ParseOnlyChange(normal, e, problem);
  } else if (normal.starts_with("WORDS")) {
    // A bare "M($005)" without "=" lands here as well and is told how to write a never-written
    // check.
    parsed = ParseWords(normal, e, problem);
  } else if (normal.starts_with("M(") || normal.ends_with("NEVERWRITTEN")) {
    parsed = ParseNeverWritten(normal, e, problem);
  } else {
    parsed = ParseOutcome(normal, e, problem);
  }
  if (!parsed) return false;
  e.Given = std::string(given);
  expectation = std::move(e);
  return true;
}

// Tests only the beginning, so "; expectations" counts too and is later reported as faulty.
// KeywordOf and ExpectationLines both rely on this function, which keeps ReadCases in step with
// the list of expectations.
bool IsExpectationLine(std::string_view line) {
  constexpr std::string_view Keyword = "EXPECT";
  const auto first = line.find_first_not_of(" \t");
  if (first == std::string_view::npos || line[first] != ';') return false;
  std::string_view rest = line.substr(first + 1);
  // When nothing but blanks follows, find_first_not_of gives npos and the min turns it into the
  // whole length, leaving an empty rest.
  rest.remove_prefix(std::min(rest.size(), rest.find_first_not_of(" \t")));
  if (rest.size() < Keyword.size()) return false;
  for (std::size_t i = 0; i < Keyword.size(); ++i) {
    // toupper is undefined for negative values, which a plain char beyond ASCII can have; hence
    // the cast.
    if (std::toupper(static_cast<unsigned char>(rest[i])) != Keyword[i]) return false;
  }
  return true;
}

// Gives exactly one entry for each line IsExpectationLine accepts, faulty or not, in the order of
// the lines. ReadCases counts on that.
std::vector<TExpectationLine> ExpectationLines(std::span<const std::string> lines) {
  std::vector<TExpectationLine> found;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!IsExpectationLine(lines[i])) continue;
    std::string_view rest = lines[i];
    // IsExpectationLine has already found the semicolon and a letter after it, so neither search
    // can miss.
    rest.remove_prefix(rest.find(';') + 1);
    rest.remove_prefix(rest.find_first_not_of(" \t"));
    // "; expectations ..." is no expectation line of the right form; it is
    // shown whole.
    const bool separated = rest.size() > 6 && (rest[6] == ' ' || rest[6] == '\t');
    // Six is the length of "expect". A line that ends right after the word is not separated; one
    // with only blanks after it is, and ParseExpectation then refuses the empty text.
    if (separated) rest.remove_prefix(6);
    const auto first = rest.find_first_not_of(" \t");
    rest.remove_prefix(first == std::string_view::npos ? rest.size() : first);
    const auto last = rest.find_last_not_of(" \t");
    rest = rest.substr(0, last == std::string_view::npos ? 0 : last + 1);
    TExpectationLine line{i + 1, std::string(rest), std::nullopt, {}};
    TExpectation expectation;
    if (!separated) {
      line.Problem = "\"expect\" must be followed by a blank and the expectation";
    } else if (ParseExpectation(rest, expectation, line.Problem)) {
      line.Expectation = std::move(expectation);
    }
    found.push_back(std::move(line));
  }
  return found;
}

namespace {

enum class TCaseKeyword : std::uint8_t { None, Expect, Case, Given, Points, Hint, Hidden };

// The keyword of a comment line and the text after it, blanks around it
// dropped ("; expect" keeps its own reading: see ExpectationLines).
TCaseKeyword KeywordOf(std::string_view line, std::string_view& rest) {
  // For Expect and None, rest is left untouched, so callers may use it only with the other
  // keywords.
  if (IsExpectationLine(line)) return TCaseKeyword::Expect;
  const auto first = line.find_first_not_of(" \t");
  if (first == std::string_view::npos || line[first] != ';') return TCaseKeyword::None;
  std::string_view text = line.substr(first + 1);
  text.remove_prefix(std::min(text.size(), text.find_first_not_of(" \t")));
  // The whole run of letters has to match a keyword: "; cases" is an ordinary comment, while ";
  // hint: x" stops at the colon and "; points5" yields the keyword with "5" as its rest.
  std::size_t letters = 0;
  while (letters < text.size() && std::isalpha(static_cast<unsigned char>(text[letters]))) ++letters;
  std::string word(text.substr(0, letters));
  for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  struct TKeywordWord {
    std::string_view Normal;
    TCaseKeyword Keyword;
  };
  static constexpr TKeywordWord Words[] = {{"CASE", TCaseKeyword::Case},
                                    {"GIVEN", TCaseKeyword::Given},
                                    {"POINTS", TCaseKeyword::Points},
                                    {"HINT", TCaseKeyword::Hint},
                                    {"HIDDEN", TCaseKeyword::Hidden}};
  for (const TKeywordWord& w : Words) {
    if (word != w.Normal) continue;
    rest = Trimmed(text.substr(letters));
    // "; hint: ..." reads as the hint's text; "; hidden." as the mark.
    return w.Keyword;
  }
  return TCaseKeyword::None;
}

// A given value: "$" and ten hexadecimal digits (blanks among them allowed,
// as in a data line), or a signed decimal.
bool ParseGivenValue(std::string_view text, TWord& word) {
  text = Trimmed(text);
  // The "$" is required for hexadecimal here, unlike in ParseWord. Blanks are dropped before
  // counting, so "$00 00 00 00 0C" has its ten digits.
  if (!text.empty() && text.front() == '$') {
    std::string digits;
    for (char c : text.substr(1)) {
      if (c != ' ' && c != '\t') digits += c;
    }
    if (digits.size() != 10 || !AllHex(digits)) return false;
    word = FromHexText("$" + digits);
    return true;
  }
  TExpectation e;
  // ParseWord returns ten bare digits as a word text with ByValue false, and these are refused;
  // "+1234567890" is read as a decimal. Blanks have been ruled out before the call, so the same
  // text can serve as both the written and the normalised value.
  if (text.empty() || text.find_first_of(" \t") != std::string_view::npos ||
      !ParseWord(text, text, e) || !e.ByValue)
    return false;
  word = FromInt64(e.Value);
  return true;
}

// "M($XYZ) = V1, V2, ...", "AC = V" or "MQ = V" into the case.
bool ParseGiven(std::string_view text, std::size_t line, TCase& c, std::string& problem) {
  const auto equals = text.find('=');
  // Without an "=" the target stays empty and substr is not reached with npos. PC parses as a
  // target but cannot be given, so it is refused with the rest.
  const std::string what = equals == std::string_view::npos ? std::string() : NormalizeLine(text.substr(0, equals));
  TExpectation target;
  if (equals == std::string_view::npos || !ParseTarget(what, target) || target.Target == TTarget::PC) {
    problem = "write given words as given M($XYZ) = V1, V2, ... or given AC = V, given MQ = V";
    return false;
  }
  std::vector<TWord> words;
  std::string_view list = text.substr(equals + 1);
  // An empty item is refused by ParseGivenValue, so words holds at least one entry after the loop.
  while (true) {
    const std::string_view item = list.substr(0, list.find(','));
    TWord word;
    if (!ParseGivenValue(item, word)) {
      problem = Quoted(Trimmed(item),
                       " is no word: give a signed decimal from -549755813887 to 549755813887 or "
                       "\"$\" and ten hexadecimal digits, as a data line");
      return false;
    }
    words.push_back(word);
    if (item.size() == list.size()) break;
    list.remove_prefix(item.size() + 1);
  }
  // A later line for the same register replaces the earlier value, and so a case's own line
  // replaces the value it took over from the lines before the first case.
  if (target.Target != TTarget::Memory) {
    if (words.size() != 1) {
      problem = "a register is given one word";
      return false;
    }
    (target.Target == TTarget::AC ? c.AC : c.MQ) = words.front();
    return true;
  }
  // This also bounds the start address, since words is never empty: $3FF with one word gives 1023
  // + 1 = 1024 and fits, while $3FF with two words or $400 with one gives 1025 and is refused.
  if (target.Address + words.size() > MemorySize) {
    problem = "the given words run past $3FF, the last word of memory";
    return false;
  }
  c.Given.push_back({line, target.Address, std::move(words)});
  return true;
}

}  // namespace

bool IsCaseLine(std::string_view line) {
  std::string_view rest;
  return KeywordOf(line, rest) != TCaseKeyword::None;
}

// Lines go to the case that current points at: shared until the first "; case", then the latest
// case. Unreadable lines are collected for the whole text and also mark the case they belong to.
TCases ReadCases(std::span<const std::string> lines) {
  TCases cases;
  TCase shared;  // what holds for every case
  std::vector<TExpectationLine> expectations = ExpectationLines(lines);
  // Advances by one for each Expect keyword, so it stays matched to the lines only while KeywordOf
  // and ExpectationLines agree on what an expectation line is.
  auto nextExpectation = expectations.begin();
  TCase* current = &shared;
  // Captures current by reference, so it marks the case that is current when it is called, not the
  // one at this point.
  const auto unreadable = [&](std::size_t line, std::string_view text, std::string problem) {
    cases.Unreadable.push_back({line, std::string(text), std::nullopt, std::move(problem)});
    current->Unreadable = true;
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string_view rest;
    const TCaseKeyword keyword = KeywordOf(lines[i], rest);
    if (keyword == TCaseKeyword::None) continue;
    cases.Any = true;
    std::string_view whole = lines[i];
    whole = Trimmed(whole.substr(whole.find(';') + 1));
    const std::size_t number = i + 1;
    std::string problem;
    switch (keyword) {
      case TCaseKeyword::None:
        break;
      case TCaseKeyword::Expect: {
        TExpectationLine& e = *nextExpectation++;
        if (e.Expectation) {
          current->Checks.push_back(std::move(e));
        } else {
          cases.Unreadable.push_back(std::move(e));
          current->Unreadable = true;
        }
        break;
      }
      case TCaseKeyword::Case: {
        // The earlier case has to be looked up, and its line number put into the reason, before
        // emplace_back below, which may move the cases and invalidate the iterator.
        const auto same = std::find_if(cases.Cases.begin(), cases.Cases.end(),
                                       [&](const TCase& c) { return c.Name == rest; });
        if (rest.empty()) {
          problem = "a case is named: case NAME";
        } else if (same != cases.Cases.end()) {
          problem = "the case of line " + std::to_string(same->Line) + " has that name";
        }
        cases.Declared = true;
        // The new case starts as a copy of shared, with its checks, given words, points, hint and
        // marks, including Unreadable. shared no longer changes from here on, since current never
        // returns to it. current must be set again because the vector may have moved its elements.
        TCase& c = cases.Cases.emplace_back(shared);
        c.Name = rest.empty() ? "line " + std::to_string(number) : std::string(rest);
        c.Line = number;
        current = &c;
        // Called only after current has moved on, so the fault marks the new case and not the
        // previous one.
        if (!problem.empty()) unreadable(number, whole, std::move(problem));
        break;
      }
      case TCaseKeyword::Given:
        if (!ParseGiven(rest, number, *current, problem)) unreadable(number, whole, problem);
        break;
      case TCaseKeyword::Points: {
        std::uint64_t points = 0;
        const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), points);
        // Zero points are accepted. A number too large for 64 bits is caught by ec, the rest by
        // the limit.
        if (!IsDecimal(rest) || ec != std::errc() || end != rest.data() + rest.size() || points > 1'000'000) {
          unreadable(number, whole, "write the case's points as points N, N a decimal number up to 1000000");
        } else {
          current->Points = points;
        }
        break;
      }
      case TCaseKeyword::Hint:
        if (rest.starts_with(':')) rest = Trimmed(rest.substr(1));
        if (rest.empty()) {
          unreadable(number, whole, "write the hint after the word: hint TEXT");
        } else if (current->Hint.empty() || (current != &shared && current->Hint == shared.Hint)) {
          // A case's first hint replaces the one copied from shared, which is recognised by being
          // equal to it. Further hint lines are joined with a space: "hint A" and "hint B" give "A
          // B".
          current->Hint = std::string(rest);
        } else {
          (current->Hint += ' ').append(rest);
        }
        break;
      case TCaseKeyword::Hidden:
        if (!rest.empty() && rest != ".") {
          unreadable(number, whole, "\"hidden\" stands alone on its line");
        } else {
          // Nothing sets this back to false, so the mark before the first case hides every case.
          current->Hidden = true;
        }
        break;
    }
  }
  if (cases.Cases.empty()) cases.Cases.push_back(std::move(shared));
  return cases;
}

TRunOutcome FinishedOutcome(std::uint8_t opcode, std::uint16_t pc, bool right, const TWord& ac) {
  if (opcode == Code(Opcode::Halt)) return TRunOutcome::Finished;
  if (!IsJump(opcode)) return TRunOutcome::RanPastMemory;
  // From any other cell, a jump that ended outside memory must have been taken. From the right
  // half of word 1023, a conditional jump that is not taken also moves on to 400:L, so there the
  // sign of AC has to decide.
  const bool fromLastHalf = pc == MemorySize - 1 && right;
  const bool conditional = opcode == Code(Opcode::JumpPlusLeft) || opcode == Code(Opcode::JumpPlusRight);
  // Only the sign bit is looked at, so a minus zero in AC counts as negative: the jump was not
  // taken and the run advanced past memory.
  return fromLastHalf && conditional && (ac.Bytes[0] & SignBit) != 0 ? TRunOutcome::RanPastMemory
                                                                      : TRunOutcome::Finished;
}

std::string OutcomeWords(const TEndOfRun& end) {
  switch (end.Outcome) {
    case TRunOutcome::Finished:
      return end.Halted ? "halt" : "finished by a jump beyond memory";
    case TRunOutcome::RanPastMemory:
      return "ran past memory";
    case TRunOutcome::Endless:
      return "endless";
    case TRunOutcome::RuntimeError:
      return "error " + std::string(ErrorName(end.Error));
    case TRunOutcome::StepLimit:
      break;
  }
  return "stop";
}

// end.Machine must be set for every kind, and end.Loaded for OnlyChange; only end.Written may be
// null. Found is filled in whether or not the check holds.
TVerdict Judge(const TExpectation& e, const TEndOfRun& end) {
  const TIAS& machine = *end.Machine;
  TVerdict verdict;
  switch (e.Kind) {
    case TExpectationKind::Word:
      if (e.Target == TTarget::PC) {
        verdict.Holds = machine.PC == e.PC && machine.RightHalf == e.RightHalf;
        verdict.Found.Text = CellText(machine.PC, machine.RightHalf);
      } else {
        const TWord& found = WordOf(e, machine);
        // A decimal compares numbers and a word text compares bits, so two words of equal value
        // but different bits can differ only in the second case.
        verdict.Holds = e.ByValue ? ToInt64(found) == e.Value : found == e.Word;
        verdict.Found.Word = found;
        verdict.Found.Text = WordFoundText(found);
      }
      break;
    case TExpectationKind::Outcome: {
      const TRunOutcome o = end.Outcome;
      switch (e.End) {
        case TExpectedEnd::Finished:
          verdict.Holds = o == TRunOutcome::Finished;
          break;
        case TExpectedEnd::Halt:
          // Narrower than "finished", which a jump beyond memory satisfies too.
          verdict.Holds = o == TRunOutcome::Finished && end.Halted;
          break;
        case TExpectedEnd::Error:
          verdict.Holds = o == TRunOutcome::RuntimeError && end.Error == e.Error;
          break;
        case TExpectedEnd::RanPastMemory:
          verdict.Holds = o == TRunOutcome::RanPastMemory;
          break;
        case TExpectedEnd::Endless:
          verdict.Holds = o == TRunOutcome::Endless;
          break;
        case TExpectedEnd::Stop:
          verdict.Holds = o == TRunOutcome::StepLimit;
          break;
      }
      verdict.Found.Text = OutcomeWords(end);
      break;
    }
    case TExpectationKind::Steps: {
      // A run-time error counts as an end, so a run that failed at step 8 still meets "steps <=
      // 10".
      const bool ended = end.Outcome != TRunOutcome::Endless && end.Outcome != TRunOutcome::StepLimit;
      verdict.Holds = ended && end.Steps <= e.MostSteps;
      verdict.Found.Steps = end.Steps;
      verdict.Found.Text = std::to_string(end.Steps) + (ended ? " steps" : " steps without an end");
      break;
    }
    case TExpectationKind::OnlyChange: {
      verdict.Holds = true;
      for (std::uint16_t a = 0; a < MemorySize; ++a) {
        // Only the state at the end is compared with the loaded one, so a word that was
        // overwritten and then restored does not count as changed; a never-written check does
        // catch it.
        if (machine.Memory[a] == (*end.Loaded)[a]) continue;
        if (std::find(e.Words.begin(), e.Words.end(), a) != e.Words.end()) continue;
        // The loop goes on after the first offending word, so that the text names them all, for
        // example "M($005), M($006) changed too".
        verdict.Holds = false;
        if (!verdict.Found.Text.empty()) verdict.Found.Text += ", ";
        verdict.Found.Text += "M(" + AddressText(a) + ")";
      }
      verdict.Found.Text = verdict.Holds ? "no other word changed" : verdict.Found.Text + " changed too";
      break;
    }
    case TExpectationKind::NeverWritten:
      // The null test has to come first, because it guards the dereference. A run without watched
      // stores fails the check, and the text says so instead of claiming a store.
      verdict.Holds = end.Written != nullptr && !(*end.Written)[e.Address];
      verdict.Found.Text = end.Written == nullptr ? "the run's stores were not watched"
                           : verdict.Holds       ? "not written"
                                                 : "written";
      break;
    case TExpectationKind::Words:
      // For this kind MostSteps holds the greatest number of words.
      verdict.Holds = end.ProgramWords <= e.MostSteps;
      verdict.Found.Text = std::to_string(end.ProgramWords) + (end.ProgramWords == 1 ? " word" : " words");
      break;
  }
  return verdict;
}

std::string ExpectationText(const TExpectation& e) {
  switch (e.Kind) {
    case TExpectationKind::Word: {
      std::string text;
      switch (e.Target) {
        case TTarget::AC:
          text = "AC";
          break;
        case TTarget::MQ:
          text = "MQ";
          break;
        case TTarget::PC:
          return "PC = " + CellText(e.PC, e.RightHalf);
        case TTarget::Memory:
          text = "M(" + AddressText(e.Address) + ")";
          break;
      }
      // The text is built from the parsed value, not from Given, so "+42" shows as 42.
      return text + " = " + (e.ByValue ? std::to_string(e.Value) : ToHexText(e.Word));
    }
    case TExpectationKind::Outcome:
      switch (e.End) {
        case TExpectedEnd::Finished:
          return "finished";
        case TExpectedEnd::Halt:
          return "halt";
        case TExpectedEnd::Error:
          return "error " + std::string(ErrorName(e.Error));
        case TExpectedEnd::RanPastMemory:
          return "ran past memory";
        case TExpectedEnd::Endless:
          return "endless";
        case TExpectedEnd::Stop:
          break;
      }
      return "stop";
    case TExpectationKind::Steps:
      return "steps <= " + std::to_string(e.MostSteps);
    case TExpectationKind::NeverWritten:
      return "M(" + AddressText(e.Address) + ") never written";
    case TExpectationKind::Words:
      return "words <= " + std::to_string(e.MostSteps);
    case TExpectationKind::OnlyChange:
      break;
  }
  // The expectation is const and its words stand in the order they were written, so a copy is
  // sorted.
  std::vector<std::uint16_t> words = e.Words;
  std::sort(words.begin(), words.end());
  std::string text = "only ";
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i != 0) text += ", ";
    text += "M(" + AddressText(words[i]) + ")";
  }
  return text + " change";
}

// found is used only for a failed check and problem only for an invalid one; for the other results
// both are ignored. RowOf indexes the table by the enum's value, so the rows must stay in the
// enum's order.
std::string CheckResultText(TCheckResult result, std::string_view found, std::string_view problem) {
  std::string text(RowOf(result).Words);
  if (result == TCheckResult::Failed) (text += ", found ").append(found);
  if (result == TCheckResult::Invalid) (text += ", ").append(problem);
  return text;
}

}  // namespace kestrin
