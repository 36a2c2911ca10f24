// The three colour schemes of the editor and the machine view, for every
// front-end: Classic (at every start), Simple and Hardcore. The window, the
// group boxes and the tool bar keep their colours in every scheme.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace kestrin {

struct TRgb {
  std::uint8_t Red = 0, Green = 0, Blue = 0;
  friend bool operator==(const TRgb&, const TRgb&) = default;
};

struct TColourScheme {
  std::string_view Name;  // as the Color settings menu names it
  TRgb EditorBackground, EditorText;
  TRgb CellBackground, HeadingBackground, CellText;  // the two grids; the gutter takes the headings'
  TRgb LabelText;  // the current cell's text
  // An aid's own colour: a faulty line's number and its underline in the
  // gutter, and its wavy underline in the editor; at least 3:1 against the
  // gutter (the headings' colour) and the editor's background.
  TRgb Fault;
};

inline constexpr std::array<TColourScheme, 3> ColourSchemes{{
    {"Classic", {0, 0, 128}, {255, 255, 0}, {0, 0, 128}, {0, 0, 170}, {255, 255, 0}, {0, 0, 128},
     {255, 64, 64}},
    {"Simple", {255, 255, 255}, {0, 0, 0}, {255, 255, 255}, {192, 192, 192}, {0, 0, 0}, {0, 0, 0},
     {176, 0, 0}},
    {"Hardcore", {0, 0, 0}, {0, 255, 0}, {0, 0, 0}, {0, 68, 0}, {0, 255, 0}, {0, 68, 0},
     {255, 96, 96}},
}};

// The lines between cells keep one colour in every scheme, visible on each
// background and heading colour.
inline constexpr TRgb GridLines{128, 128, 128};

// The bar of the next line in the editor: a third of the way from the
// background to the text, so that it stands out in every scheme and keeps
// the text on it readable (at least 4.5:1).
constexpr TRgb NextLinePaper(const TColourScheme& scheme) {
  const auto mix = [](int background, int text) {
    return static_cast<std::uint8_t>(background + (text - background) * 35 / 100);
  };
  const TRgb& b = scheme.EditorBackground;
  const TRgb& t = scheme.EditorText;
  return {mix(b.Red, t.Red), mix(b.Green, t.Green), mix(b.Blue, t.Blue)};
}

}  // namespace kestrin
