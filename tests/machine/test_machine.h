// Helpers shared by the execution and history tests: building instruction
// words and comparing whole machine states, history included.
#pragma once

#include <gtest/gtest.h>

#include <sstream>

#include "machine/ias.h"
#include "machine/instructions.h"
#include "test_words.h"

namespace kestrin::test {

inline TWord Instructions(std::uint8_t leftOpcode, std::uint16_t leftAddress,
                          std::uint8_t rightOpcode = 0, std::uint16_t rightAddress = 0) {
  TWord word;
  WriteHalf(word, false, leftOpcode, leftAddress);
  WriteHalf(word, true, rightOpcode, rightAddress);
  return word;
}

inline bool SameRecord(const THistoryItem& a, const THistoryItem& b) {
  // Cell is only meaningful when a word was overwritten.
  return a.AC == b.AC && a.MQ == b.MQ && a.CellIndex == b.CellIndex && a.PC == b.PC &&
         a.RightHalf == b.RightHalf && (a.CellIndex >= MemorySize || a.Cell == b.Cell);
}

// Memory, registers, position and the whole history.
inline ::testing::AssertionResult SameState(const TIAS& actual, const TIAS& expected) {
  std::ostringstream differences;
  for (std::size_t i = 0; i < MemorySize; ++i)
    if (actual.Memory[i] != expected.Memory[i])
      differences << " M[" << i << "] " << ToHexText(actual.Memory[i]) << " instead of "
                  << ToHexText(expected.Memory[i]) << ";";
  if (actual.AC != expected.AC)
    differences << " AC " << ToHexText(actual.AC) << " instead of " << ToHexText(expected.AC) << ";";
  if (actual.MQ != expected.MQ)
    differences << " MQ " << ToHexText(actual.MQ) << " instead of " << ToHexText(expected.MQ) << ";";
  if (actual.PC != expected.PC || actual.RightHalf != expected.RightHalf)
    differences << " position " << actual.PC << (actual.RightHalf ? "R" : "L") << " instead of "
                << expected.PC << (expected.RightHalf ? "R" : "L") << ";";
  const THistory& ha = actual.History;
  const THistory& he = expected.History;
  if (ha.Count != he.Count || ha.Items.size() != he.Items.size()) {
    differences << " history " << ha.Count << "/" << ha.Items.size() << " records instead of "
                << he.Count << "/" << he.Items.size() << ";";
  } else {
    for (std::size_t i = 0; i < ha.Items.size(); ++i)
      if (!SameRecord(ha.Items[i], he.Items[i])) {
        differences << " history record " << i << " differs;";
        break;
      }
  }
  if (differences.str().empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << differences.str();
}

// The record a step taken in the state machine pushes before it executes.
inline THistoryItem RecordOf(const TIAS& machine) {
  return {machine.AC, machine.MQ, machine.AC, MemorySize, machine.PC, machine.RightHalf};
}

// What a failed step leaves: the state before it plus its record.
inline TIAS WithRecord(TIAS machine) {
  machine.History.Items.push_back(RecordOf(machine));
  ++machine.History.Count;
  return machine;
}

}  // namespace kestrin::test
