#include "program_text/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace kestrin {
namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

// True when bytes is well-formed UTF-8 throughout.
bool IsValidUtf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    if (static_cast<std::uint8_t>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    // A length of 0 must end the loop here, since i would otherwise stop advancing.
    const std::size_t length = Utf8CharLength(bytes.substr(i));
    if (length == 0) return false;
    i += length;
  }
  return true;
}

}  // namespace

std::size_t Utf8CharLength(std::string_view bytes) {
  if (bytes.empty()) return 0;
  const auto b0 = static_cast<std::uint8_t>(bytes[0]);
  if (b0 < 0x80) return 1;
  std::size_t length = 0;
  // The allowed range of the second byte narrows for the lead bytes whose
  // sequences could otherwise be overlong, surrogates or beyond U+10FFFF.
  std::uint8_t low = 0x80, high = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3;
    if (b0 == 0xE0) low = 0xA0;
    // ED A0 80 would encode the surrogate U+D800; capping the second byte at 9F refuses it.
    if (b0 == 0xED) high = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4;
    if (b0 == 0xF0) low = 0x90;
    if (b0 == 0xF4) high = 0x8F;
  } else {
    return 0;  // a continuation byte, C0, C1 or F5..FF
  }
  // This has to come before bytes[1] and the later bytes are read, as the sequence may be cut off
  // by the end of the text.
  if (bytes.size() < length) return 0;
  const auto b1 = static_cast<std::uint8_t>(bytes[1]);
  if (b1 < low || b1 > high) return 0;
  for (std::size_t k = 2; k < length; ++k) {
    const auto b = static_cast<std::uint8_t>(bytes[k]);
    if (b < 0x80 || b > 0xBF) return 0;
  }
  return length;
}

std::string DecodeProgramText(std::string_view bytes) {
  if (IsValidUtf8(bytes)) {
    // Some editors begin a UTF-8 file with a byte order mark; it is no part
    // of the program's first line.
    if (bytes.starts_with(ByteOrderMark)) bytes.remove_prefix(ByteOrderMark.size());
    return std::string(bytes);
  }
  std::string text;
  text.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    const auto b = static_cast<std::uint8_t>(c);
    if (b < 0x80) {
      text.push_back(c);
    } else {
      // Latin-1 codes equal the code points U+0080 to U+00FF, which take two bytes in UTF-8. For
      // E9, the top two bits give C0 | 3 = C3 and the low six give 80 | 29 = A9. This is also why
      // twice the input size is always enough to reserve.
      text.push_back(static_cast<char>(0xC0 | (b >> 6)));
      text.push_back(static_cast<char>(0x80 | (b & 0x3F)));
    }
  }
  return text;
}

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '\n' && c != '\r') continue;
    lines.emplace_back(text.substr(start, i - start));
    // Steps over the LF of a CR LF pair, which would otherwise add an empty line after each real
    // one.
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

std::vector<std::string> ReadProgramLines(std::string_view fileBytes) {
  return SplitLines(DecodeProgramText(fileBytes));
}

std::string ProgramFileText(std::span<const std::string> lines) {
  std::string text;
  if (!lines.empty() && lines.front().starts_with(ByteOrderMark)) text = ByteOrderMark;
  for (const std::string& line : lines) (text += line) += "\r\n";
  return text;
}

std::string WithTxtExtension(std::string_view name) {
  std::string path(name);
  if (path.find(".txt") == std::string::npos) path += ".txt";
  return path;
}

namespace {

// Counts every byte that is not of the form 10xxxxxx, so each character counts once, by its lead
// byte: C3 A9 is one character. This relies on the text being valid UTF-8.
std::size_t CharacterCount(std::string_view utf8) {
  std::size_t n = 0;
  for (const char c : utf8) n += (static_cast<std::uint8_t>(c) & 0xC0) != 0x80;
  return n;
}

std::string SystemReason(int code) { return std::strerror(code); }

std::string TooLarge(std::uint64_t size, std::string_view unit, bool more = false) {
  return "It is too large for a program text (" + std::string(more ? "more than " : "") +
         std::to_string(size) + " " + std::string(unit) +
         ", at most " + std::to_string(MaxProgramCharacters) + " characters)";
}

// The characters that the window's editor takes for the end of a line,
// each with the words that name it.
struct TLineEnd {
  std::string_view Utf8;
  std::string_view Name;
};
constexpr TLineEnd EditorLineEnds[] = {
    {"\xE2\x80\xA9", "a paragraph separator (U+2029)"},
    {"\xEF\xB7\x90", "the character U+FDD0"},
    {"\xEF\xB7\x91", "the character U+FDD1"},
};

// Closes the descriptor on every way out.
struct TDescriptor {
  int Fd;
  ~TDescriptor() {
    if (Fd >= 0) ::close(Fd);
  }
};

}  // namespace

std::string ProgramTextError(std::span<const std::string> lines) {
  if (lines.size() > MaxProgramLines)
    return "It has too many lines for a program text (" + std::to_string(lines.size()) +
           " lines, at most " + std::to_string(MaxProgramLines) + ")";
  std::size_t characters = 0;
  // The added 1 stands for the line break, so even empty lines use up some of the limit.
  for (const std::string& line : lines) characters += CharacterCount(line) + 1;
  if (characters > MaxProgramCharacters) return TooLarge(characters, "characters");
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string number = "Line " + std::to_string(i + 1);
    const std::size_t length = CharacterCount(lines[i]);
    if (length > MaxProgramLineLength)
      return number + " is too long for a program text (" + std::to_string(length) +
             " characters, at most " + std::to_string(MaxProgramLineLength) + ")";
    for (const TLineEnd& end : EditorLineEnds)
      if (lines[i].find(end.Utf8) != std::string::npos)
        return number + " holds " + std::string(end.Name) +
               ", which the editor cannot keep inside a line";
  }
  return {};
}

std::string FileSizeError(std::uint64_t size, bool more) {
  if (!more && size <= MaxProgramFileBytes) return {};
  return TooLarge(size, "bytes", more);
}

TProgramFile ReadProgramBytes(std::string_view fileBytes) {
  TProgramFile file;
  // Checked on the raw size, before decoding and splitting make further copies of the text.
  if (fileBytes.size() > MaxProgramFileBytes) {
    file.Error = TooLarge(fileBytes.size(), "bytes");
    return file;
  }
  std::vector<std::string> lines = ReadProgramLines(fileBytes);
  file.Error = ProgramTextError(lines);
  if (file.Error.empty()) file.Lines = std::move(lines);
  return file;
}

TProgramFile ReadProgramFile(const std::string& path) {
  TProgramFile file;
  // Without O_NONBLOCK, opening a pipe would wait for a writer.
  const TDescriptor fd{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
  if (fd.Fd < 0) {
    file.Error = SystemReason(errno);
    return file;
  }
  struct stat info {};
  if (::fstat(fd.Fd, &info) != 0) {
    file.Error = SystemReason(errno);
    return file;
  }
  if (S_ISDIR(info.st_mode)) {
    file.Error = "It is a folder, not a file";
    return file;
  }
  if (!S_ISREG(info.st_mode)) {
    file.Error = "It is not a regular file";
    return file;
  }
  const auto size = static_cast<std::uint64_t>(info.st_size);
  if (size > MaxProgramFileBytes) {
    file.Error = TooLarge(size, "bytes");
    return file;
  }
  // Room for the size fstat gave and one byte more, which tells a file that
  // has grown since; a file that has grown gets more room in chunks, up to
  // one byte beyond what is allowed, so that it is refused as one that was
  // that large from the start. No byte is zeroed that no file will fill.
  constexpr std::size_t Limit = MaxProgramFileBytes + 1;
  constexpr std::size_t Chunk = 64 * 1024;
  std::string bytes(static_cast<std::size_t>(size) + 1, '\0');
  std::size_t filled = 0;
  for (;;) {
    if (filled == bytes.size()) {
      if (bytes.size() == Limit) break;
      bytes.resize(std::min(Limit, bytes.size() + std::max(Chunk, bytes.size())));
    }
    const ssize_t n = ::read(fd.Fd, bytes.data() + filled, bytes.size() - filled);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      file.Error = SystemReason(errno);
      return file;
    }
    if (n == 0) break;
    filled += static_cast<std::size_t>(n);
  }
  bytes.resize(filled);
  return ReadProgramBytes(bytes);
}

}  // namespace kestrin
