// Runs the built kestrin-run as a shell would, with its standard output and
// error caught in files, and gives back both, the exit status and the most
// memory it held.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"

namespace kestrin::test {

struct TRunResult {
  int Status = -1;  // -1 when ended by a signal
  std::string Out, Err;
  long MaxResidentKb = 0;
};

// Where standard output goes: a file that is read back, a pipe whose reader
// has already gone, a pipe whose reader goes after the first byte (as
// "| head -c1"), or a device that is always full (/dev/full).
enum class TOutput { File, ClosedPipe, OneByteReader, Full };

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
                             TOutput output = TOutput::File,
                             std::chrono::milliseconds deadline = std::chrono::seconds(30)) {
  TScratchDir dir;
  const std::string out = (dir.Path / "stdout").string();
  const std::string err = (dir.Path / "stderr").string();

  kestrin::test::TChild child;
  child.Argv = {KESTRIN_RUN};
  child.Argv.insert(child.Argv.end(), args.begin(), args.end());
  child.Deadline = deadline;
  int pipeEnds[2] = {-1, -1};
  std::thread reader;
  if (output == TOutput::ClosedPipe || output == TOutput::OneByteReader) {
    // The read end is the test's alone, so that the child is no reader.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) ADD_FAILURE() << "pipe failed";
    if (output == TOutput::ClosedPipe) {
      close(pipeEnds[0]);
    } else {
      reader = std::thread([fd = pipeEnds[0]] {
        char byte = 0;
        if (read(fd, &byte, 1) != 1) ADD_FAILURE() << "nothing was written";
        close(fd);
      });
    }
    child.Streams[1] = kestrin::test::TStream::Of(pipeEnds[1]);
  } else {
    child.Streams[1] = kestrin::test::TStream::Write(output == TOutput::Full ? "/dev/full" : out);
  }
  child.Streams[2] = kestrin::test::TStream::Write(err);
  const kestrin::test::TChildEnd end = kestrin::test::RunChild(child);
  if (pipeEnds[1] >= 0) close(pipeEnds[1]);
  if (reader.joinable()) reader.join();

  TRunResult result;
  if (!end.Started) ADD_FAILURE() << end.Failure;
  if (end.TimedOut) ADD_FAILURE() << "kestrin-run did not end";
  result.Status = end.Exited ? end.Status : -1;
  result.MaxResidentKb = end.MaxResidentKb;
  result.Out = ReadAll(out);
  result.Err = ReadAll(err);
  return result;
}

}  // namespace kestrin::test
