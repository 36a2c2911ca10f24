/*
 * Reduces each loaded program to a sequence of 20-bit instruction halves and compares these
 * sequences. FindSimilar expects sequences such as LoadedInstructions builds; it first groups
 * equal ones through a map, then measures one member of each group against the others with
 * InstructionDistance. The limit most bounds both the work and the result, with most + 1 standing
 * for every greater distance.
 */
#include "program_text/similarity.h"

#include <algorithm>
#include <map>

#include "program_text/placement.h"

namespace kestrin {

std::vector<std::uint32_t> LoadedInstructions(const TLoadedText& text, std::span<const std::string> lines) {
  std::vector<std::uint32_t> halves;
  for (std::uint16_t a = 0; a < MemorySize; ++a) {
    if (!text.Instructions[a]) continue;
    const TWord& w = text.Loaded[a];
    // Byte 0 is the most significant of the 40 bits, so bytes 01 00 A0 00 00 give a left half of
    // 0x0100A and a right half of 0.
    const std::uint64_t bits = (std::uint64_t{w.Bytes[0]} << 32) | (std::uint64_t{w.Bytes[1]} << 24) |
                               (std::uint64_t{w.Bytes[2]} << 16) | (std::uint64_t{w.Bytes[3]} << 8) |
                               w.Bytes[4];
    for (const bool right : {false, true}) {
      const std::uint32_t line = text.Origins.LineOf(a, right);
      if (line == 0 || line > lines.size() || KindOfLine(lines[line - 1]) != TLineKind::Instruction) continue;
      halves.push_back(static_cast<std::uint32_t>(right ? bits & 0xFFFFF : bits >> 20));
    }
  }
  return halves;
}

std::size_t InstructionDistance(std::span<const std::uint32_t> a, std::span<const std::uint32_t> b,
                                std::size_t most) {
  const std::size_t over = most + 1;
  // One insertion or deletion changes the length by one, so the length difference is a lower bound
  // on the distance.
  if ((a.size() > b.size() ? a.size() - b.size() : b.size() - a.size()) > most) return over;
  // Edit distance, only within most of the diagonal.
  std::vector<std::size_t> row(b.size() + 1), next(b.size() + 1);
  // Turning an empty sequence into the first j items of b takes j insertions.
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = std::min(j, over);
  for (std::size_t i = 1; i <= a.size(); ++i) {
    // Clears values left by the swap, and makes cells outside the band count as too far.
    std::fill(next.begin(), next.end(), over);
    next[0] = std::min(i, over);
    // A cell further than most from the diagonal already needs too many insertions or deletions.
    // With i = 5 and most = 2, only j from 3 to 7 is computed.
    const std::size_t from = i > most ? i - most : 1;
    const std::size_t to = std::min(b.size(), i + most);
    std::size_t best = next[0];
    for (std::size_t j = from; j <= to; ++j) {
      const std::size_t change = row[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
      // The cheapest of changing or keeping a[i - 1], deleting it, or inserting b[j - 1], capped
      // at over.
      next[j] = std::min({change, row[j] + 1, next[j - 1] + 1, over});
      best = std::min(best, next[j]);
    }
    // The smallest value of a row never falls in later rows, so the answer is already settled.
    if (best >= over) return over;
    std::swap(row, next);
  }
  return std::min(row[b.size()], over);
}

TSimilarity FindSimilar(std::span<const std::vector<std::uint32_t>> programs, const std::vector<bool>& loaded,
                        std::size_t most) {
  TSimilarity found;
  std::map<std::vector<std::uint32_t>, std::size_t> groupOf;  // a sequence to its group in all
  std::vector<std::vector<std::size_t>> all;
  for (std::size_t i = 0; i < programs.size(); ++i) {
    if (!loaded[i]) continue;
    // The index offered is that of the next new group; it is used only if the sequence is new, and
    // the group is then appended to match.
    const auto [at, added] = groupOf.try_emplace(programs[i], all.size());
    if (added) all.emplace_back();
    all[at->second].push_back(i);
  }
  for (const std::vector<std::size_t>& group : all) {
    if (group.size() > 1) found.Same.push_back(group);
  }
  // Groups stand in order of their first member, so first is always less than second. Groups of
  // one take part here too.
  for (std::size_t g = 0; g < all.size(); ++g) {
    for (std::size_t h = g + 1; h < all.size(); ++h) {
      const std::size_t first = all[g].front();
      const std::size_t second = all[h].front();
      const std::size_t distance = InstructionDistance(programs[first], programs[second], most);
      if (distance >= 1 && distance <= most) found.Near.push_back({first, second, distance});
    }
  }
  return found;
}

}  // namespace kestrin
