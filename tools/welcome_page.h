// The first page of a new notebook: a short tour for a new user.
#pragma once

#include <string_view>

namespace quor {

// Title of the welcome page, Windows-1252 (plain ASCII).
extern const std::string_view kWelcomeTitle;

// Text of the welcome page: the inner HTML of a page body (no body tag, no line that is exactly
// the closing body tag), Windows-1252 (plain ASCII) with CR LF line ends.
extern const std::string_view kWelcomeText;

}  // namespace quor
