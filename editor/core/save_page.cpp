/*
 * Decides whether a shown page is written by comparing the read-back text in stored form, and
 * builds the word index update that follows a write.
 */
#include "editor/core/save_page.h"

#include "search/core/words1.h"
#include "store/cp1252.h"

namespace quor {

namespace {
constexpr int kPageSourceDatabase = 2;
constexpr int kPageSourceNone = 3;
}  // namespace

SaveDecision DecideSave(const SavePageInput& input) {
  SaveDecision decision;
  if (input.page_source == kPageSourceNone) return decision;
  // Any other source only reports pending edits; nothing is written.
  if (input.page_source != kPageSourceDatabase) {
    if (input.edit_pending) decision.action = SaveAction::kNotSavingHtml;
    return decision;
  }
  bool text_changed = false;
  if (input.edit_pending) {
    std::string text = Utf8ToCp1252Text(input.body_utf8);
    text_changed = text != input.shown_text;
    // Text is set only when it differs, so a change to the title alone does not rewrite an
    // unchanged body.
    if (text_changed) decision.text = std::move(text);
  }
  if (!text_changed && !input.title_changed) return decision;
  decision.action = SaveAction::kWrite;
  // A write always re-encodes the title, even when only the text changed.
  decision.title = Utf8ToCp1252Title(input.title_utf8);
  return decision;
}

std::string SavedPageWordBlock(const SavePageInput& input, const SaveDecision& decision,
                               std::string_view stored_title, bool encrypted, int32_t record) {
  // Without new text, the shown text is also passed as the text now stored.
  const std::string_view text = decision.text ? std::string_view(*decision.text) : input.shown_text;
  return SaveCommandText(input.shown_title, input.shown_text, stored_title, text, encrypted,
                         record);
}

}  // namespace quor
