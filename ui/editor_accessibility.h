// The program editor as assistive technology meets it (a screen reader, a
// braille display, dictation): its text, its cursor and its selection to
// read and to set, and its text to edit, but only when the editor takes
// edits from the keyboard too. In execution mode the editor is read-only,
// and nothing reaches its text through this interface either, so that the
// text stays the one loaded.
#pragma once

namespace kestrin {

// Gives every program editor made from now on this interface; the first
// editor calls it, before anything asks for its interface.
void InstallEditorAccessibility();

}  // namespace kestrin
