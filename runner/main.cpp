// kestrin-run: runs program texts without the window and reports their end
// state, for teachers who grade and students who trace.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "runner/grade.h"
#include "runner/report.h"

namespace {

constexpr const char* Footer = R"(Each FILE is checked, loaded and run to its end (at most 65535 steps).

--expect WHAT=WORD compares the end state of every file that ran:
  WHAT  AC, MQ, PC or M($XYZ)
  WORD  a word as ten hexadecimal digits ("00 00 00 00 0C"; blanks optional),
        compared bit for bit; or a signed decimal ("-12"), compared by value,
        so 0 matches both zeros; for PC a cell such as 400:L.

Exit status (of a file the largest that applies, of the call the largest of
its files):
  0   finished, and every expectation held
  1   the text is faulty (the checker's report) or the load failed
  2   a run-time error
  3   stopped at the step limit
  4   an expectation failed
  64  bad usage, or a file that cannot be read)";

// Writes what has gathered, so a long trace does not sit in memory.
bool Flush(std::string& out) {
  const bool written = std::fwrite(out.data(), 1, out.size(), stdout) == out.size();
  out.clear();
  return written;
}

// The object as pretty JSON, every line indented by indent blanks. File names
// and lines need not be UTF-8; what is not is replaced rather than failing.
void AppendIndented(std::string& out, const nlohmann::ordered_json& object, int indent) {
  const std::string text = object.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  const std::string margin(static_cast<std::size_t>(indent), ' ');
  out += margin;
  for (char c : text) {
    out += c;
    // A line break inside a JSON string is always escaped, so every raw one
    // ends a line of the layout.
    if (c == '\n') out += margin;
  }
}

}  // namespace

int main(int argc, char** argv) {
  using namespace kestrin;

  CLI::App app{"Runs IAS program texts without the window and reports their end state.",
               "kestrin-run"};
  app.footer(Footer);
  app.set_version_flag("--version", std::string("kestrin-run ") + KESTRIN_VERSION);

  std::vector<std::string> files;
  std::vector<std::string> expected;
  TRunOptions options;
  bool json = false;
  app.add_option("--expect", expected, "Expect WHAT to hold WORD at the end (repeatable)")
      ->type_name("WHAT=WORD")
      ->allow_extra_args(false);
  app.add_flag("--trace", options.Trace, "Show every executed step before the end state");
  app.add_flag("--memory", options.Memory, "Show the whole memory after the run, as the window's grid");
  app.add_flag("--json", json, "Write the results as one JSON document");
  app.add_option("FILE", files, "Program text files")->type_name("")->required();

  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& e) {
    return app.exit(e);  // --help or --version
  } catch (const CLI::ParseError& e) {
    std::cerr << "kestrin-run: " << e.what() << "\nRun with --help for more information.\n";
    return ExitUsage;
  }

  for (const std::string& given : expected) {
    TExpectation expectation;
    std::string problem;
    if (!ParseExpectation(given, expectation, problem)) {
      std::cerr << "kestrin-run: --expect '" << given << "': " << problem << "\n"
                << "Run with --help for more information.\n";
      return ExitUsage;
    }
    options.Expectations.push_back(std::move(expectation));
  }

  TIAS machine;
  int status = ExitFinished;
  std::string out;
  bool written = true;
  // The JSON document is written file by file, as the text is: a traced
  // endless loop alone makes 65535 step objects, which must not pile up
  // over a whole class. So the call's status comes last, once it is known.
  if (json) out += "{\n  \"files\": [";
  for (std::size_t i = 0; i < files.size(); ++i) {
    const TFileResult result = GradeFile(machine, files[i], options);
    status = std::max(status, result.Status);
    if (json) {
      out += i == 0 ? "\n" : ",\n";
      AppendIndented(out, ToJson(result, options), 4);
    } else {
      AppendTextReport(out, result, options);
    }
    if (out.size() >= 1 << 16) written = Flush(out) && written;
  }
  if (json) {
    out += "\n  ],\n  \"status\": " + std::to_string(status) + "\n}\n";
  } else if (files.size() > 1) {
    out += "== " + std::to_string(files.size()) + " files, status " + std::to_string(status) + '\n';
  }
  written = Flush(out) && written;
  if (std::fflush(stdout) != 0 || !written) {
    std::fprintf(stderr, "kestrin-run: cannot write the report: %s\n", std::strerror(errno));
    return ExitUsage;
  }
  return status;
}
