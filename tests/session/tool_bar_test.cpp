// The tool bar's keys: every function key has a second key without one, and
// no two commands share a key.
#include "session/tool_bar.h"

#include <gtest/gtest.h>

#include <set>
#include <string_view>
#include <vector>

namespace kestrin {
namespace {

std::vector<std::string_view> FirstKeys() {
  std::vector<std::string_view> keys{BreakpointKey};
  for (const TToolItem& item : ToolBar)
    if (!item.Key.empty()) keys.push_back(item.Key);
  return keys;
}

// "F10" and "Shift+F10" are function keys; "Ctrl+O" is none.
bool IsFunctionKey(std::string_view key) {
  const std::string_view name = key.substr(key.rfind('+') + 1);
  return name.size() > 1 && name[0] == 'F' && name[1] >= '0' && name[1] <= '9';
}

TEST(ToolBarKeys, EveryFunctionKeyHasASecondKeyWithoutOne) {
  for (const std::string_view key : FirstKeys()) {
    if (!IsFunctionKey(key)) continue;
    const std::string_view second = SecondKeyOf(key);
    EXPECT_FALSE(second.empty()) << key;
    EXPECT_FALSE(IsFunctionKey(second)) << second;
  }
  EXPECT_TRUE(SecondKeyOf("Ctrl+N").empty());
}

TEST(ToolBarKeys, NoTwoCommandsShareAKey) {
  std::set<std::string_view> seen;
  for (const std::string_view key : FirstKeys()) {
    EXPECT_TRUE(seen.insert(key).second) << key;
    if (const std::string_view second = SecondKeyOf(key); !second.empty()) {
      EXPECT_TRUE(seen.insert(second).second) << second;
    }
  }
  // Every second key belongs to a key in use.
  for (const TSecondKey& entry : SecondKeys) EXPECT_TRUE(seen.count(entry.Key)) << entry.Key;
}

}  // namespace
}  // namespace kestrin
