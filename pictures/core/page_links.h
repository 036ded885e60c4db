// The addresses in a page's HTML: finding every link and picture address in the tags and
// replacing some of them, leaving every other byte of the page as it was.
#ifndef QUOR_PICTURES_CORE_PAGE_LINKS_H_
#define QUOR_PICTURES_CORE_PAGE_LINKS_H_

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quor {

// One address attribute of a tag: the tag's name and the attribute's name in lower case, and
// its value with the character references "&amp;", "&quot;", "&#39;", "&lt;" and "&gt;" read.
struct PageAddress {
  std::string tag;
  std::string attribute;
  std::string value;
};

// Called for each address; a value given back replaces the attribute's value (written in
// double quotes, with "&" and '"' as references), nothing leaves the attribute as it stands.
using AddressRewrite = std::function<std::optional<std::string>(const PageAddress&)>;

// Runs `rewrite` over the "href" and "src" attributes of every tag of `html` (any
// ASCII-compatible encoding), in page order. Comments and the content of STYLE, SCRIPT, TITLE
// and TEXTAREA are not tags and are left alone; so is an unfinished tag at the end.
std::string RewriteAddresses(std::string_view html, const AddressRewrite& rewrite);

}  // namespace quor

#endif  // QUOR_PICTURES_CORE_PAGE_LINKS_H_
