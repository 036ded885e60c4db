/*
 * Turns page options and font dialog choices into plain values: style rules, Quick Font size
 * values, HTML sizes and the toggle commands for bold and italic.
 */
#include "editor/core/page_style.h"

#include <cmath>

namespace quor {

std::vector<StyleRule> PageStyleRules(std::string_view face, std::string_view size,
                                      std::string_view color) {
  // Copied once so each declaration can be built by std::string concatenation.
  const std::string f(face), s(size), c(color);
  return {
      {"BODY", "background-color:" + c}, {"BODY", "font-family:" + f},
      {"BODY", "font-size:" + s + "px"}, {"TD", "font-family:" + f},
      {"TD", "font-size:" + s + "px"},
  };
}

std::string QuickFontSizeValue(int index) {
  // An index outside the seven sizes falls back to Normal, so -1 or 7 gives "3".
  if (index < 0 || index >= static_cast<int>(kQuickFontSizes.size())) index = kQuickFontNormalSize;
  return std::to_string(index + 1);
}

int HtmlFontSize(double points) {
  if (!std::isfinite(points)) return 7;
  // nearbyint rounds halves to the even neighbour in the default rounding mode.
  const double whole = std::nearbyint(points);
  // Example: 10.5 rounds to 10 and gives 1, while 0.5 rounds to 0 and gives 7.
  if (whole < 1 || whole > 30) return 7;
  const int p = static_cast<int>(whole);
  if (p <= 10) return 1;
  if (p <= 12) return 2;
  if (p <= 15) return 3;
  if (p <= 18) return 4;
  if (p <= 25) return 5;
  return 6;
}

std::vector<std::string> FontStyleToggles(bool bold_chosen, bool bold_now, bool italic_chosen,
                                          bool italic_now) {
  std::vector<std::string> commands;
  // Each command toggles, so it is sent only where the chosen state and the current state differ.
  if (bold_chosen != bold_now) commands.emplace_back("Bold");
  if (italic_chosen != italic_now) commands.emplace_back("Italic");
  return commands;
}

}  // namespace quor
