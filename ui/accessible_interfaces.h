// The window's own accessible interfaces, where Qt's would not do: the
// window itself as a window (Qt's takes a plain top-level widget for a part
// of one), and the program editor as assistive technology meets it (a
// screen reader, a braille display, dictation): its text, its cursor and
// its selection to read and to set, and its text to edit, but only when the
// editor takes edits from the keyboard too. In execution mode the editor is
// read-only, and nothing reaches its text through its interface either, so
// that the text stays the one loaded.
#pragma once

namespace kestrin {

// Gives the window and every program editor made from now on these
// interfaces; the window and the editor call it first thing, before
// anything asks for their interfaces.
void InstallAccessibleInterfaces();

}  // namespace kestrin
