// Runs the built kestrin-run as a shell would, with its standard output and
// error caught in files, and gives back both and the exit status.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace kestrin_test {

struct TRunResult {
  int Status = -1;
  std::string Out, Err;
};

inline std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A fresh directory for one test's files, removed with it.
class TScratchDir {
 public:
  TScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kestrin-run-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    Path = pattern;
  }
  ~TScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(Path, ec);
  }
  TScratchDir(const TScratchDir&) = delete;
  TScratchDir& operator=(const TScratchDir&) = delete;

  std::string Write(const std::string& name, const std::string& text) const {
    const auto file = Path / name;
    std::ofstream(file, std::ios::binary) << text;
    return file.string();
  }

  std::filesystem::path Path;
};

inline TRunResult RunProgram(const std::vector<std::string>& args) {
  TScratchDir dir;
  const std::string out = (dir.Path / "stdout").string();
  const std::string err = (dir.Path / "stderr").string();

  std::vector<std::string> argv{KESTRIN_RUN};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> pointers;
  for (std::string& a : argv) pointers.push_back(a.data());
  pointers.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, KESTRIN_RUN, &actions, nullptr, pointers.data(), environ);
  posix_spawn_file_actions_destroy(&actions);

  TRunResult result;
  if (spawned != 0) {
    ADD_FAILURE() << "cannot start " << KESTRIN_RUN;
    return result;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  result.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.Out = ReadAll(out);
  result.Err = ReadAll(err);
  return result;
}

}  // namespace kestrin_test
