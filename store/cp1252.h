// The one place where text changes encoding: the notebook's files hold single Windows-1252 bytes,
// the Qt layer works in UTF-8 (through QString). Nothing else converts encodings.
#ifndef QUOR_STORE_CP1252_H_
#define QUOR_STORE_CP1252_H_

#include <string>
#include <string_view>

namespace quor {

// UTF-8 to Windows-1252 for page text. A character that Windows-1252 cannot hold becomes the
// numeric character reference "&#NNNN;" (decimal code point), which the browser shows as the
// character again, so nothing is lost. Invalid UTF-8 bytes count as U+FFFD ("&#65533;").
std::string Utf8ToCp1252Text(std::string_view utf8);

// UTF-8 to Windows-1252 for a search text or a link, where nothing can stand for a missing
// character: a character that Windows-1252 cannot hold becomes "?", and *lost (when not null)
// is set to true; it is left untouched otherwise, so a caller can collect several conversions.
std::string Utf8ToCp1252Lossy(std::string_view utf8, bool* lost);

// Titles. A title is plain text kept as one line of Windows-1252 bytes. A character that
// Windows-1252 cannot hold is kept as a numeric character reference, the form page text uses:
// "&#" and the code point in decimal without leading zeros and ";" ("&#960;" for pi). So that
// what a user types is never read as such a reference, an "&" typed before "#" is kept as
// "&#38;" ("&#960;" typed is stored "&#38;#960;"). Every other byte stands for itself, so titles
// of older notebooks ("Tom & Jerry") read as before.
//
// A title reference is exactly "&#", 1 to 7 digits without a leading zero, ";", naming "&" (38)
// or a character Windows-1252 lacks (not a surrogate, at most U+10FFFF). Anything else that
// looks like a reference ("&#65;", "&#x3C0;", "&#0960;", "&#55296;") is plain text.

// UTF-8 to the stored form of a title. Invalid UTF-8 counts as U+FFFD ("&#65533;"). A reference
// is longer than its character (up to 10 bytes for one), so the stored title can be longer than
// the UTF-8 one; titles have no length limit of their own (only the data file's size).
std::string Utf8ToCp1252Title(std::string_view utf8);

// The stored form of a title to UTF-8, every title reference read as its character. For every
// UTF-8 text t, Cp1252TitleToUtf8(Utf8ToCp1252Title(t)) is t (invalid UTF-8 as U+FFFD).
std::string Cp1252TitleToUtf8(std::string_view title);

// The stored form of a title as HTML text for a page the notebook writes in Windows-1252 (list
// pages, the reminders page, the print page): "&", "<", ">" as "&amp;", "&lt;", "&gt;", each
// title reference of a character Windows-1252 lacks kept as that reference, and "&#38;" written
// "&amp;". A browser shows it as Cp1252TitleToUtf8 reads it.
std::string Cp1252TitleToHtml(std::string_view title);

// Passwords, as the page cipher takes them. A password made only of characters Windows-1252 has
// is its Windows-1252 bytes, so every page encrypted so far opens as before. A password with a
// character Windows-1252 lacks is kept whole in the stored form of a title (Utf8ToCp1252Title:
// "&#960;" for pi), so that passwords differing only in such characters stay different.
// Earlier versions wrote such a character as "?" (Utf8ToCp1252Lossy); QuorDB::Decrypt takes that
// older form as its second chance, so pages encrypted under it still open.
std::string Utf8ToCp1252Password(std::string_view utf8);

// The length of the title reference that begins at title[pos], 0 when none begins there.
size_t TitleReferenceLength(std::string_view title, size_t pos);

// Windows-1252 to UTF-8. The five codes Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90,
// 0x9D) map to the C1 control characters of the same number, so every byte survives a round trip.
std::string Cp1252ToUtf8(std::string_view bytes);

// The Unicode code point of one Windows-1252 byte, and the byte of a code point (-1 when
// Windows-1252 has none).
char32_t Cp1252ToUnicode(unsigned char byte);
int UnicodeToCp1252(char32_t code_point);

}  // namespace quor

#endif  // QUOR_STORE_CP1252_H_
