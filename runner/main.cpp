// kestrin-run: runs program texts without the window and reports their end
// state, for teachers who grade and students who trace.
//
// SIGPIPE is ignored: a reader that has gone away (| head) is a failed write
// like any other, reported on standard error with status 74 rather than a
// silent death by signal, and nothing more is graded.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "program_text/similarity.h"
#include "program_text/text_file.h"
#include "runner/grade.h"
#include "runner/report.h"

namespace {

constexpr const char* Footer = R"(Each FILE is checked, loaded and run to its end: a HALT, a jump beyond memory,
running past the last word, a run-time error, a repeat of the whole machine
state (an endless loop, proven), or the step limit (--max-steps, in decimal,
65535 unless given). Up to 65535 steps a repeat within the limit is always
found; beyond, one found while running.

--expect EXPECTATION checks every file that ran:
  WHAT=WORD   the end state: WHAT is AC, MQ, PC or M($XYZ); WORD a word as ten
              hexadecimal digits ("00 00 00 00 0C"; blanks optional), compared
              bit for bit, or a signed decimal ("-12"), compared by value, so
              0 matches both zeros; for PC a cell such as 400:L
  finished, halt, error NAME, ran past memory, endless, stop
              how the run must end (NAME: UNKNOWN_COMMAND, ACCESS_VIOLATION,
              DIVISION_BY_ZERO); with such an expectation, a run that ends so
              gives status 0
  steps <= N  the run took at most N steps
  only M($XYZ), M($ABC) change
              no other word differs from its loaded value at the end
  M($XYZ) never written
              no step stored into the word, even a value put back later
  words <= N  the program takes at most N words after the Load
A run that did not end by itself (endless, or stopped at the step limit)
fails every "steps <= N", and its end state is the one at the step limit, as
the window shows it; the trace of an endless run ends with its first round.
--expect-from-file takes the same from each file's own "; expect ..." lines,
and its cases ("; case NAME", "; given M($XYZ) = V1, V2, ...", "; given AC =
V", "; points N", "; hint TEXT", "; hidden"): each case runs from a fresh
Load with its given words; a failed check says which step wrote the wrong
value. One that reads as nothing is reported with its line and why (status
65). Without it, how many files hold such lines is said on standard error.
--exercise FILE grades every file against the cases and checks of FILE
instead (the files' own are ignored); the grade is the points of the cases
passed. A failed case is a failed check (status 4); an exercise that cannot
be read (66) or with a line that reads as nothing (65) grades nothing.
--report-dir DIR writes a student's report of each file into DIR (hidden
cases show only their verdict and hint), each replaced only when complete.
--similar lists the files whose loaded instructions are the same (comments
and data words play no part), and pairs that differ in at most two.

Each report also lists the addresses that are almost surely slips, as the
window's editor marks them ("warning: line N: reason"; in the JSON
"warnings": [{"line": N, "reason": ...}]); they change no status.

A FILE whose name begins with "-" is given after "--": kestrin-run -- -a.txt;
before it, a name that reads as an option and names a file is refused.

Exit status (of a file the most severe that applies, of the call the most
severe of its files'; from the least severe: 0, 5, 6, 1, 2, 3, 4, 65, 66):
  0   finished at a HALT or by a jump beyond memory, or ended as an outcome
      expectation said; and every expectation held
  5   ran past the end of memory without a HALT
  6   an endless loop: the machine's state repeated
  1   the text is faulty (the checker's report) or the load failed
  2   a run-time error
  3   stopped at the step limit
  4   an expectation failed (or a case: a failed case is a failed check)
  65  a "; expect" line that is no expectation (or a case's line that reads
      as nothing)
  66  a file that cannot be read
  64  a wrong command line: nothing is run
  74  the report cannot be written (standard output closed, full, or a pipe
      whose reader has gone; or a student's report of --report-dir):
      nothing more is run)";

// The most steps --max-steps takes.
constexpr std::uint64_t MostSteps = 1'000'000'000'000;

// The number of --max-steps, decimal only (010 is ten); false with the
// reason when it is none.
bool ReadSteps(const std::string& given, std::uint64_t& steps, std::string& problem) {
  const bool digits = !given.empty() && given.find_first_not_of("0123456789") == std::string::npos;
  if (!digits) {
    problem = "--max-steps: '" + given + "' is not a number; give the steps as decimal digits";
    return false;
  }
  const std::size_t first = std::min(given.find_first_not_of('0'), given.size());
  const std::string significant = given.substr(first);
  const std::string most = std::to_string(MostSteps);
  if (significant.empty() || significant.size() > most.size() ||
      (significant.size() == most.size() && significant > most)) {
    problem = "--max-steps: " + given + " is out of range; give 1 to " + most;
    return false;
  }
  steps = std::stoull(significant);
  return true;
}

// What is wrong with an argument before "--" that begins with "-".
struct TStrayArgument {
  std::string Argument;
  bool NamesFile = false;  // an option, or what reads as one, and a file too
};

// The first argument before "--" that begins with "-" and is none of the
// app's options (nor the value of one), a file named like an option or a
// mistyped option; or one that reads as an option and names an existing
// file, which a shell's * may have put there. Either way nothing is run:
// no file name may act as an option.
std::optional<TStrayArgument> StrayArgument(const CLI::App& app, int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--") break;
    if (arg.size() < 2 || arg.front() != '-') continue;
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::symlink_status(arg, ec))) return TStrayArgument{arg, true};
    const std::string name = arg.substr(0, arg.find('='));
    const CLI::Option* option = nullptr;
    for (const CLI::Option* o : app.get_options()) {
      if (o->check_name(name)) option = o;
    }
    if (option == nullptr) return TStrayArgument{arg, false};
    // The value of an option that takes one, which may begin with "-", is
    // passed over; a flag takes none.
    if (option->get_items_expected_min() > 0 && name == arg) ++i;
  }
  return std::nullopt;
}

// A write of the report failed: the run being traced ends at once.
struct TWriteFailed {};

// Writes what has gathered, so a long trace does not sit in memory. On a
// failure errno tells why.
bool Flush(std::string& out) {
  errno = 0;
  const bool written = std::fwrite(out.data(), 1, out.size(), stdout) == out.size();
  out.clear();
  return written;
}

// Whether standard output can no longer be written: a pipe whose reader has
// gone. Asked without writing, while a long run gathers nothing to write.
bool OutputGone() {
  pollfd fd{STDOUT_FILENO, POLLOUT, 0};
  if (poll(&fd, 1, 0) != 1 || (fd.revents & (POLLERR | POLLHUP | POLLNVAL)) == 0) return false;
  errno = EPIPE;
  return true;
}

// Ends a graded run whose trace could no longer be written: the trace would
// repeat the run, so the run itself asks now and then.
class TOutputWatch : public kestrin::TStepObserver {
 public:
  void Stepped(const kestrin::TIAS&, const kestrin::THistoryItem&, kestrin::ErrorCode) override {
    if ((++Count_ & 0xFFFF) == 0 && OutputGone()) throw TWriteFailed{};
  }

 private:
  std::uint64_t Count_ = 0;
};

// Writes the text into dir/name, replacing a file of that name only once
// the whole text is written: into a temporary file beside it first, then
// renamed over it. False, with errno telling why, when it could not be.
bool WriteWhole(const std::filesystem::path& dir, const std::string& name, const std::string& text) {
  std::string temporary = (dir / ("." + name + ".XXXXXX")).string();
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return false;
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  const bool written = done == text.size() && ::fsync(fd) == 0;
  const int cause = errno;
  if (::close(fd) != 0 || !written ||
      std::rename(temporary.c_str(), (dir / name).string().c_str()) != 0) {
    const int failure = written ? errno : cause;
    ::unlink(temporary.c_str());
    errno = failure;
    return false;
  }
  return true;
}

// The object as pretty JSON, every line indented by indent blanks.
void AppendIndented(std::string& out, const nlohmann::ordered_json& object, int indent) {
  const std::string text = kestrin::JsonText(object, 2);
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
  app.add_option("--expect", expected, "Expect the run to end so (repeatable; see below)")
      ->type_name("EXPECTATION")
      ->allow_extra_args(false);
  app.add_flag("--expect-from-file", options.ExpectFromFile,
               "Also expect what each file's own \"; expect ...\" lines and cases say");
  std::string maxSteps;
  app.add_option("--max-steps", maxSteps, "Stop a run after N steps (default 65535)")
      ->type_name("N");
  CLI::Option* trace =
      app.add_flag("--trace", options.Trace, "Show every executed step before the end state");
  CLI::Option* memory = app.add_flag("--memory", options.Memory,
                                     "Show the whole memory after the run, as the window's grid");
  CLI::Option* summaryOption = app.add_flag("--summary", summary, "One line a file and a line with the counts")
      ->excludes(trace)
      ->excludes(memory);
  CLI::Option* jsonOption = app.add_flag("--json", json, "Write the results as one JSON document");
  bool csv = false;
  app.add_flag("--csv", csv, "Write a grade book: a row a file, a column an expectation")
      ->excludes(trace)
      ->excludes(memory)
      ->excludes(jsonOption)
      ->excludes(summaryOption);
  std::string exercisePath;
  CLI::Option* exerciseOption =
      app.add_option("--exercise", exercisePath,
                     "Grade every file against the cases and checks of FILE, not its own")
          ->type_name("FILE")
          ->excludes("--expect-from-file");
  std::string reportDir;
  app.add_option("--report-dir", reportDir, "Write a student's report of each file into DIR")
      ->type_name("DIR");
  app.add_flag("--similar", options.Similar,
               "List files whose loaded instructions are the same, or differ in at most two")
      ->excludes("--csv");
  app.add_option("FILE", files, "Program text files")->type_name("")->required();

  // Whatever the arguments hold reaches the terminal escaped.
  const auto usage = [](const std::string& problem) {
    std::cerr << "kestrin-run: " << EscapedText(problem) << "\nRun with --help for more information.\n";
    return ExitUsage;
  };
  if (const std::optional<TStrayArgument> stray = StrayArgument(app, argc, argv)) {
    std::cerr << "kestrin-run: '" << EscapedText(stray->Argument)
              << (stray->NamesFile ? "' names a file and reads as an option; nothing is run, and files"
                                     " are given after \"--\": kestrin-run [OPTIONS] -- FILE...\n"
                                   : "' is no option of kestrin-run; a file whose name begins with \"-\""
                                     " is given after \"--\": kestrin-run [OPTIONS] -- FILE...\n")
              << "Run with --help for more information.\n";
    return ExitUsage;
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& e) {
    return app.exit(e);  // --help or --version
  } catch (const CLI::ParseError& e) {
    return usage(e.what());
  }
  if (!maxSteps.empty() || app.count("--max-steps") != 0) {
    std::string problem;
    if (!ReadSteps(maxSteps, options.MaxSteps, problem)) return usage(problem);
  }

  // The exercise's cases are read before any file is graded: one that
  // cannot be read, or whose lines do not all read, grades nothing.
  TCases exercise;
  if (exerciseOption->count() != 0) {
    const TProgramFile file = ReadProgramFile(exercisePath);
    if (!file.Error.empty()) {
      std::cerr << "kestrin-run: cannot read the exercise '" << EscapedText(exercisePath)
                << "': " << EscapedText(file.Error) << "; nothing is graded\n";
      return ExitUnreadable;
    }
    exercise = ReadCases(file.Lines);
    for (const TExpectationLine& line : exercise.Unreadable) {
      std::cerr << "kestrin-run: " << EscapedText(exercisePath) << " line " << line.Line << ": "
                << EscapedText(line.Text) << ": " << EscapedText(line.Problem) << '\n';
    }
    if (!exercise.Unreadable.empty() || !exercise.Any) {
      if (!exercise.Any)
        std::cerr << "kestrin-run: the exercise '" << EscapedText(exercisePath)
                  << "' holds no \"; case\" or \"; expect\" lines";
      else
        std::cerr << "kestrin-run: the exercise's lines above read as nothing";
      std::cerr << "; nothing is graded\n";
      return ExitInvalidExpectation;
    }
    options.Exercise = &exercise;
  }
  // Where a failed check went wrong is worked out by a second run, only
  // for a report that shows it.
  options.Explain = (!csv && !summary) || !reportDir.empty();
  if (!reportDir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(reportDir, ec);
    if (!std::filesystem::is_directory(reportDir, ec)) {
      std::cerr << "kestrin-run: cannot make the report folder '" << EscapedText(reportDir)
                << "'; nothing is graded\n";
      return ExitWriteFailed;
    }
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
  std::size_t unasked = 0;  // files whose "; expect" lines were not asked for
  TOutputWatch watch;
  TSummary counts;
  std::vector<TCsvRow> book;
  std::vector<std::string> reportNames;
  std::vector<std::vector<std::uint32_t>> programs;
  std::vector<bool> loaded;
  int reportCause = 0;
  std::string failedReport;  // a student's report that could not be written
  std::string out;
  bool written = true;
  const auto flushSometimes = [&] {
    if (out.size() >= 1 << 16 && !Flush(out)) throw TWriteFailed{};
  };
  // The report is written file by file, and a trace step by step as the run
  // is traced: neither a class nor a run of any length piles up in memory.
  // So the call's status comes last, once it is known.
  if (json) out += "{\n  \"files\": [";
  try {
    for (std::size_t i = 0; i < files.size(); ++i) {
      // A trace repeats the run: before a run that may be long, what has
      // gathered is written, so that a report that cannot be written ends
      // the call before its run rather than after it.
      if (options.Trace) {
        if (!json) AppendReportHead(out, files[i]);
        if (!Flush(out) || std::fflush(stdout) != 0) throw TWriteFailed{};
      }
      const TFileResult result = GradeFile(machine, files[i], options, options.Trace ? &watch : nullptr);
      status = MoreSevere(status, result.Status);
      unasked += result.UnaskedChecks;
      if (!reportDir.empty()) {
        std::string report;
        AppendStudentReport(report, result);
        const std::string name = ReportFileName(files[i], reportNames);
        if (!WriteWhole(reportDir, name, report)) {
          reportCause = errno;
          failedReport = (std::filesystem::path(reportDir) / name).string();
          break;
        }
      }
      if (options.Similar) {
        programs.push_back(result.Instructions);
        loaded.push_back(result.LoadedText);
      }
      counts.Add(result);
      if (csv) {
        book.push_back(CsvRow(result));
      } else if (json) {
        out += i == 0 ? "\n" : ",\n";
        AppendIndented(out, summary ? SummaryJson(result) : ToJson(result, options), 4);
        if (options.Trace && result.Ran) {
          out.resize(out.size() - 6);  // the object's closing "\n    }"
          out += ",\n      \"trace\": [";
          bool first = true;
          TraceRun(machine, result, [&](const TTraceStep& step) {
            out += first ? "\n        " : ",\n        ";
            first = false;
            AppendTraceJson(out, step);
            flushSometimes();
          });
          out += "\n      ]\n    }";
        }
      } else if (summary) {
        AppendSummaryLine(out, result);
      } else {
        if (!options.Trace) {
          AppendReportHead(out, result.File);
        } else {
          TraceRun(machine, result, [&](const TTraceStep& step) {
            AppendTraceLine(out, step);
            flushSometimes();
          });
        }
        AppendTextReport(out, result, options);
      }
      flushSometimes();
    }
  } catch (const TWriteFailed&) {
    written = false;
  }
  TSimilarity similarity;
  if (options.Similar && written) similarity = FindSimilar(programs, loaded);
  const std::span<const std::string> graded(files.data(), programs.size());
  if (csv) {
    AppendCsv(out, book);
  } else if (json) {
    out += "\n  ],\n";
    if (options.Similar) {
      out += "  \"similar\": ";
      std::string similarText;
      AppendIndented(similarText, SimilarJson(graded, similarity), 2);
      out += similarText.substr(2) + ",\n";
    }
    if (summary) {
      out += "  \"counts\": ";
      std::string countsText;
      AppendIndented(countsText, SummaryCountsJson(counts), 2);
      out += countsText.substr(2) + ",\n";
    }
    out += "  \"files_with_unasked_checks\": " + std::to_string(unasked) + ",\n";
    out += "  \"status\": " + std::to_string(status) + "\n}\n";
  } else if (summary) {
    if (options.Similar) AppendSimilar(out, graded, similarity);
    AppendSummaryEnd(out, counts, status);
  } else if (options.Similar) {
    AppendSimilar(out, graded, similarity);
    if (files.size() > 1)
      out += "== " + std::to_string(files.size()) + " files, status " + std::to_string(status) + '\n';
  } else if (files.size() > 1) {
    out += "== " + std::to_string(files.size()) + " files, status " + std::to_string(status) + '\n';
  }
  if (written) written = Flush(out);
  if (written && std::fflush(stdout) != 0) written = false;
  const int cause = errno;
  if (unasked != 0) {
    std::cerr << "kestrin-run: " << unasked << (unasked == 1 ? " file holds" : " files hold")
              << " \"; expect\" lines, not checked without --expect-from-file\n";
  }
  if (!failedReport.empty() && written) {
    std::cerr << "kestrin-run: cannot write the report '" << EscapedText(failedReport)
              << "': " << std::strerror(reportCause != 0 ? reportCause : EIO)
              << "; nothing more is graded\n";
    return ExitWriteFailed;
  }
  if (!written) {
    std::fprintf(stderr, "kestrin-run: cannot write the report: %s\n",
                 cause != 0 ? std::strerror(cause) : "the write failed");
    return ExitWriteFailed;
  }
  return status;
}
