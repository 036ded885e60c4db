/*
 * Builds the Find dialog's not-found message from the searched text.
 */
#include "editor/core/page_find.h"

namespace quor {

std::string NotFoundMessage(std::string_view text) { return "Not found: " + std::string(text); }

}  // namespace quor
