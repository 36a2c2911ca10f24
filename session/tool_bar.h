// The tool bar of every front-end, left to right, separators included: each
// item's name (the window's component name, the page's element id), its hint
// (the tool tip), its picture, its key and the command it gives. An item
// without a hint is a separator; the colour settings open a menu and give no
// command of their own.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace kestrin {

// Every command a tool bar item gives. The first nine are available by the
// mode alone (TSession::Enabled); the last ones always.
enum class TCommand : std::uint8_t {
  New, Open, Save, Check, Load, Run, Step, Undo, Reload,
  Colours, Information,
  None,  // a separator
};

struct TToolItem {
  std::string_view Name;
  std::string_view Hint;
  std::string_view Picture;
  std::string_view Key;  // as "Ctrl+N", "Shift+F10"; empty for none
  TCommand Command;
};

inline constexpr std::array<TToolItem, 15> ToolBar{{
    {"NewButton", "New text of program", "new", "Ctrl+N", TCommand::New},
    {"OpenButton", "Open text of program", "open", "Ctrl+O", TCommand::Open},
    {"SaveButton", "Save text of program", "save", "Ctrl+S", TCommand::Save},
    {"Sep1", "", "", "", TCommand::None},
    {"CheckButton", "Check text of program", "check", "F7", TCommand::Check},
    {"LoadButton", "Load text of program to memory", "load", "F8", TCommand::Load},
    {"Sep2", "", "", "", TCommand::None},
    {"RunButton", "Execute program till the end", "run", "F9", TCommand::Run},
    {"StepButton", "Make next step", "step", "F10", TCommand::Step},
    {"UndoButton", "Undo last step", "undo", "Shift+F10", TCommand::Undo},
    {"ResetButton", "Reload program", "reload", "F12", TCommand::Reload},
    {"Sep3", "", "", "", TCommand::None},
    {"InterfaceButton", "Color settings", "colours", "", TCommand::Colours},
    {"Sep4", "", "", "", TCommand::None},
    {"InfoButton", "Information", "info", "F1", TCommand::Information},
}};

// The key of the breakpoint on the editor's line, which no tool bar item
// gives; it works wherever the focus is.
inline constexpr std::string_view BreakpointKey = "F5";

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

// Whether the mode decides if the command is available.
constexpr bool FollowsTheMode(TCommand command) { return command < TCommand::Colours; }

}  // namespace kestrin
