/*
 * Cleans a directory path: it trims spaces at both ends, then removes every double quote, then
 * ensures a trailing slash. Because trimming runs first, "\" /tmp \"" keeps its inner spaces. The
 * two versions differ only on empty input: quor::NormalizeDir returns "/", while
 * remind::NormalizeDir returns an empty string.
 */
#include "mainwindow/core/normalize_dir.h"

namespace quor {
namespace {

// Blanks at both ends and every double quote removed.
std::string Cleaned(std::string_view path) {
  while (!path.empty() && path.front() == ' ') path.remove_prefix(1);
  while (!path.empty() && path.back() == ' ') path.remove_suffix(1);
  std::string out;
  // The extra byte leaves room for the slash either caller may append.
  out.reserve(path.size() + 1);
  for (char c : path) {
    if (c != '"') out += c;
  }
  return out;
}

}  // namespace

std::string NormalizeDir(std::string_view path) {
  std::string out = Cleaned(path);
  if (out.empty() || out.back() != '/') out += '/';
  return out;
}

namespace remind {

std::string NormalizeDir(std::string_view path) {
  std::string out = Cleaned(path);
  if (!out.empty() && out.back() != '/') out += '/';
  return out;
}

}  // namespace remind
}  // namespace quor
