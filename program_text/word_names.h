// Names from comments: a comment line right above a data line that holds
// one word beginning with a letter ("; count") names that data word, for
// the readings of the instructions that name it. A comment cannot share a
// line with a word; "; expect", "; case" and "; given" lines name nothing.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace kestrin {

// The name of each word of memory (by address; empty for none).
std::vector<std::string> WordNames(std::span<const std::string> lines);

}  // namespace kestrin
