// Program text files: how their bytes become the editor's lines and what
// Save writes of them, shared by the window, the page and kestrin-run so
// that all read a file alike and every saved text opens as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestrin {

// The length of the UTF-8 character that bytes begins with, 1 to 4, or 0
// when it begins with none: a stray continuation byte, a truncated sequence,
// an overlong form, a surrogate (U+D800..U+DFFF) or beyond U+10FFFF.
std::size_t Utf8CharLength(std::string_view bytes);

// The text as UTF-8: the bytes themselves when they are valid UTF-8,
// otherwise the bytes read as Latin-1, so that no byte is lost.
std::string DecodeProgramText(std::string_view bytes);

// Splits a text into lines at LF, CR LF or CR. A final line break ends the
// last line rather than starting an empty one, so a text saved with a line
// break after every line reads back as exactly those lines; an empty text
// has no lines.
std::vector<std::string> SplitLines(std::string_view text);

// DecodeProgramText then SplitLines.
std::vector<std::string> ReadProgramLines(std::string_view fileBytes);

// What Save writes: every line followed by CR LF, the last one included, as
// the editor holds it (UTF-8); no lines give an empty file. A text that
// begins with U+FEFF gets a byte order mark before it, since reading drops
// the one at the file's start: so what Save writes reads back as the lines.
std::string ProgramFileText(std::span<const std::string> lines);

// The name Save writes to: ".txt" appended unless the name holds ".txt"
// anywhere (case-sensitive, folder names included), so "prog" becomes
// "prog.txt" and "notes.txt.bak" stays as it is.
std::string WithTxtExtension(std::string_view name);

// What a program text may be, as the editor holds it, counted in characters
// of the text (a line break is one), so that a text reads back within them
// whatever line breaks and encoding its file has. A full memory holds 2048
// instructions, or fewer instructions and data words, so a program with a
// comment above each of its lines stays far below these; the limits keep a
// wrong pick (a disk image, a log, one endless line) from freezing the
// editor or taking all memory.
inline constexpr std::size_t MaxProgramCharacters = 1024 * 1024;
inline constexpr std::size_t MaxProgramLines = 20000;
inline constexpr std::size_t MaxProgramLineLength = 4000;  // characters
// The most bytes Save writes of a text within those: a byte order mark, then
// at most four bytes a character (CR LF for a line break). Open reads no
// file larger.
inline constexpr std::size_t MaxProgramFileBytes = 3 + 4 * MaxProgramCharacters;

// Why the lines (UTF-8) are no program text, in words that follow
// "Cannot open <file>: " or "Cannot save <file>: "; empty when they are one:
// within the limits above, and no line holds a character that the window's
// editor takes for the end of a line (the paragraph separator U+2029), so
// that every front-end holds the lines as they are.
std::string ProgramTextError(std::span<const std::string> lines);

// A program file read: its lines, or why it cannot be read (Error, in words
// that follow "Cannot open <file>: "; empty on success).
struct TProgramFile {
  std::vector<std::string> Lines;
  std::string Error;
};

// Why a file of size bytes is no program text, told before it is read
// (more: it holds more than size bytes, as a stream stopped there
// tells); empty when it may be one.
std::string FileSizeError(std::uint64_t size, bool more = false);

// The lines of a file's bytes, when they are a program text
// (ProgramTextError).
TProgramFile ReadProgramBytes(std::string_view fileBytes);

// Reads the file at path: a regular file only (a folder cannot be read as
// text; a device or a pipe may never end), within the limits above; the
// reason for a failure is the system's.
TProgramFile ReadProgramFile(const std::string& path);

}  // namespace kestrin
