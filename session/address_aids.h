// Addresses that follow their lines, as the editor shows them: the session
// keeps the intent (the text of the last Load, of the last Check that found
// no faulty line, or of the last mend) and gives each front-end the marks of
// the stale addresses, with their tooltips, and the mend as edits to make in
// the editor, so that the front-end makes them as one step of its undo. The
// rule itself is program_text/address_follow.h.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace kestrin {

// A mark on an address field of the editor's text: its line (from 1), its
// first character (from 0) and its length, the tooltip, and whether the
// mend rewrites it (false: the tooltip says why no mend can follow it).
struct TAddressMark {
  std::size_t Line = 0;
  std::size_t Column = 0;
  std::size_t Length = 0;
  std::string Text;
  bool Mendable = true;
};

// One edit of the mend: the characters Column to Column + Length of the
// line (from 1) become Text. The edits of a mend never overlap.
struct TAddressEdit {
  std::size_t Line = 0;
  std::size_t Column = 0;
  std::size_t Length = 0;
  std::string Text;
};

class TAddressAids {
 public:
  // The text the addresses are followed from; none before the first.
  void SetIntent(std::span<const std::string> lines);

  // The marks of the text as it now stands, in its order: the stale
  // addresses and those no mend can follow.
  std::vector<TAddressMark> Marks(std::span<const std::string> lines) const;
  // The edits that rewrite every stale address at once, the last first (so
  // that each leaves the columns of those still to make as they were);
  // none when no address is stale or one cannot be followed. The mended
  // text becomes the intent; while the text is the one the mend found (the
  // mend undone in the editor), the intent before it holds again.
  std::vector<TAddressEdit> Mend(std::span<const std::string> lines);

 private:
  const std::vector<std::string>& IntentOf(std::span<const std::string> lines) const;

  std::vector<std::string> Intent;
  bool Known = false;
  std::vector<std::string> BeforeMend, IntentBeforeMend;
};

}  // namespace kestrin
