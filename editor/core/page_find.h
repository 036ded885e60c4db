// Find on this page: where each search of the Find dialog starts, and its message.
//
// Find always searches from the top of the page. Find Next searches from the end of the last
// match found in this opening of the dialog, or from the top when there is none yet (also after
// a Find that found nothing, which starts the search range at the top again). A Find Next that
// finds nothing leaves its starting point where it was.
#ifndef QUOR_EDITOR_CORE_PAGE_FIND_H_
#define QUOR_EDITOR_CORE_PAGE_FIND_H_

#include <string>
#include <string_view>

namespace quor {

class PageFind {
 public:
  // Whether the search of Find (next false) or Find Next (next true) starts at the top.
  bool FromTop(bool next) const { return !next || !after_match_; }
  // Records the outcome of a search.
  void Searched(bool next, bool found) {
    if (found)
      after_match_ = true;
    else if (!next)
      after_match_ = false;
  }

 private:
  bool after_match_ = false;
};

// "Not found: " and the text searched for.
std::string NotFoundMessage(std::string_view text);

}  // namespace quor

#endif  // QUOR_EDITOR_CORE_PAGE_FIND_H_
