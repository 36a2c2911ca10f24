// Runs the built kestrin-run as a shell would, with its standard output and
// error caught in files, and gives back both, the exit status and the most
// memory it held.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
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
  int Status = -1;  // -1 when ended by a signal
  std::string Out, Err;
  long MaxResidentKb = 0;
};

// Where standard output goes: a file that is read back, or a pipe whose
// reader has already gone.
enum class TOutput { File, ClosedPipe };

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

inline TRunResult RunProgram(const std::vector<std::string>& args,
                             TOutput output = TOutput::File) {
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
  int pipeEnds[2] = {-1, -1};
  if (output == TOutput::ClosedPipe) {
    if (pipe(pipeEnds) != 0) ADD_FAILURE() << "pipe failed";
    close(pipeEnds[0]);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  }
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // Signals as a shell leaves them, whatever this test program does with
  // SIGPIPE.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, KESTRIN_RUN, &actions, &attributes, pointers.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (pipeEnds[1] >= 0) close(pipeEnds[1]);

  TRunResult result;
  if (spawned != 0) {
    ADD_FAILURE() << "cannot start " << KESTRIN_RUN;
    return result;
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  result.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.MaxResidentKb = usage.ru_maxrss;
  result.Out = ReadAll(out);
  result.Err = ReadAll(err);
  return result;
}

}  // namespace kestrin_test
