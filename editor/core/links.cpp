#include "editor/core/links.h"

#include <cctype>

#include "pictures/core/page_links.h"
#include "pictures/core/picture_store.h"

namespace quor {
namespace {

bool IsAsciiAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// An address with a scheme: letters, then letters, digits, "+", "-" or ".", then ":". One
// letter before the colon is a drive letter, not a scheme.
bool HasScheme(std::string_view address) {
  const size_t colon = address.find(':');
  if (colon == std::string_view::npos || colon < 2 || !IsAsciiAlpha(address[0])) return false;
  for (size_t i = 1; i < colon; ++i) {
    const char c = address[i];
    if (!IsAsciiAlpha(c) && !std::isdigit(static_cast<unsigned char>(c)) && c != '+' && c != '-' &&
        c != '.') {
      return false;
    }
  }
  return true;
}

}  // namespace

std::string TargetStatus(std::string_view target, std::string_view this_page) {
  return !target.empty() && target == this_page ? kTargetPageStatus : "";
}

UrlAnswer ClassifyUrlAnswer(std::string_view dialog_text) {
  if (dialog_text == kUrlCancelled) return UrlAnswer::kCancelled;
  if (dialog_text.empty()) return UrlAnswer::kEmpty;
  return UrlAnswer::kLocation;
}

std::string TrimUrl(std::string_view typed) { return std::string(TrimBlanks(typed)); }

std::string WebLinkAddress(std::string_view location) {
  if (location.find("//") != std::string_view::npos) return std::string(location);
  return std::string(kUrlPreset) + std::string(location);
}

bool IsScriptAddress(std::string_view address) {
  // Browsers drop blanks and control characters anywhere in the scheme before they read it.
  std::string scheme;
  for (char c : address) {
    if (c == ':') break;
    if (static_cast<unsigned char>(c) <= ' ') continue;
    scheme += Lower(c);
  }
  if (address.find(':') == std::string_view::npos) return false;
  return scheme == "javascript" || scheme == "vbscript";
}

std::string PictureSource(std::string_view path) {
  if (HasScheme(path)) return std::string(path);
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string url = "file://";
  if (path.empty() || path.front() != '/') url += '/';
  for (char ch : path) {
    const auto c = static_cast<unsigned char>(ch);
    const bool keep = IsAsciiAlpha(ch) || std::isdigit(c) || ch == '/' || ch == '-' || ch == '_' ||
                      ch == '.' || ch == '~';
    if (keep) {
      url += ch;
    } else {
      url += '%';
      url += kHex[c >> 4];
      url += kHex[c & 0xF];
    }
  }
  return url;
}

std::string WholePictureLinks(std::string_view html, std::string_view data_dir) {
  if (data_dir.empty()) return std::string(html);
  return RewriteAddresses(html, [&](const PageAddress& a) -> std::optional<std::string> {
    if (a.value.rfind(kPicturesFolder, 0) != 0) return std::nullopt;
    const std::string name = NotebookPictureName(a.value, data_dir);
    if (name.empty()) return std::nullopt;
    return PictureSource(std::string(data_dir) + kPicturesFolder + name);
  });
}

}  // namespace quor
