// Moving text between the notebook's bytes and Qt strings, always through store/cp1252.h.
// Notebook text (titles, pages, links, list entries) is Windows-1252; file paths are the
// system's own UTF-8 bytes.
#pragma once

#include <QString>
#include <string>

#include "store/cp1252.h"

namespace quor {

inline QString FromCp1252(const std::string& bytes) {
  return QString::fromStdString(Cp1252ToUtf8(bytes));
}

// For links and other notebook text that has no form for it: a character Windows-1252 lacks
// becomes "?".
inline std::string ToCp1252(const QString& text) {
  return Utf8ToCp1252Lossy(text.toStdString(), nullptr);
}

// Titles keep every character: one that Windows-1252 lacks is stored as a character reference,
// which these two turn back (see store/cp1252.h).
inline QString TitleFromCp1252(const std::string& title) {
  return QString::fromStdString(Cp1252TitleToUtf8(title));
}
inline std::string TitleToCp1252(const QString& title) {
  return Utf8ToCp1252Title(title.toStdString());
}

// A typed password as the page cipher takes it (see Utf8ToCp1252Password); a page encrypted
// under the older "?" form opens through QuorDB::Decrypt's second chance, ToCp1252.
inline std::string PasswordToCp1252(const QString& password) {
  return Utf8ToCp1252Password(password.toStdString());
}

inline QString FromPath(const std::string& path) { return QString::fromStdString(path); }
inline std::string ToPath(const QString& path) { return path.toStdString(); }

}  // namespace quor
