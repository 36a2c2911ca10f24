// The window's key list: every key of the tables once, each with what it
// does, and the Information box that shows them.
#include "session/window_keys.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

#include "session/history_view.h"
#include "session/session.h"

namespace kestrin {
namespace {

TEST(WindowKeyList, HoldsEveryKeyOfTheTablesOnceWithWhatItDoes) {
  std::multiset<std::string_view> listed;
  for (const TKeyListEntry& entry : WindowKeyList()) {
    EXPECT_FALSE(entry.What.empty()) << entry.Key;
    listed.insert(entry.Key);
  }
  std::size_t keys = 0;
  for (const TToolItem& item : ToolBar) {
    if (item.Key.empty()) continue;
    ++keys;
    EXPECT_EQ(listed.count(item.Key), 1U) << item.Key;
  }
  for (const TWindowKey& key : WindowKeys) EXPECT_EQ(listed.count(key.Key), 1U) << key.Key;
  for (const THistoryKey& key : HistoryKeys) EXPECT_EQ(listed.count(key.Key), 1U) << key.Key;
  EXPECT_EQ(listed.size(), keys + WindowKeys.size() + HistoryKeys.size());
  // The tool bar's keys say what their hints say; the breakpoint's key is the
  // one the page has too.
  const auto list = WindowKeyList();
  EXPECT_EQ(list.front(), (TKeyListEntry{"Ctrl+N", "New text of program"}));
  EXPECT_EQ(listed.count(BreakpointKey), 1U);
  EXPECT_EQ(listed.count("Shift+F1"), 1U);
}

TEST(WindowKeyList, TheBoxIsALineAKeyAndChangesNothing) {
  TSession session;
  const std::vector<std::string> lines{"LOAD M($002)", "HALT", "$0000000005"};
  session.Load(lines);
  session.Step(lines);
  const TReply reply = session.KeyList();
  EXPECT_FALSE(reply.Behind);
  EXPECT_FALSE(reply.After);
  ASSERT_EQ(reply.Messages.size(), 1U);
  EXPECT_EQ(reply.Messages[0].Kind, TMessageKind::Information);
  const std::string& text = reply.Messages[0].Text;
  EXPECT_TRUE(text.starts_with("Keys of the window:\n\rCtrl+N: New text of program\n\r")) << text;
  EXPECT_NE(text.find("\n\rF10: Make next step\n\r"), std::string::npos) << text;
  EXPECT_NE(text.find("\n\rShift+F1: List every key of the window"), std::string::npos) << text;
  std::size_t breaks = 0;
  for (std::size_t at = text.find(TextLineBreak); at != std::string::npos; at = text.find(TextLineBreak, at + 1))
    ++breaks;
  EXPECT_EQ(breaks, WindowKeyList().size());
  // What the last step changed is still there.
  EXPECT_FALSE(session.View().Changes.empty());
}

}  // namespace
}  // namespace kestrin
