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
  for (const TStaleAddress& s : follow.Stale)
    marks.push_back({s.Line, s.Column, s.Length, s.Text, true});
  for (const TUnmendable& u : follow.Unmendable)
    marks.push_back({u.Line, u.Column, u.Length, u.Reason, false});
  std::stable_sort(marks.begin(), marks.end(), [](const TAddressMark& a, const TAddressMark& b) {
    return a.Line != b.Line ? a.Line < b.Line : a.Column < b.Column;
  });
  return marks;
}

std::vector<TAddressEdit> TAddressAids::Mend(std::span<const std::string> lines) {
  std::vector<TAddressEdit> edits;
  if (!Known) return edits;
  const TAddressFollow follow = FollowAddresses(IntentOf(lines), lines);
  if (!follow.CanMend()) return edits;
  for (auto it = follow.Stale.rbegin(); it != follow.Stale.rend(); ++it)
    edits.push_back({it->Line, it->Column, it->Length, it->Replacement});
  std::vector<std::string> intentBefore = IntentOf(lines);
  SetIntent(MendAddresses(lines, follow));
  BeforeMend.assign(lines.begin(), lines.end());
  IntentBeforeMend = std::move(intentBefore);
  return edits;
}

}  // namespace kestrin
