// Addresses that follow their lines: a fact about two texts, the intent (the
// text of the last Load, of the last Check that found it correct, or of the
// last mend) and the text as it now stands.
//
// The lines of the two texts are put side by side by a line diff (a longest
// common subsequence of the lines); a line the edits left unchanged keeps its
// fields, and each of its address fields that named a line of the intent is
// stale when that line now goes elsewhere:
//   - an operand, or the word of STOR M(X): the word of the line placing it;
//   - a jump, or STOR M(X,8:19) / STOR M(X,28:39): the half of the
//     instruction line placed there, the bit range changing with the half;
//   - a data word whose value the program uses as an address (its value
//     reaches the address of STOR M(X,8:19) / STOR M(X,28:39) through LOAD,
//     ADD and SUB, and the bound it is compared with): its low 12 bits;
//   - the words that "; expect" lines name.
// An address that no line of the intent places keeps its place. Where no
// mend keeps the program's meaning the answer is that it cannot mend, and
// why: a deleted target, a scratch word that a line now goes to, a planted
// return address whose target moved to the other half, machine code typed
// as data, a word whose two instructions no longer share a word.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kestrin {

// A stale address: where its field stands in the current text (a line from
// 1, the first character from 0 and the count of characters the mend
// replaces), what the mend writes there, and the tooltip:
// "M($00F) named line 24 ($0000000007), which now goes to $010".
struct TStaleAddress {
  std::size_t Line = 0;
  std::size_t Column = 0;
  std::size_t Length = 0;
  std::uint16_t OldAddress = 0;
  std::uint16_t NewAddress = 0;
  std::size_t TargetLine = 0;  // the named line, from 1, in the current text
  std::string Replacement;
  std::string Text;
};

// An address the mend cannot follow, where it stands (as above; Length
// covers the whole field or data word) and why.
struct TUnmendable {
  std::size_t Line = 0;
  std::size_t Column = 0;
  std::size_t Length = 0;
  std::string Reason;
};

struct TAddressFollow {
  std::vector<TStaleAddress> Stale;      // in the order of the text
  std::vector<TUnmendable> Unmendable;  // in the order of the text
  // The mend rewrites every stale address at once, and only when no address
  // is beyond mending: a part of a mend would leave a program that neither
  // the student nor the mend meant.
  bool CanMend() const { return !Stale.empty() && Unmendable.empty(); }
};

TAddressFollow FollowAddresses(std::span<const std::string> intent,
                               std::span<const std::string> current);

// The current text with every stale address rewritten; unchanged when the
// follow cannot mend.
std::vector<std::string> MendAddresses(std::span<const std::string> current,
                                       const TAddressFollow& follow);

}  // namespace kestrin
