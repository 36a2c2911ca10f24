// Program text files: how their bytes become the editor's lines, shared by
// the window's Open and by kestrin-run so that both read a file alike.
#pragma once

#include <cstddef>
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
// the editor holds it (UTF-8); no lines give an empty file.
std::string ProgramFileText(std::span<const std::string> lines);

// The name Save writes to: ".txt" appended unless the name holds ".txt"
// anywhere (case-sensitive, folder names included), so "prog" becomes
// "prog.txt" and "notes.txt.bak" stays as it is.
std::string WithTxtExtension(std::string_view name);

// What a program text may be. A full memory holds 2048 instructions, or
// fewer instructions and data words, so a program with a comment above each
// of its lines stays far below these; the limits keep a wrong pick (a disk
// image, a log, one endless line) from freezing the editor or taking all
// memory.
inline constexpr std::size_t MaxProgramFileBytes = 1024 * 1024;
inline constexpr std::size_t MaxProgramLines = 20000;
inline constexpr std::size_t MaxProgramLineLength = 1000;  // characters

// A program file read: its lines, or why it cannot be read (Error, in words
// that follow "Cannot open <file>: "; empty on success).
struct TProgramFile {
  std::vector<std::string> Lines;
  std::string Error;
};

// The lines of a file's bytes, within the limits above.
TProgramFile ReadProgramBytes(std::string_view fileBytes);

// Reads the file at path: a regular file only (a folder cannot be read as
// text; a device or a pipe may never end), within the limits above; the
// reason for a failure is the system's.
TProgramFile ReadProgramFile(const std::string& path);

}  // namespace kestrin
