// Whether a shown page is written back to the notebook, what is written, and the word index
// update that follows a write.
//
// Texts in SavePageInput come in two encodings: what the browser and the title box give back is
// UTF-8; what the page store holds (ShownText, ShownTitle) is Windows-1252 with a numeric
// character reference for every other character. The comparison is made in the stored form, so
// a page holding characters outside Windows-1252 (Greek, say) compares equal to what the browser
// gives back for it and is not written again at every Done. A title is stored in the title form
// of store/cp1252.h, which keeps every character too.
#ifndef QUOR_EDITOR_CORE_SAVE_PAGE_H_
#define QUOR_EDITOR_CORE_SAVE_PAGE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quor {

inline constexpr char kNotSavingHtmlPage[] = "Not saving HTML page";

struct SavePageInput {
  int page_source = 0;           // what the browser shows (2: a notebook page)
  bool edit_pending = false;     // the body may hold edits and must be read back
  bool title_changed = false;    // the title box was typed into
  std::string_view body_utf8;    // the body's HTML read back (only looked at with edit_pending)
  std::string_view title_utf8;   // the title box's text
  std::string_view shown_text;   // the page text as it was put into the browser (stored form)
  std::string_view shown_title;  // the title as it was shown (stored form)
};

enum class SaveAction {
  kNothing,        // nothing to write
  kNotSavingHtml,  // edits are pending on a page that is not a notebook page: report, write none
  kWrite,          // write title and (when given) text with the page store's Update
};

struct SaveDecision {
  SaveAction action = SaveAction::kNothing;
  std::string title;                // stored form; set for kWrite
  std::optional<std::string> text;  // stored form; only when the body was read back: a title
                                    // change alone leaves the stored text as it is
};

SaveDecision DecideSave(const SavePageInput& input);

// The word index update after a write: the words of the page as it was shown go out, the words
// of the page as now stored come in (text words only when the page is not encrypted). `stored_
// title` is the title the store holds after the write; the text is the one written, or the
// shown text when only the title changed.
std::string SavedPageWordBlock(const SavePageInput& input, const SaveDecision& decision,
                               std::string_view stored_title, bool encrypted, int32_t record);

}  // namespace quor

#endif  // QUOR_EDITOR_CORE_SAVE_PAGE_H_
