// Program text files: how their bytes become the editor's lines, shared by
// the window's Open and by kestrin-run so that both read a file alike.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestrin {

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

}  // namespace kestrin
