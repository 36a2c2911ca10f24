// Every sample program runs through kestrin-run with the results its header
// announces:
//   ; expect AC = 00 00 00 00 2A      (also MQ, PC and M($XYZ))
//   ; expect error DIVISION_BY_ZERO   a run-time error
//   ; expect stop                     the step limit
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "run_program.h"

namespace {

std::vector<std::filesystem::path> Samples() {
  std::vector<std::filesystem::path> samples;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(KESTRIN_SAMPLES_DIR, ec)) {
    if (entry.path().extension() == ".txt") samples.push_back(entry.path());
  }
  std::sort(samples.begin(), samples.end());
  return samples;
}

TEST(Samples, RunAsTheirHeadersAnnounce) {
  const std::vector<std::filesystem::path> samples = Samples();
  if (samples.empty()) GTEST_SKIP() << "no samples in " << KESTRIN_SAMPLES_DIR;

  for (const auto& sample : samples) {
    SCOPED_TRACE(sample.filename().string());
    std::istringstream text(kestrin_test::ReadAll(sample));
    std::vector<std::string> args{"--json"};
    int status = 0;
    std::string error;
    for (std::string line; std::getline(text, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const std::string prefix = "; expect ";
      if (line.rfind(prefix, 0) != 0) continue;
      const std::string what = line.substr(prefix.size());
      if (what == "stop") {
        status = 3;
      } else if (what.rfind("error ", 0) == 0) {
        status = 2;
        error = what.substr(6);
      } else {
        args.insert(args.end(), {"--expect", what});
      }
    }
    args.push_back(sample.string());
    const kestrin_test::TRunResult run = kestrin_test::RunProgram(args);
    EXPECT_EQ(run.Status, status) << run.Out << run.Err;
    const nlohmann::json doc = nlohmann::json::parse(run.Out, nullptr, false);
    ASSERT_FALSE(doc.is_discarded()) << run.Out;
    const nlohmann::json& file = doc["files"][0];
    if (!error.empty()) {
      EXPECT_EQ(file.value("error", ""), error);
    }
    for (const nlohmann::json& e : file["expectations"]) {
      EXPECT_EQ(e["result"], "passed") << e.dump();
    }
  }
}

// The same, graded in one call with the samples' own expectations: every
// "; expect WHAT = WORD" line is checked and holds, and every sample ends as
// its header says (12 with its error, 13 at the step limit, the rest at a
// HALT).
TEST(Samples, AreGradedWithTheirOwnExpectations) {
  const std::vector<std::filesystem::path> samples = Samples();
  if (samples.empty()) GTEST_SKIP() << "no samples in " << KESTRIN_SAMPLES_DIR;
  std::vector<std::string> args{"--json", "--expect-from-file"};
  for (const auto& sample : samples) args.push_back(sample.string());
  const kestrin_test::TRunResult run = kestrin_test::RunProgram(args);
  EXPECT_EQ(run.Status, 3) << run.Err;
  const nlohmann::json doc = nlohmann::json::parse(run.Out, nullptr, false);
  ASSERT_FALSE(doc.is_discarded()) << run.Out;
  ASSERT_EQ(doc["files"].size(), samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i) {
    SCOPED_TRACE(samples[i].filename().string());
    const std::string text = kestrin_test::ReadAll(samples[i]);
    std::size_t lines = 0;
    for (std::size_t at = text.find("; expect "); at != std::string::npos;
         at = text.find("; expect ", at + 1)) {
      lines += text.substr(at, text.find('\n', at) - at).find('=') != std::string::npos;
    }
    const nlohmann::json& file = doc["files"][i];
    EXPECT_EQ(file["expectations"].size(), lines);
    for (const nlohmann::json& e : file["expectations"]) {
      EXPECT_EQ(e["result"], "passed") << e.dump();
    }
    const bool stops = text.find("; expect stop") != std::string::npos;
    const bool fails = text.find("; expect error ") != std::string::npos;
    EXPECT_EQ(file["outcome"], stops ? "step_limit" : fails ? "runtime_error" : "finished");
  }
}

}  // namespace
