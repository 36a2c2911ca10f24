// kestrin-run: runs program texts without the window and reports their end
// state, for teachers who grade and students who trace.
//
// SIGPIPE is ignored: a reader that has gone away (| head) is a failed write
// like any other, reported on standard error with status 74 rather than a
// silent death by signal, and nothing more is graded.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "runner/grade.h"
#include "runner/report.h"

namespace {

constexpr const char* Footer = R"(Each FILE is checked, loaded and run to its end: a HALT, a jump beyond memory,
running past the last word, a run-time error, a repeat of the whole machine
state (an endless loop, proven), or the step limit (--max-steps, 65535 unless
given).

--expect WHAT=WORD compares the end state of every file that ran:
  WHAT  AC, MQ, PC or M($XYZ)
  WORD  a word as ten hexadecimal digits ("00 00 00 00 0C"; blanks optional),
        compared bit for bit; or a signed decimal ("-12"), compared by value,
        so 0 matches both zeros; for PC a cell such as 400:L.
--expect-from-file takes the same from each file's own "; expect WHAT=WORD"
lines.

Exit status (of a file the most severe that applies, of the call the most
severe of its files'; from the least severe: 0, 5, 6, 1, 2, 3, 4, 64):
  0   finished at a HALT or by a jump beyond memory, every expectation held
  5   ran past the end of memory without a HALT
  6   an endless loop: the machine's state repeated
  1   the text is faulty (the checker's report) or the load failed
  2   a run-time error
  3   stopped at the step limit
  4   an expectation failed
  64  bad usage, or a file that cannot be read
  74  the report cannot be written (standard output closed, full, or a pipe
      whose reader has gone))";

// The most steps --max-steps takes, and the most a trace may show: a trace
// is kept until its file is done.
constexpr std::uint64_t MostSteps = 1'000'000'000'000;
constexpr std::uint64_t MostTracedSteps = 1'000'000;

// Writes what has gathered, so a long trace does not sit in memory. On a
// failure errno tells why.
bool Flush(std::string& out) {
  errno = 0;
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
  std::signal(SIGPIPE, SIG_IGN);

  CLI::App app{"Runs IAS program texts without the window and reports their end state.",
               "kestrin-run"};
  app.footer(Footer);
  app.set_version_flag("--version", std::string("kestrin-run ") + KESTRIN_VERSION);

  std::vector<std::string> files;
  std::vector<std::string> expected;
  TRunOptions options;
  bool json = false;
  bool summary = false;
  app.add_option("--expect", expected, "Expect WHAT to hold WORD at the end (repeatable)")
      ->type_name("WHAT=WORD")
      ->allow_extra_args(false);
  app.add_flag("--expect-from-file", options.ExpectFromFile,
               "Also expect what each file's own \"; expect WHAT=WORD\" lines say");
  app.add_option("--max-steps", options.MaxSteps, "Stop a run after N steps (default 65535)")
      ->type_name("N")
      ->check(CLI::Range(std::uint64_t{1}, MostSteps));
  CLI::Option* trace =
      app.add_flag("--trace", options.Trace, "Show every executed step before the end state");
  CLI::Option* memory = app.add_flag("--memory", options.Memory,
                                     "Show the whole memory after the run, as the window's grid");
  app.add_flag("--summary", summary, "One line a file and a line with the counts")
      ->excludes(trace)
      ->excludes(memory);
  app.add_flag("--json", json, "Write the results as one JSON document");
  app.add_option("FILE", files, "Program text files")->type_name("")->required();

  const auto usage = [](const std::string& problem) {
    std::cerr << "kestrin-run: " << problem << "\nRun with --help for more information.\n";
    return ExitUsage;
  };
  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& e) {
    return app.exit(e);  // --help or --version
  } catch (const CLI::ParseError& e) {
    return usage(e.what());
  }
  if (options.Trace && options.MaxSteps > MostTracedSteps) {
    return usage("--trace shows at most " + std::to_string(MostTracedSteps) +
                 " steps; give a smaller --max-steps");
  }

  for (const std::string& given : expected) {
    TExpectation expectation;
    std::string problem;
    if (!ParseExpectation(given, expectation, problem)) {
      return usage("--expect '" + given + "': " + problem);
    }
    options.Expectations.push_back(std::move(expectation));
  }

  TIAS machine;
  int status = ExitFinished;
  TSummary counts;
  std::string out;
  bool written = true;
  // The JSON document is written file by file, as the text is: a traced
  // endless loop alone makes 65535 step objects, which must not pile up
  // over a whole class. So the call's status comes last, once it is known.
  if (json) out += "{\n  \"files\": [";
  for (std::size_t i = 0; i < files.size() && written; ++i) {
    const TFileResult result = GradeFile(machine, files[i], options);
    status = MoreSevere(status, result.Status);
    counts.Add(result);
    if (json) {
      out += i == 0 ? "\n" : ",\n";
      AppendIndented(out, summary ? SummaryJson(result) : ToJson(result, options), 4);
    } else if (summary) {
      AppendSummaryLine(out, result);
    } else {
      AppendTextReport(out, result, options);
    }
    if (out.size() >= 1 << 16) written = Flush(out);
  }
  if (json) {
    out += "\n  ],\n";
    if (summary) {
      out += "  \"counts\": ";
      std::string countsText;
      AppendIndented(countsText, SummaryCountsJson(counts), 2);
      out += countsText.substr(2) + ",\n";
    }
    out += "  \"status\": " + std::to_string(status) + "\n}\n";
  } else if (summary) {
    AppendSummaryEnd(out, counts, status);
  } else if (files.size() > 1) {
    out += "== " + std::to_string(files.size()) + " files, status " + std::to_string(status) + '\n';
  }
  if (written) written = Flush(out);
  if (written && std::fflush(stdout) != 0) written = false;
  if (!written) {
    const int cause = errno;
    std::fprintf(stderr, "kestrin-run: cannot write the report: %s\n",
                 cause != 0 ? std::strerror(cause) : "the write failed");
    return ExitWriteFailed;
  }
  return status;
}
