// The keys of the window, all of them in one list: the tool bar's
// (tool_bar.h), the window's own that no tool bar item gives (WindowKeys,
// below) and the history's (HistoryKeys, history_view.h). The window makes
// every shortcut from these tables, and its key list (Shift+F1) is the same
// tables read as text, so the list tells exactly the keys there are.
//
// A key of the window's own is added by its row in WindowKeys and the
// window's slot it names.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "session/tool_bar.h"

namespace kestrin {

// A key of the window that no tool bar item gives: the window's action
// (its component name), the key ("Ctrl+E"), what it does as the key list
// tells it, and the window's slot that does it.
struct TWindowKey {
  std::string_view Name;
  std::string_view Key;
  std::string_view What;
  std::string_view Window;
};

inline constexpr std::array<TWindowKey, 6> WindowKeys{{
    {"BreakpointAction", BreakpointKey, "Set or clear a breakpoint on the cursor's line",
     "BreakpointKeyPress"},
    {"ChecksAction", "Ctrl+E", "Show the text's checks and their verdicts on the last run",
     "ChecksKeyPress"},
    {"KeyListAction", "Shift+F1", "List every key of the window", "KeyListKeyPress"},
    {"MendAddressesAction", MendAddressesKey, MendAddressesWhat, "MendAddressesKeyPress"},
    // Tab is a character of the text in the editor and moves from cell to
    // cell in the grids: these leave either.
    {"NextPartAction", "Ctrl+Tab", "Move the focus to the next part of the window", "NextPartKeyPress"},
    {"PreviousPartAction", "Ctrl+Shift+Tab", "Move the focus to the previous part of the window",
     "PreviousPartKeyPress"},
}};

// One line of the key list: the key and what it does.
struct TKeyListEntry {
  std::string_view Key;
  std::string_view What;
  friend bool operator==(const TKeyListEntry&, const TKeyListEntry&) = default;
};

// Every key of the window: the tool bar's, left to right (what each does is
// its hint), the window's own, then the history's.
std::vector<TKeyListEntry> WindowKeyList();

// The key list's Information box: a heading, then a line a key, "F10: Make
// next step", lines joined by LineBreak.
std::string KeyListText();

}  // namespace kestrin
