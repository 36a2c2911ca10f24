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

}  // namespace

int main(int argc, char** argv) {
  using namespace kestrin;

  CLI::App app{"Runs IAS program texts without the window and reports their end state.",
               "kestrin-run"};
  app.footer(Footer);
  app.set_version_flag("--version", std::string("kestrin-run ") + KESTRIN_VERSION);

  std::vector<std::string> files;
  std::vector<std::string> specs;
  TRunOptions options;
  bool json = false;
  app.add_option("--expect", specs, "Expect WHAT to hold WORD at the end (repeatable)")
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

  for (const std::string& spec : specs) {
    TExpectation expectation;
    std::string problem;
    if (!ParseExpectation(spec, expectation, problem)) {
      std::cerr << "kestrin-run: --expect '" << spec << "': " << problem << "\n"
                << "Run with --help for more information.\n";
      return ExitUsage;
    }
    options.Expectations.push_back(std::move(expectation));
  }

  TIAS machine;
  int status = ExitFinished;
  std::string out;
  bool written = true;
  nlohmann::ordered_json results = nlohmann::ordered_json::array();
  for (const std::string& file : files) {
    const TFileResult result = GradeFile(machine, file, options);
    status = std::max(status, result.Status);
    if (json) {
      results.push_back(ToJson(result, options));
    } else {
      AppendTextReport(out, result, options);
      if (out.size() >= 1 << 16) written = Flush(out) && written;
    }
  }
  if (json) {
    const nlohmann::ordered_json document{{"status", status}, {"files", std::move(results)}};
    // File names and lines need not be UTF-8; replace what is not rather
    // than fail.
    out = document.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    out += '\n';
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
