// Every sample program runs through kestrin-run with the results its header
// announces (tests/support/sample_header.h).
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>

#include "program_text/text_file.h"
#include "run_program.h"
#include "tests/support/sample_header.h"

namespace {

// Looks only at the top level of the directory. With the error_code overload a directory that
// can't be opened gives an empty list instead of an exception, and both tests then skip.
std::vector<std::filesystem::path> Samples() {
  std::vector<std::filesystem::path> samples;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(KESTRIN_SAMPLES_DIR, ec)) {
    if (entry.path().extension() == ".txt") samples.push_back(entry.path());
  }
  // Directory iteration has no set order, so sorting keeps runs and their failure output
  // repeatable.
  std::sort(samples.begin(), samples.end());
  return samples;
}

TEST(Samples, RunAsTheirHeadersAnnounce) {
  const std::vector<std::filesystem::path> samples = Samples();
  if (samples.empty()) GTEST_SKIP() << "no samples in " << KESTRIN_SAMPLES_DIR;

  for (const auto& sample : samples) {
    SCOPED_TRACE(sample.filename().string());
    const kestrin::test::TSampleHeader header =
        kestrin::test::ReadSampleHeader(kestrin::ReadProgramLines(kestrin::test::ReadAll(sample)));
    std::vector<std::string> args{"--json"};
    // Each expectation becomes two arguments, the flag and then its text as given in the header.
    for (const kestrin::TExpectation& e : header.Expectations) args.insert(args.end(), {"--expect", e.Given});
    // Stop is tested first, then Error: a header with an error and no stop wants status 2, one
    // with neither wants 0.
    const int status = header.Stop ? 3 : !header.Error.empty() ? 2 : 0;
    const std::string& error = header.Error;
    args.push_back(sample.string());
    const kestrin::test::TRunResult run = kestrin::test::RunProgram(args);
    EXPECT_EQ(run.Status, status) << run.Out << run.Err;
    // With exceptions off, bad JSON comes back as a discarded value, which has to be ruled out
    // before anything is looked up in it.
    const nlohmann::json doc = nlohmann::json::parse(run.Out, nullptr, false);
    ASSERT_FALSE(doc.is_discarded()) << run.Out;
    // One sample is passed per run, so its report is the first entry.
    const nlohmann::json& file = doc["files"][0];
    if (!error.empty()) {
      // A report without an "error" key reads as an empty string and so fails the comparison here
      // instead of throwing.
      EXPECT_EQ(file.value("error", ""), error);
    }
    for (const nlohmann::json& e : file["expectations"]) {
      EXPECT_EQ(e["result"], "passed") << e.dump();
    }
  }
}

// The same, graded in one call with the samples' own expectations: every
// "; expect" line is read and holds, the ends among them too (12 with its
// error, 13 at the step limit), so every sample gives status 0.
TEST(Samples, AreGradedWithTheirOwnExpectations) {
  const std::vector<std::filesystem::path> samples = Samples();
  if (samples.empty()) GTEST_SKIP() << "no samples in " << KESTRIN_SAMPLES_DIR;
  std::vector<std::string> args{"--json", "--expect-from-file"};
  for (const auto& sample : samples) args.push_back(sample.string());
  const kestrin::test::TRunResult run = kestrin::test::RunProgram(args);
  EXPECT_EQ(run.Status, 0) << run.Out << run.Err;
  const nlohmann::json doc = nlohmann::json::parse(run.Out, nullptr, false);
  ASSERT_FALSE(doc.is_discarded()) << run.Out;
  // Reports are matched to samples by position below, so a differing count must end the test
  // before the loop.
  ASSERT_EQ(doc["files"].size(), samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i) {
    SCOPED_TRACE(samples[i].filename().string());
    const kestrin::test::TSampleHeader header =
        kestrin::test::ReadSampleHeader(kestrin::ReadProgramLines(kestrin::test::ReadAll(samples[i])));
    const nlohmann::json& file = doc["files"][i];
    EXPECT_EQ(file["status"], 0);
    // The loop below would pass on an empty array, so the count is what shows that no expectation
    // line was dropped.
    EXPECT_EQ(file["expectations"].size(), header.Lines);
    for (const nlohmann::json& e : file["expectations"]) {
      EXPECT_EQ(e["result"], "passed") << e.dump();
    }
    EXPECT_EQ(file["outcome"], header.Stop ? "step_limit" : !header.Error.empty() ? "runtime_error" : "finished");
  }
}

}  // namespace
