// The built program, run with its standard streams redirected as a shell
// would redirect them.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/child_process.h"

namespace {

namespace fs = std::filesystem;

enum class Input {
  Text,       // a file holding the given text
  Directory,  // opens, but every read fails
  Silent,     // a pipe kept open that never delivers a character
};

enum class Output {
  Capture,     // a file, read back afterwards
  Full,        // /dev/full: every write fails
  Closed,      // no descriptor 1 at all
  BrokenPipe,  // a pipe whose reading end is already closed
};

struct Outcome {
  bool exited = false;  // false: killed by a signal or did not end
  int status = -1;
  std::string out;
  std::string err;
};

std::string ReadAll(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

class Scratch {
 public:
  Scratch() {
    std::string pattern = (fs::temp_directory_path() / "codes-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    dir_ = pattern;
  }
  ~Scratch() { fs::remove_all(dir_); }
  const fs::path& Dir() const { return dir_; }

 private:
  fs::path dir_;
};

Outcome RunCodes(const std::string& text, Input input = Input::Text,
                 Output output = Output::Capture) {
  using kestrin::test::TStream;
  Scratch scratch;
  const std::string in_path = (scratch.Dir() / "in").string();
  const std::string out_path = (scratch.Dir() / "out").string();
  const std::string err_path = (scratch.Dir() / "err").string();
  std::ofstream(in_path, std::ios::binary) << text;

  kestrin::test::TChild child;
  child.Argv = {CODES_PROGRAM};
  // A program that waits for input it can never use would hang; it is
  // given ample time, then stopped.
  child.Deadline = std::chrono::seconds(20);
  int silent[2] = {-1, -1};
  int broken[2] = {-1, -1};
  switch (input) {
    case Input::Text:
      child.Streams[0] = TStream::Read(in_path);
      break;
    case Input::Directory:
      child.Streams[0] = TStream::Read(scratch.Dir().string());
      break;
    case Input::Silent:
      if (::pipe2(silent, O_CLOEXEC) != 0) std::abort();
      child.Streams[0] = TStream::Of(silent[0]);
      break;
  }
  child.Streams[2] = TStream::Write(err_path);
  switch (output) {
    case Output::Capture:
      child.Streams[1] = TStream::Write(out_path);
      break;
    case Output::Full:
      child.Streams[1] = TStream{TStream::TKind::Opened, "/dev/full", O_WRONLY, -1};
      break;
    case Output::Closed:
      child.Streams[1] = TStream::None();
      break;
    case Output::BrokenPipe:
      if (::pipe2(broken, O_CLOEXEC) != 0) std::abort();
      ::close(broken[0]);
      child.Streams[1] = TStream::Of(broken[1]);
      break;
  }
  const kestrin::test::TChildEnd end = kestrin::test::RunChild(child);
  for (const int fd : {silent[0], silent[1], broken[1]})
    if (fd >= 0) ::close(fd);

  Outcome outcome;
  if (!end.Started) ADD_FAILURE() << end.Failure;
  if (end.TimedOut) ADD_FAILURE() << "codes did not end";
  outcome.exited = end.Exited;
  outcome.status = end.Status;
  if (output == Output::Capture) outcome.out = ReadAll(out_path);
  outcome.err = ReadAll(err_path);
  return outcome;
}

std::string Transcript(const std::string& code1, const std::string& code2,
                       const std::string& result) {
  return "Input the 8-bit data #1 -> The code #1 is " + code1 +
         "\r\nInput the 8-bit data #2 -> The code #2 is " + code2 + "\r\n" +
         result + "\r\n";
}

std::string ErrorIn(int code_bit, int data_bit) {
  return "The error is in the bit #" + std::to_string(code_bit) +
         " of the code #2 (in the bit #" + std::to_string(data_bit) + " of the data #2)";
}

const std::string NoError = "No error has been found";

TEST(CodesProgram, WholeDialogueByteForByte) {
  const Outcome run = RunCodes("00000000\n10000000\n");
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            "Input the 8-bit data #1 -> The code #1 is 000000000000\r\n"
            "Input the 8-bit data #2 -> The code #2 is 100010001000\r\n"
            "The error is in the bit #12 of the code #2 (in the bit #8 of the data #2)\r\n");
  EXPECT_EQ(run.err, "");
}

struct DialogueCase {
  const char* name;
  std::string input;
  std::string code1;
  std::string code2;
  std::string result;
};

void PrintTo(const DialogueCase& c, std::ostream* os) { *os << c.name; }

class CodesDialogue : public testing::TestWithParam<DialogueCase> {};

TEST_P(CodesDialogue, PrintsCodesAndResult) {
  const DialogueCase& c = GetParam();
  const Outcome run = RunCodes(c.input);
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, Transcript(c.code1, c.code2, c.result));
  EXPECT_EQ(run.err, "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CodesDialogue,
    testing::Values(
        DialogueCase{"AllZeros", "00000000\n00000000\n", "000000000000", "000000000000", NoError},
        DialogueCase{"AllOnes", "11111111\n11111111\n", "111101110111", "111101110111", NoError},
        DialogueCase{"LowestDataBit", "00000000\n00000001\n", "000000000000", "000000000111",
                     ErrorIn(3, 1)},
        DialogueCase{"SyndromeIsParityPosition", "00000000\n00001011\n", "000000000000",
                     "000001010101", ErrorIn(1, 9)},
        DialogueCase{"SyndromeAboveTwelve", "00000000\n10000001\n", "000000000000",
                     "100010001111", ErrorIn(15, 9)},
        DialogueCase{"OtherCharactersAreZeros", "1x1x1x1x\n00000000\n", "101001011000",
                     "000000000000", ErrorIn(4, 9)},
        DialogueCase{"CrLfLines", "00000000\r\n10000000\r\n", "000000000000", "100010001000",
                     ErrorIn(12, 8)},
        DialogueCase{"NoFinalLineBreak", "00000000\n10000000", "000000000000", "100010001000",
                     ErrorIn(12, 8)},
        DialogueCase{"LongLineRestSkipped", "000000001111\n10000000\n", "000000000000",
                     "100010001000", ErrorIn(12, 8)},
        // "1", LF, then six characters of the next line; the skip eats the
        // rest of that line, so the third line is data #2.
        DialogueCase{"ShortLineReadsOn", "1\n10000000\n00000001\n", "101000001010",
                     "000000000111", ErrorIn(5, 2)},
        // The LF is the eighth character, so the skip swallows the whole
        // second line.
        DialogueCase{"LineFeedAsEighthCharacter", "1010101\n11111111\n00000001\n",
                     "101001011000", "000000000111", ErrorIn(7, 4)},
        // Here the CR is the eighth character and the skip ends at its LF.
        DialogueCase{"CarriageReturnAsEighthCharacter", "1010101\r\n00000001\r\n",
                     "101001011000", "000000000111", ErrorIn(7, 4)},
        DialogueCase{"EmptyInput", "", "000000000000", "000000000000", NoError},
        DialogueCase{"InputEndsAfterFirstWord", "10000000\n", "100010001000", "000000000000",
                     ErrorIn(12, 8)},
        DialogueCase{"InputEndsInsideFirstWord", "101", "101000001010", "000000000000",
                     ErrorIn(6, 3)}),
    [](const testing::TestParamInfo<DialogueCase>& info) { return info.param.name; });

struct FailureCase {
  const char* name;
  Input input;
  Output output;
  std::string message;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class CodesFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(CodesFailure, EndsWithStatusAndMessage) {
  const FailureCase& c = GetParam();
  const Outcome run = RunCodes("00000000\n00000001\n", c.input, c.output);
  EXPECT_TRUE(run.exited) << "killed by a signal or hung";
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "codes: " + c.message + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CodesFailure,
    testing::Values(
        FailureCase{"FullDevice", Input::Text, Output::Full,
                    std::string("cannot write standard output: ") + std::strerror(ENOSPC)},
        // Nobody can see the prompt, so the program must not wait for input.
        FailureCase{"FullDeviceBeforeAnyInput", Input::Silent, Output::Full,
                    std::string("cannot write standard output: ") + std::strerror(ENOSPC)},
        FailureCase{"ClosedOutput", Input::Text, Output::Closed,
                    std::string("cannot write standard output: ") + std::strerror(EBADF)},
        FailureCase{"ReaderGone", Input::Text, Output::BrokenPipe,
                    std::string("cannot write standard output: ") + std::strerror(EPIPE)},
        FailureCase{"ReadFails", Input::Directory, Output::Capture,
                    std::string("cannot read standard input: ") + std::strerror(EISDIR)}),
    [](const testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

// A failed read is not the end of input: no results are made up from it.
TEST(CodesProgram, FailedReadPrintsNoResults) {
  const Outcome run = RunCodes("", Input::Directory);
  EXPECT_EQ(run.out, "Input the 8-bit data #1 -> ");
}

}  // namespace
