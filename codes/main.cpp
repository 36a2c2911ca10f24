// codes: the Hamming (12,8) code on the console. No arguments; standard input
// and standard output only.
//
// The console streams are file descriptors 0 and 1 read and written directly,
// so that a failed read is told apart from the end of input (std::cin's stdio
// buffer reports both as EOF) and the reason of a failure is known. A failed
// read or write ends the program with status 1 and one line on standard
// error. SIGPIPE is ignored: a reader that has gone away is a failed write
// like any other, reported rather than a silent death by signal.
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <istream>
#include <ostream>
#include <streambuf>
#include <string>
#include <system_error>

#include "codes/hamming.h"

namespace {

// Reads a file descriptor. A read error is thrown, which the istream turns
// into badbit; the end of input is EOF as usual.
class InputBuffer : public std::streambuf {
 public:
  explicit InputBuffer(int fd) : Fd(fd) {}

  int Error() const { return LastError; }

 protected:
  int_type underflow() override {
    ssize_t n;
    do {
      n = ::read(Fd, Buffer.data(), Buffer.size());
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
      LastError = errno;
      throw std::system_error(LastError, std::generic_category());
    }
    if (n == 0) return traits_type::eof();
    setg(Buffer.data(), Buffer.data(), Buffer.data() + n);
    return traits_type::to_int_type(Buffer[0]);
  }

 private:
  int Fd;
  int LastError = 0;
  std::array<char, 4096> Buffer{};
};

// Writes a file descriptor. A failed write makes overflow and sync fail,
// which the ostream turns into badbit.
class OutputBuffer : public std::streambuf {
 public:
  explicit OutputBuffer(int fd) : Fd(fd) {
    setp(Buffer.data(), Buffer.data() + Buffer.size());
  }

  int Error() const { return LastError; }

 protected:
  int_type overflow(int_type c) override {
    if (WriteOut() != 0) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }

  int sync() override { return WriteOut(); }

 private:
  int WriteOut() {
    const char* p = pbase();
    while (p < pptr()) {
      const ssize_t n = ::write(Fd, p, static_cast<size_t>(pptr() - p));
      if (n < 0) {
        if (errno == EINTR) continue;
        LastError = errno;
        return -1;
      }
      p += n;
    }
    setp(Buffer.data(), Buffer.data() + Buffer.size());
    return 0;
  }

  int Fd;
  int LastError = 0;
  std::array<char, 4096> Buffer{};
};

void Report(const char* what, int error) {
  const std::string line = std::string("codes: cannot ") + what + ": " +
                           std::strerror(error) + "\n";
  // Nothing more can be done if standard error has failed too.
  [[maybe_unused]] const ssize_t ignored =
      ::write(STDERR_FILENO, line.data(), line.size());
}

}  // namespace

int main() {
  std::signal(SIGPIPE, SIG_IGN);

  InputBuffer input_buffer(STDIN_FILENO);
  OutputBuffer output_buffer(STDOUT_FILENO);
  std::istream in(&input_buffer);
  std::ostream out(&output_buffer);

  switch (codes::RunDialogue(in, out)) {
    case codes::DialogueEnd::Done:
      return 0;
    case codes::DialogueEnd::ReadFailed:
      Report("read standard input", input_buffer.Error());
      return 1;
    case codes::DialogueEnd::WriteFailed:
      Report("write standard output", output_buffer.Error());
      return 1;
  }
  return 1;
}
