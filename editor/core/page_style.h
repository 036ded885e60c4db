// The notebook's page style and the two font commands of the editor, as rules without Qt: the
// style sheet rules every notebook page gets, the Quick Font lists, the HTML size of a font size
// in points, and which of Bold and Italic the Font command must toggle.
#ifndef QUOR_EDITOR_CORE_PAGE_STYLE_H_
#define QUOR_EDITOR_CORE_PAGE_STYLE_H_

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace quor {

struct StyleRule {
  std::string selector;
  std::string declaration;
  bool operator==(const StyleRule&) const = default;
};

// The five rules added to a shown notebook page, in order: the body's background colour, font
// family and font size, then the table cells' font family and size. The texts go in as the user
// typed them; the browser is the judge of them.
std::vector<StyleRule> PageStyleRules(std::string_view face, std::string_view size,
                                      std::string_view color);

inline constexpr char kStyleRefusedMessage[] = "Error in page options";

// Quick Font: the faces and the seven HTML sizes offered, in list order. The dialog opens on
// the first face and the third size.
inline constexpr std::array<std::string_view, 5> kQuickFontFaces = {
    "Times New Roman", "Arial", "Courier New", "Tahoma", "Verdana"};
inline constexpr std::array<std::string_view, 7> kQuickFontSizes = {
    "1 - Smaller", "2 - Small",    "3 - Normal", "4 - Big",
    "5 - Bigger",  "6 - Very Big", "7 - Biggest"};
inline constexpr int kQuickFontFirstFace = 0;
inline constexpr int kQuickFontNormalSize = 2;
// The value given to the document for the size at list position `index` (from 0): "1" to "7".
std::string QuickFontSizeValue(int index);

// The HTML font size (1 to 7) of a font size in points: the points are taken to the nearest
// whole number, halves to the even neighbour, then 1-10 give 1, 11-12 give 2, 13-15 give 3,
// 16-18 give 4, 19-25 give 5, 26-30 give 6, and anything else (above 30, 0 and below) gives 7.
int HtmlFontSize(double points);

// The document commands that make the selection's bold and italic what the font dialog chose:
// "Bold" and/or "Italic", each only when the choice differs from the document's state (both
// commands toggle).
std::vector<std::string> FontStyleToggles(bool bold_chosen, bool bold_now, bool italic_chosen,
                                          bool italic_now);

}  // namespace quor

#endif  // QUOR_EDITOR_CORE_PAGE_STYLE_H_
