// The tool bar of every front-end, left to right, separators included: one
// row a command. Each item's name (the window's component name, the page's
// element id), its hint (the tool tip), its picture (session/pictures/<picture>.svg),
// its key, when it is available, and what each front-end calls to perform
// it: the window's slot and the page's command. An item without a hint is a
// separator; the one item that names no command, the colour settings, opens
// the menu of colour schemes. A command is added by its row here and its
// handler in each front-end.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace kestrin {

// When a command is available; TSession::Enabled decides from the machine.
enum class TWhen : std::uint8_t {
  Editing,    // editing mode: the history is empty
  Executing,  // execution mode: the history is in use
  CanStep,    // PC below 1024 and room in the history
  Always,
};

struct TToolItem {
  std::string_view Name;
  std::string_view Hint;
  std::string_view Picture;
  std::string_view Key;  // as "Ctrl+N", "Shift+F10"; empty for none
  TWhen When;
  std::string_view Window;  // the window's slot
  std::string_view Page;    // the page's command
};

inline constexpr std::array<TToolItem, 15> ToolBar{{
    {"NewButton", "New text of program", "new", "Ctrl+N", TWhen::Editing, "NewButtonClick", "new"},
    {"OpenButton", "Open text of program", "open", "Ctrl+O", TWhen::Editing, "OpenButtonClick", "open"},
    {"SaveButton", "Save text of program", "save", "Ctrl+S", TWhen::Editing, "SaveButtonClick", "save"},
    {"Sep1", "", "", "", TWhen::Always, "", ""},
    {"CheckButton", "Check text of program", "check", "F7", TWhen::Editing, "CheckButtonClick", "check"},
    {"LoadButton", "Load text of program to memory", "load", "F8", TWhen::Editing, "LoadButtonClick", "load"},
    {"Sep2", "", "", "", TWhen::Always, "", ""},
    {"RunButton", "Execute program till the end", "run", "F9", TWhen::CanStep, "RunButtonClick", "run"},
    {"StepButton", "Make next step", "step", "F10", TWhen::CanStep, "StepButtonClick", "step"},
    {"UndoButton", "Undo last step", "undo", "Shift+F10", TWhen::Executing, "UndoButtonClick", "undo"},
    {"ResetButton", "Reload program", "reload", "F12", TWhen::Executing, "ResetButtonClick", "reload"},
    {"Sep3", "", "", "", TWhen::Always, "", ""},
    {"InterfaceButton", "Color settings", "colours", "", TWhen::Always, "", ""},
    {"Sep4", "", "", "", TWhen::Always, "", ""},
    {"InfoButton", "Information", "info", "F1", TWhen::Always, "InfoButtonClick", "information"},
}};

constexpr bool IsSeparator(const TToolItem& item) { return item.Hint.empty(); }

// The position of the item named name in the tool bar; ToolBar.size() for none.
constexpr std::size_t ToolIndex(std::string_view name) {
  std::size_t i = 0;
  while (i < ToolBar.size() && ToolBar[i].Name != name) ++i;
  return i;
}

// The key of the breakpoint on the editor's line, which no tool bar item
// gives; it works wherever the focus is.
inline constexpr std::string_view BreakpointKey = "F5";

// The key of the mend that rewrites every stale address of the editor's
// text at once (TSession::AddressMend), in editing mode.
inline constexpr std::string_view MendAddressesKey = "Ctrl+Shift+A";
inline constexpr std::string_view MendAddressesWhat = "Rewrite every address whose line went elsewhere";

// A second key for every function key above, for keyboards that have no
// function keys ready (most laptops, Chromebooks, Macs): Ctrl with a letter,
// Enter or Backspace, none of them a key that browsers keep for themselves
// or that the editor uses. On a Mac, Cmd stands for Ctrl.
struct TSecondKey {
  std::string_view Key;
  std::string_view Second;
};
inline constexpr std::array<TSecondKey, 8> SecondKeys{{
    {"F1", "Ctrl+I"},
    {BreakpointKey, "Ctrl+B"},
    {"F7", "Ctrl+K"},
    {"F8", "Ctrl+L"},
    {"F9", "Ctrl+Enter"},
    {"F10", "Ctrl+Shift+Enter"},
    {"Shift+F10", "Ctrl+Shift+Backspace"},
    {"F12", "Ctrl+Shift+X"},
}};

// The second key of key, or empty when it has none.
constexpr std::string_view SecondKeyOf(std::string_view key) {
  for (const TSecondKey& entry : SecondKeys)
    if (entry.Key == key) return entry.Second;
  return {};
}


}  // namespace kestrin
