/*
 * Compares the editor's text with a remembered intent through FollowAddresses and hands the result
 * out either as marks to show or as edits to make. Marks and Mend return nothing until SetIntent
 * has run, and both take their base from IntentOf, so a text whose mend was undone is measured
 * against the intent that held before that mend.
 */
#include "session/address_aids.h"

#include <algorithm>

#include "program_text/address_follow.h"

namespace kestrin {

void TAddressAids::SetIntent(std::span<const std::string> lines) {
  Intent.assign(lines.begin(), lines.end());
  Known = true;
  BeforeMend.clear();
  IntentBeforeMend.clear();
}

// BeforeMend must be non-empty to count: SetIntent clears it, and an empty text would otherwise
// match it and get the cleared IntentBeforeMend.
const std::vector<std::string>& TAddressAids::IntentOf(std::span<const std::string> lines) const {
  const bool undone = !BeforeMend.empty() && std::equal(lines.begin(), lines.end(),
                                                        BeforeMend.begin(), BeforeMend.end());
  return undone ? IntentBeforeMend : Intent;
}

std::vector<TAddressMark> TAddressAids::Marks(std::span<const std::string> lines) const {
  std::vector<TAddressMark> marks;
  if (!Known) return marks;
  const TAddressFollow follow = FollowAddresses(IntentOf(lines), lines);
  marks.reserve(follow.Stale.size() + follow.Unmendable.size());
  // The two lists, each in the text's order, merged.
  std::size_t u = 0;
  const auto before = [](const TUnmendable& a, const TStaleAddress& b) {
    return a.Line != b.Line ? a.Line < b.Line : a.Column < b.Column;
  };
  for (const TStaleAddress& s : follow.Stale) {
    for (; u < follow.Unmendable.size() && before(follow.Unmendable[u], s); ++u)
      marks.push_back({follow.Unmendable[u].Line, follow.Unmendable[u].Column,
                       follow.Unmendable[u].Length, follow.Unmendable[u].Reason, false});
    marks.push_back({s.Line, s.Column, s.Length, s.Text, true});
  }
  for (; u < follow.Unmendable.size(); ++u)
    marks.push_back({follow.Unmendable[u].Line, follow.Unmendable[u].Column,
                     follow.Unmendable[u].Length, follow.Unmendable[u].Reason, false});
  return marks;
}

std::vector<TAddressEdit> TAddressAids::Mend(std::span<const std::string> lines) {
  std::vector<TAddressEdit> edits;
  if (!Known) return edits;
  const TAddressFollow follow = FollowAddresses(IntentOf(lines), lines);
  if (!follow.CanMend()) return edits;
  for (auto it = follow.Stale.rbegin(); it != follow.Stale.rend(); ++it)
    edits.push_back({it->Line, it->Column, it->Length, it->Replacement});
  // Copied before SetIntent, which overwrites Intent and clears the mend pair; for the same reason
  // BeforeMend and IntentBeforeMend are filled only after it.
  std::vector<std::string> intentBefore = IntentOf(lines);
  SetIntent(MendAddresses(lines, follow));
  BeforeMend.assign(lines.begin(), lines.end());
  IntentBeforeMend = std::move(intentBefore);
  return edits;
}

}  // namespace kestrin
