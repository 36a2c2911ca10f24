// Arbitrary bytes as a program text, the way the window and kestrin-run get
// one: read as a file, checked, loaded, run to its end, and every step undone.
//
// Invariants:
//  - CheckProgram always gives a report; LoadProgram either places the text
//    or throws LoadError, never anything else;
//  - a load leaves an empty history with execution at 000:L;
//  - Run stops for a reason (finished, failed, history full), and the history
//    never holds more than 65535 records, Count matching the records;
//  - undoing every step gives back the machine as the load left it, word for
//    word;
//  - a file Open accepts, saved, opens again as the same lines;
//  - each address warning names a line of the text, in order, with a reason.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/invariant.h"
#include "program_text/address_warnings.h"
#include "program_text/checker.h"
#include "program_text/loader.h"
#include "program_text/text_file.h"

namespace {

using namespace kestrin;
using kestrin::fuzz::Fail;
using kestrin::fuzz::Require;

// The bytes split at LF alone, so that CR, NUL and bytes that are no UTF-8
// reach the checker and the loader unchanged.
std::vector<std::string> SplitAtLineFeed(std::string_view bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start <= bytes.size()) {
    const std::size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) {
      if (start < bytes.size()) lines.emplace_back(bytes.substr(start));
      break;
    }
    lines.emplace_back(bytes.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

void Exercise(const std::vector<std::string>& lines) {
  const std::string report = CheckProgram(lines);
  Require(report.starts_with("The text of program is "), "CheckProgram gave no report");
  std::size_t last = 1;
  for (const TAddressWarning& warning : FindAddressWarnings(lines)) {
    Require(warning.Line >= last && warning.Line <= lines.size() && !warning.Reason.empty(),
            "an address warning named no line of the text, or out of order, or gave no reason");
    last = warning.Line;
  }

  // On the heap, so that ASan's red zones surround the machine.
  const auto machine = std::make_unique<TIAS>();
  const auto atStart = [&] {
    return machine->History.Count == 0 && machine->History.Items.empty() &&
           machine->PC == 0 && !machine->RightHalf;
  };
  try {
    LoadProgram(*machine, lines);
  } catch (const LoadError&) {
    Require(atStart(), "a failed load left execution under way");
    return;
  } catch (...) {
    Fail("LoadProgram threw something other than LoadError");
  }
  Require(atStart(), "a load left execution under way");
  const auto loaded = std::make_unique<TIAS>(*machine);

  ErrorCode error = NoError;
  Run(*machine, error);
  fuzz::RequireHistoryConsistent(*machine);
  if (error != NoError) {
    Require(error >= UnknownCommand && error <= DivisionByZero, "Run gave a checker's code");
    Require(machine->PC < MemorySize, "a failed step left PC past the memory");
  } else {
    Require(machine->PC >= MemorySize || machine->History.Count == MaxHistory,
            "Run stopped with the program neither finished nor failed");
  }
  fuzz::UndoAllAndCompare(*machine, *loaded);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> decoded = ReadProgramLines(bytes);
  if (const TProgramFile opened = ReadProgramBytes(bytes); opened.Error.empty()) {
    const TProgramFile reopened = ReadProgramBytes(ProgramFileText(opened.Lines));
    Require(reopened.Error.empty() && reopened.Lines == opened.Lines,
            "a saved text did not open again as the same lines");
  }
  Exercise(decoded);
  // Only where the file reading changed something is the raw text a new case.
  const std::vector<std::string> raw = SplitAtLineFeed(bytes);
  if (raw != decoded) Exercise(raw);
  return 0;
}
