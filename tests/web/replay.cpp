// Prints where each fuzz seed leads, so that the native build and the
// WebAssembly build of the core can be compared line for line.
//
//   replay machine FILE...  the machine the input describes
//                           (fuzz/machine_input.h), run to its end, then
//                           every step undone
//   replay text FILE...     the bytes as a program file: the checker's
//                           report, the load, then the same run
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/machine_input.h"
#include "machine/cell_text.h"
#include "machine/ias.h"
#include "program_text/checker.h"
#include "program_text/loader.h"
#include "program_text/text_file.h"

namespace {

using namespace kestrin;

// Line breaks inside a report shown as \n and \r, one entry a line.
std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else out += c;
  }
  return out;
}

void PrintRun(TIAS& machine) {
  const auto start = std::make_unique<TIAS>(machine);
  ErrorCode error = NoError;
  Run(machine, error);
  std::printf("run: error %u, %u steps, %s, AC %s, MQ %s\n", unsigned{error},
              unsigned{machine.History.Count}, CellText(machine.PC, machine.RightHalf).c_str(),
              ToHexText(machine.AC).c_str(), ToHexText(machine.MQ).c_str());
  for (std::size_t i = 0; i < MemorySize; ++i)
    if (machine.Memory[i] != start->Memory[i])
      std::printf("  word %zu: %s -> %s\n", i, ToHexText(start->Memory[i]).c_str(),
                  ToHexText(machine.Memory[i]).c_str());
  while (machine.History.Count > 0) Undo(machine);
  const bool same = machine.Memory == start->Memory && machine.AC == start->AC &&
                    machine.MQ == start->MQ && machine.PC == start->PC &&
                    machine.RightHalf == start->RightHalf;
  std::printf("undone: %s\n", same ? "as before the run" : "DIFFERS from before the run");
}

void ReplayMachine(const std::string& bytes) {
  const auto machine = fuzz::MachineFromInput(
      reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  PrintRun(*machine);
}

void ReplayText(const std::string& bytes) {
  const std::vector<std::string> lines = ReadProgramLines(bytes);
  std::printf("check: %s\n", Escaped(CheckProgram(lines)).c_str());
  const auto machine = std::make_unique<TIAS>();
  try {
    LoadProgram(*machine, lines);
  } catch (const std::exception& failure) {
    std::printf("load: %s\n", failure.what());
  }
  PrintRun(*machine);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || (std::strcmp(argv[1], "machine") != 0 && std::strcmp(argv[1], "text") != 0)) {
    std::fprintf(stderr, "usage: replay machine|text FILE...\n");
    return 64;
  }
  const bool text = std::strcmp(argv[1], "text") == 0;
  for (int i = 2; i < argc; ++i) {
    std::ifstream file(argv[i], std::ios::binary);
    if (!file) {
      std::fprintf(stderr, "replay: cannot read %s\n", argv[i]);
      return 64;
    }
    const std::string bytes{std::istreambuf_iterator<char>(file), {}};
    // The name alone, so that the two builds' outputs compare equal.
    const char* name = std::strrchr(argv[i], '/');
    std::printf("== %s\n", name != nullptr ? name + 1 : argv[i]);
    if (text) ReplayText(bytes);
    else ReplayMachine(bytes);
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
