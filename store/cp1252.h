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

// UTF-8 to Windows-1252 for a title, which is plain text: a character that Windows-1252 cannot
// hold becomes "?", and *lost (when not null) is set to true; it is left untouched otherwise,
// so a caller can collect several conversions.
std::string Utf8ToCp1252Title(std::string_view utf8, bool* lost);

// Windows-1252 to UTF-8. The five codes Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90,
// 0x9D) map to the C1 control characters of the same number, so every byte survives a round trip.
std::string Cp1252ToUtf8(std::string_view bytes);

// The Unicode code point of one Windows-1252 byte, and the byte of a code point (-1 when
// Windows-1252 has none).
char32_t Cp1252ToUnicode(unsigned char byte);
int UnicodeToCp1252(char32_t code_point);

}  // namespace quor

#endif  // QUOR_STORE_CP1252_H_
