// Starts a built program as a shell would and waits for it: each standard
// stream a file, a descriptor or closed, SIGPIPE at its default action (as a
// shell leaves it), and a deadline after which the program is killed, so
// that a hang fails the test or benchmark instead of stalling it. Shared by
// the tests of the console programs and the benchmarks.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace kestrin::test {

// What one standard stream of the program is.
struct TStream {
  enum class TKind { Inherited, Opened, Descriptor, Closed };
  TKind Kind = TKind::Inherited;
  std::string Path;  // Opened
  int Flags = 0;     // Opened
  int Fd = -1;       // Descriptor

  static TStream Read(std::string path) { return {TKind::Opened, std::move(path), O_RDONLY, -1}; }
  static TStream Write(std::string path) {
    return {TKind::Opened, std::move(path), O_WRONLY | O_CREAT | O_TRUNC, -1};
  }
  static TStream Of(int fd) { return {TKind::Descriptor, {}, 0, fd}; }
  static TStream None() { return {TKind::Closed, {}, 0, -1}; }
};

struct TChild {
  std::vector<std::string> Argv;  // the program first
  std::array<TStream, 3> Streams{TStream::Read("/dev/null"), TStream{}, TStream{}};
  std::chrono::milliseconds Deadline{std::chrono::seconds(30)};
};

struct TChildEnd {
  bool Started = false;
  bool TimedOut = false;  // killed at the deadline
  bool Exited = false;    // ended by itself, not by a signal
  int Status = -1;        // its exit status when Exited
  long MaxResidentKb = 0; // the most memory it held
  std::string Failure;    // why it could not be started
};

inline TChildEnd RunChild(const TChild& child) {
  TChildEnd end;
  std::vector<std::string> argv = child.Argv;
  std::vector<char*> pointers;
  for (std::string& a : argv) pointers.push_back(a.data());
  pointers.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int fd = 0; fd < 3; ++fd) {
    const TStream& stream = child.Streams[static_cast<std::size_t>(fd)];
    switch (stream.Kind) {
      case TStream::TKind::Inherited:
        break;
      case TStream::TKind::Opened:
        posix_spawn_file_actions_addopen(&actions, fd, stream.Path.c_str(), stream.Flags, 0600);
        break;
      case TStream::TKind::Descriptor:
        posix_spawn_file_actions_adddup2(&actions, stream.Fd, fd);
        break;
      case TStream::TKind::Closed:
        posix_spawn_file_actions_addclose(&actions, fd);
        break;
    }
  }
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, pointers[0], &actions, &attributes, pointers.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) {
    end.Failure = "cannot start " + child.Argv[0] + ": " + std::strerror(spawned);
    return end;
  }
  end.Started = true;

  int status = 0;
  rusage usage{};
  const auto deadline = std::chrono::steady_clock::now() + child.Deadline;
  while (::wait4(pid, &status, WNOHANG, &usage) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::wait4(pid, &status, 0, &usage);
      end.TimedOut = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  end.Exited = WIFEXITED(status);
  end.MaxResidentKb = usage.ru_maxrss;
  if (end.Exited) end.Status = WEXITSTATUS(status);
  return end;
}

}  // namespace kestrin::test
