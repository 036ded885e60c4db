/*
 * Tests the fixed-width text formats of the store: the record header and file header parsers and
 * formatters, the six-digit number field, date and stamp conversion to and from a day count, the
 * check that record text cannot close the body, the record copy reader and the three-byte index
 * entries. Most tests parse a known line and then format the parsed value, so the round trip must
 * give back the same bytes. Refusal tables pin down both the failure and the exact error message.
 */
#include "store/record_format.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quor {
namespace {

// A well-formed record header of exactly kRecordHeaderLength characters. The other tests make
// their bad and altered lines from it by cutting, appending or replacing characters.
const std::string kGoodHeader = "RA0000120000121220230000000012122023153045000009000004";

TEST(RecordFormatTest, ParseHeaderReadsEveryField) {
  ASSERT_EQ(kGoodHeader.size(), kRecordHeaderLength);
  RecordHeader h;
  std::string err;
  ASSERT_TRUE(ParseHeader(kGoodHeader, &h, &err)) << err;
  EXPECT_EQ(h.status, 'A');
  EXPECT_EQ(h.key, 12);
  EXPECT_EQ(h.cipher, 0);
  EXPECT_FALSE(h.encrypted());
  EXPECT_EQ(h.form, 0);
  EXPECT_EQ(h.created, "12122023");
  EXPECT_EQ(h.reminder, "00000000");
  EXPECT_EQ(h.modified, "12122023153045");
  EXPECT_EQ(h.next_record, 9);
  EXPECT_EQ(h.previous_record, 4);
  EXPECT_EQ(FormatHeader(h), kGoodHeader);
}

// The leading R is checked before the length. The empty line fails both checks and reports the
// missing R, while the 53- and 55-character lines begin with R and report their length. Both
// messages append the line after CR LF, but a non-digit in a numeric field gives only Type
// mismatch.
TEST(RecordFormatTest, ParseHeaderRefusals) {
  struct Row {
    std::string line;
    std::string message;
  };
  const Row rows[] = {
      {kGoodHeader.substr(0, 53), "Header length is wrong:\r\n" + kGoodHeader.substr(0, 53)},
      {kGoodHeader + "0", "Header length is wrong:\r\n" + kGoodHeader + "0"},
      {"X" + kGoodHeader.substr(1),
       "Page header doesn't begin with R:\r\nX" + kGoodHeader.substr(1)},
      {"", "Page header doesn't begin with R:\r\n"},
      {"RA00x012" + kGoodHeader.substr(8), "Type mismatch"},
      {"RA000012X" + kGoodHeader.substr(9), "Type mismatch"},
      {kGoodHeader.substr(0, 42) + "abcdef" + kGoodHeader.substr(48), "Type mismatch"},
  };
  for (const Row& row : rows) {
    RecordHeader h;
    std::string err;
    EXPECT_FALSE(ParseHeader(row.line, &h, &err)) << row.line;
    EXPECT_EQ(err, row.message);
  }
}

// The character at kEncryptedOffset is the cipher digit: each digit from 1 to 9 sets encrypted(),
// and formatting writes that same digit back rather than one fixed value.
TEST(RecordFormatTest, AnyNonZeroDigitInColumnNineIsEncrypted) {
  for (char digit : std::string("123456789")) {
    std::string line = kGoodHeader;
    line[kEncryptedOffset] = digit;
    RecordHeader h;
    std::string err;
    ASSERT_TRUE(ParseHeader(line, &h, &err));
    EXPECT_TRUE(h.encrypted()) << digit;
    EXPECT_EQ(FormatHeader(h), line);
  }
}

TEST(RecordFormatTest, FileHeaderRoundTripAndRefusals) {
  const std::string line = "H12345000042123456Z000007";
  FileHeader h;
  std::string err;
  ASSERT_TRUE(ParseFileHeader(line, &h, &err)) << err;
  EXPECT_EQ(h.header_a, 123);
  EXPECT_EQ(h.header_b, 45);
  EXPECT_EQ(h.last, 42);
  EXPECT_EQ(h.header_c, 123456);
  EXPECT_EQ(h.header_d, "Z");
  EXPECT_EQ(h.home_key, 7);
  EXPECT_EQ(FormatFileHeader(h), line);
  // A default FileHeader writes zeros in every numeric field and a blank where header_d goes.
  EXPECT_EQ(FormatFileHeader(FileHeader{}), "H00000000000000000 000000");

  struct Row {
    std::string line;
    std::string message;
  };
  // A wrong first letter, an empty line or a line one character short is an invalid format; a line
  // of the right size with blanks or a stray letter in a numeric field is Type mismatch.
  const Row rows[] = {
      {"G12345000042123456Z000007", "Invalid database format"},
      {"", "Invalid database format"},
      {"H12345000042123456Z00000", "Invalid database format"},
      {"H12345000042      Z000007", "Type mismatch"},  // blanks alone are not a number
      {"H12345000042123456Z0000x7", "Type mismatch"},
  };
  for (const Row& row : rows) {
    EXPECT_FALSE(ParseFileHeader(row.line, &h, &err)) << row.line;
    EXPECT_EQ(err, row.message) << row.line;
  }
}

// SixDigits pads to six characters; a negative number puts its minus sign first and zero-pads the
// rest, so -1 becomes -00001.
TEST(RecordFormatTest, SixDigitsKeepsItsWidth) {
  EXPECT_EQ(SixDigits(0), "000000");
  EXPECT_EQ(SixDigits(42), "000042");
  EXPECT_EQ(SixDigits(999999), "999999");
  EXPECT_EQ(SixDigits(-1), "-00001");
}

TEST(RecordFormatTest, StampsAndDates) {
  struct Row {
    std::string text;
    bool ok;
    int y, m, d, secs;  // expected calendar value
  };
  // Dates are MMDDYYYY and stamps add HHMMSS. A parsed value is DayValue's day count plus the
  // seconds as a fraction of 86400, so 15:30:45 adds 55845/86400. Month 13 of 2023 is not refused
  // but carries into January 2024.
  const Row rows[] = {
      {"12301899", true, 1899, 12, 30, 0},
      {"01012000", true, 2000, 1, 1, 0},
      {"02292024153045", true, 2024, 2, 29, 15 * 3600 + 30 * 60 + 45},
      {"13012023", true, 2024, 1, 1, 0},  // month 13 carries over
      {"1301202", false, 0, 0, 0, 0},
      {"0101202x", false, 0, 0, 0, 0},
      {"", false, 0, 0, 0, 0},
  };
  for (const Row& row : rows) {
    double v = 0;
    EXPECT_EQ(ParseStamp(row.text, &v), row.ok) << row.text;
    if (row.ok) {
      EXPECT_DOUBLE_EQ(v, DayValue(row.y, row.m, row.d) + row.secs / 86400.0) << row.text;
    }
  }
  // An all-zero date parses to the kNoDateValue sentinel. Day 0 is 30 December 1899, so 1 January
  // 1900 is day 2.
  double v = 0;
  ASSERT_TRUE(ParseStamp("00000000", &v));
  EXPECT_EQ(v, kNoDateValue);
  EXPECT_EQ(DayValue(1899, 12, 30), 0);
  EXPECT_EQ(DayValue(1900, 1, 1), 2);

  std::string text;
  ASSERT_TRUE(DateText(kNoDateValue, &text));
  EXPECT_EQ(text, "00000000");
  ASSERT_TRUE(DateText(DayValue(2024, 2, 29) + 0.75, &text));  // time of day dropped
  EXPECT_EQ(text, "02292024");
  ASSERT_TRUE(StampText(DayValue(2024, 2, 29) + (13 * 3600 + 5 * 60 + 9) / 86400.0, &text));
  EXPECT_EQ(text, "02292024130509");
  // StampText rounds to the nearest second, so 0.9999999999 of a day, just short of midnight, is
  // written as 00:00:00 on 1 March.
  ASSERT_TRUE(StampText(DayValue(2024, 2, 29) + 0.9999999999, &text));  // rounds into next day
  EXPECT_EQ(text, "03012024000000");
  // A year beyond four digits, NaN and a huge value are each refused rather than written.
  EXPECT_FALSE(DateText(DayValue(10000, 1, 1), &text));
  EXPECT_FALSE(DateText(std::nan(""), &text));
  EXPECT_FALSE(StampText(1e300, &text));
}

TEST(RecordFormatTest, TextFitsBody) {
  struct Row {
    std::string text;
    bool ok;
  };
  // Only upper-case tags count. A closing tag counts only as a whole line ended by CR or CR LF,
  // and the text's own start is such a line. A trailing space or a bare LF keeps the tag harmless,
  // and an opening tag after other text is refused.
  const Row rows[] = {
      {"", true},
      {"plain", true},
      {"<body>lower case</body>", true},
      {"a</BODY>b", true},
      {"</BODY>", true},  // first line follows "<BODY>" on the same line
      {"x<BODY>", false},
      {"line\r\n</BODY>", false},
      {"line\r</BODY>\r\nmore", false},
      {"line\r\n</BODY> ", true},
      {"line\n</BODY>", true},  // an LF alone does not end a line
  };
  for (const Row& row : rows) {
    std::string err;
    EXPECT_EQ(TextFitsBody(row.text, &err), row.ok) << row.text;
    if (!row.ok) {
      EXPECT_EQ(err, "Text of record contains BODY tag.");
    }
  }
}

TEST(RecordFormatTest, RecordCopyRoundTrip) {
  RecordHeader h;
  h.key = 5;
  // The trailing RA stands for the start of a following header; end must stop just before it, so
  // the reader does not take in what follows.
  const std::string bytes = FormatRecordCopy(h, "Title", "line one\r\nline two") + "RA";
  RecordCopy copy;
  size_t end = 0;
  std::string err;
  ASSERT_TRUE(ParseRecordCopy(bytes, 0, &copy, &end, &err)) << err;
  EXPECT_EQ(copy.title, "Title");
  EXPECT_EQ(copy.text, "line one\r\nline two");
  EXPECT_EQ(end, bytes.size() - 2);

  // Cut short at every length before the closing line is complete: an error, never a crash. (A
  // closing line that only lacks its CR LF at the end of the file still closes the body.)
  for (size_t n = 0; n + 4 < bytes.size(); ++n) {
    // Each prefix shorter than the whole minus four bytes (the RA plus the closing CR LF) must
    // fail.
    EXPECT_FALSE(ParseRecordCopy(std::string_view(bytes).substr(0, n), 0, &copy, &end, &err)) << n;
  }
}

TEST(RecordFormatTest, IndexEntriesAreBigEndian) {
  unsigned char b[3];
  // Entries are written most significant byte first: 0x123456 becomes 12 34 56. kMaxDataFileSize
  // must round-trip through these three bytes.
  EncodeIndexEntry(0x123456, b);
  EXPECT_EQ(b[0], 0x12);
  EXPECT_EQ(b[1], 0x34);
  EXPECT_EQ(b[2], 0x56);
  EXPECT_EQ(DecodeIndexEntry(b), 0x123456);
  EncodeIndexEntry(kMaxDataFileSize, b);
  EXPECT_EQ(DecodeIndexEntry(b), kMaxDataFileSize);
}

}  // namespace
}  // namespace quor
