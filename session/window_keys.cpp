/*
 * Gathers the rows of three key tables into one list and renders it as text, so a new row shows in
 * both.
 */
#include "session/window_keys.h"

#include "session/history_view.h"
#include "session/view.h"

namespace kestrin {

std::vector<TKeyListEntry> WindowKeyList() {
  std::vector<TKeyListEntry> list;
  for (const TToolItem& item : ToolBar)
    if (!IsSeparator(item) && !item.Key.empty()) list.push_back({item.Key, item.Hint});
  for (const TWindowKey& key : WindowKeys) list.push_back({key.Key, key.What});
  for (const THistoryKey& key : HistoryKeys) list.push_back({key.Key, key.What});
  return list;
}

std::string KeyListText() {
  std::string text = "Keys of the window:";
  for (const TKeyListEntry& entry : WindowKeyList()) {
    // The break goes before each entry, so the text ends without one.
    text += TextLineBreak;
    ((text += entry.Key) += ": ") += entry.What;
  }
  return text;
}

}  // namespace kestrin
