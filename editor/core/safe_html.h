// Keeps a page inert: what the editor stores holds no scripts, embedded frames or objects, no
// event handler attributes and no "javascript:" links, so that a page stays harmless wherever
// it is shown or exported, also by a reader that runs scripts. Pasted and dropped HTML is
// cleaned in the view already; this is the last guard before a page is stored.
#ifndef QUOR_EDITOR_CORE_SAFE_HTML_H_
#define QUOR_EDITOR_CORE_SAFE_HTML_H_

#include <string>
#include <string_view>

namespace quor {

// Removes from `html` (a page body as the view gives it, in any ASCII-compatible encoding):
// SCRIPT, IFRAME, OBJECT and EMBED elements with their content; every attribute whose name
// starts with "on"; every link or source attribute whose address is a "javascript:" or
// "vbscript:" one (also written with character references, blanks or control characters).
// Everything else is kept byte for byte: a page without such things comes back unchanged.
std::string SafeHtml(std::string_view html);

}  // namespace quor

#endif  // QUOR_EDITOR_CORE_SAFE_HTML_H_
