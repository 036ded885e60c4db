// Layout of the notebook's data file (quor.qdb) and record index (quor.ix0), shared by every
// reader and writer: QuorDB, quortool and the tests. Everything here is pure and never throws;
// parsers report a failure by returning false and putting the reason into *err.
//
// Data file: Windows-1252 text, every line ended by CR LF. Positions are 1-based byte offsets.
//
//   file header (first line, 25 characters)
//     col 1 "H" | 2-4 HeaderA | 5-6 HeaderB | 7-12 Last | 13-18 HeaderC | 19 HeaderD | 20-25
//     HomeKey
//   then record copies, back to back:
//     record header line (54 characters)
//       col 1 "R" | 2 Status (A, P, D) | 3-8 Key | 9 Encrypted (0 plain, 1 legacy XOR, 2 sealed)
//       | 10-12 Form | 13-20 Created MMddyyyy | 21-28 Reminder MMddyyyy or 00000000
//       | 29-42 Modified MMddyyyyhhmmss | 43-48 NextRecord | 49-54 PreviousRecord
//     title line
//     "<BODY>" followed directly by the text (which may run over several lines)
//     "</BODY>" alone on the closing line
//
// Lines as readers see them: a line ends at a CR; an LF right after that CR belongs to the line
// end. An LF alone is an ordinary character of the line.
//
// Index file: 3-byte big-endian entries; the entry of record n lies at byte offset 3 * n and holds
// the position of the current copy's header line, 0 for none. Entries past the end read as 0.
// Positions are 24-bit, so the data file stops at 16,777,215 bytes.
#ifndef QUOR_STORE_RECORD_FORMAT_H_
#define QUOR_STORE_RECORD_FORMAT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quor {

// --- Files -----------------------------------------------------------------------------------
inline constexpr std::string_view kDataExtension = ".qdb";
inline constexpr std::string_view kIndexExtension = ".ix0";
inline constexpr std::string_view kLockExtension = ".lck";
inline constexpr std::string_view kLineEnd = "\r\n";
inline constexpr std::string_view kLockFileContent = "1\r\n";

// --- Limits ----------------------------------------------------------------------------------
inline constexpr int32_t kMaxRecordNumber = 999999;    // six digits in every number field
inline constexpr int64_t kMaxDataFileSize = 16777215;  // largest 24-bit position
inline constexpr int kIndexEntrySize = 3;

// --- File header line ------------------------------------------------------------------------
inline constexpr size_t kFileHeaderLength = 25;
inline constexpr char kFileHeaderMark = 'H';
// 0-based offsets and widths of the fields.
inline constexpr size_t kHeaderAOffset = 1, kHeaderAWidth = 3;
inline constexpr size_t kHeaderBOffset = 4, kHeaderBWidth = 2;
inline constexpr size_t kLastOffset = 6, kLastWidth = 6;
inline constexpr size_t kHeaderCOffset = 12, kHeaderCWidth = 6;
inline constexpr size_t kHeaderDOffset = 18, kHeaderDWidth = 1;
inline constexpr size_t kHomeKeyOffset = 19, kHomeKeyWidth = 6;

// --- Record header line ----------------------------------------------------------------------
inline constexpr size_t kRecordHeaderLength = 54;
inline constexpr char kRecordMark = 'R';
inline constexpr size_t kStatusOffset = 1;
inline constexpr size_t kKeyOffset = 2, kKeyWidth = 6;
inline constexpr size_t kEncryptedOffset = 8;
inline constexpr size_t kFormOffset = 9, kFormWidth = 3;
inline constexpr size_t kCreatedOffset = 12, kDateWidth = 8;
inline constexpr size_t kReminderOffset = 20;
inline constexpr size_t kModifiedOffset = 28, kStampWidth = 14;
inline constexpr size_t kNextOffset = 42, kPreviousOffset = 48, kLinkWidth = 6;

inline constexpr char kStatusActive = 'A';
inline constexpr char kStatusProtected = 'P';
inline constexpr char kStatusDeleted = 'D';
inline constexpr char kStatusNew = 'N';      // in memory only
inline constexpr char kStatusEditing = 'E';  // in memory only

// Column 9: how the body is stored. Readers take any digit but '0' as encrypted; '2' is the
// sealed form (Argon2id + XSalsa20-Poly1305), every other non-zero digit the old XOR form.
inline constexpr char kCipherNone = '0';
inline constexpr char kCipherLegacy = '1';
inline constexpr char kCipherSealed = '2';

inline constexpr std::string_view kBodyOpen = "<BODY>";
inline constexpr std::string_view kBodyClose = "</BODY>";
inline constexpr std::string_view kNoDateText = "00000000";

// --- Messages of the parsers -----------------------------------------------------------------
inline constexpr std::string_view kTypeMismatch = "Type mismatch";
inline constexpr std::string_view kPastEnd = "Input past end of file";
inline constexpr std::string_view kInvalidFormat = "Invalid database format";

struct FileHeader {
  int16_t header_a = 0;
  int16_t header_b = 0;
  int32_t last = 0;
  int32_t header_c = 0;
  std::string header_d = " ";  // one character
  int32_t home_key = 0;
};

struct RecordHeader {
  char status = kStatusActive;
  int32_t key = 0;
  int cipher = 0;  // the digit of column 9; encrypted when not 0
  int16_t form = 0;
  std::string created = std::string(kNoDateText);   // 8 characters, as stored
  std::string reminder = std::string(kNoDateText);  // 8 characters, as stored
  std::string modified = "00000000000000";          // 14 characters, as stored
  int32_t next_record = 0;
  int32_t previous_record = 0;
  bool encrypted() const { return cipher != 0; }
};

// One record copy as found in the data file. text is the body as stored (for an encrypted page the
// hexadecimal digits); lines of a multi-line text are joined with CR LF.
struct RecordCopy {
  RecordHeader header;
  std::string title;
  std::string text;
};

// A whole number in the way number fields are read: optional blanks, an optional sign, at least
// one digit, optional blanks. False when the text is not such a number or does not fit.
bool ParseNumber(std::string_view text, int32_t* out);

// The first line of the data file, without its line end. Fails with "Invalid database format" when
// it does not begin with "H" or is not exactly 25 characters, and with "Type mismatch" when a
// number field is not a number.
bool ParseFileHeader(std::string_view line, FileHeader* out, std::string* err);
// The 25 characters of the file header line (no line end). Numbers are written with leading
// zeros to their width; HeaderD is padded or cut to one character.
std::string FormatFileHeader(const FileHeader& header);

// A record header line without its line end. Fails with "Page header doesn't begin with R:" CR LF
// line, or "Header length is wrong:" CR LF line, or "Type mismatch" for a number field (Key,
// column 9, Form, the links) that is not a number. The date fields are kept as text.
bool ParseHeader(std::string_view line, RecordHeader* out, std::string* err);
// The 54 characters of a record header line (no line end). The date texts are padded with '0' or
// cut to their widths, so the line always has its fixed length.
std::string FormatHeader(const RecordHeader& header);

// n in decimal, six digits with leading zeros ("000042"); a negative number keeps its sign
// inside the six characters.
std::string SixDigits(int32_t n);

// --- Lines and records in a buffer -----------------------------------------------------------

// Takes the line that begins at data[*pos] (0-based) and moves *pos past its line end. False at the
// end of the data (no characters left). A last line without line end is still a line.
bool NextLine(std::string_view data, size_t* pos, std::string_view* line);

// Reads the record copy whose header line starts at 0-based offset `offset` of `data` (the whole
// data file or a tail of it). On success *end is the offset just past its closing line. Failures
// carry the reader's messages: the header messages above, "Expected <BODY> in record " + number,
// "Input past end of file" for a copy cut short. No key or state check is made here.
bool ParseRecordCopy(std::string_view data, size_t offset, RecordCopy* out, size_t* end,
                     std::string* err);

// A text may be stored as a page body when it holds no "<BODY>" and no line that is exactly
// "</BODY>" (either would end or confuse the body for every reader). False with the reason
// "Text of record contains BODY tag." otherwise.
bool TextFitsBody(std::string_view text, std::string* err);

// The bytes of one record copy as written: header line, title line, "<BODY>" + body, "</BODY>",
// each with CR LF.
std::string FormatRecordCopy(const RecordHeader& header, std::string_view title,
                             std::string_view body);

// --- Index entries ---------------------------------------------------------------------------

// The 24-bit big-endian entry in three bytes, and back.
int64_t DecodeIndexEntry(const unsigned char bytes[3]);
void EncodeIndexEntry(int64_t position, unsigned char bytes[3]);

// --- Dates -----------------------------------------------------------------------------------
// Date values are day numbers counted from 30 December 1899, the time of day as the fraction;
// -1 stands for no date.

inline constexpr double kNoDateValue = -1;

// Stored date text to date value: "00000000" gives -1; 8 digits "MMddyyyy" the date; 14 digits
// "MMddyyyyhhmmss" the date and time (a date part of zeros is no date too). A month or day beyond
// its range carries over into the next (month 13 is January of the following year). False for any
// other text.
bool ParseStamp(std::string_view text, double* out);
// Date value to "MMddyyyy" (the time of day is dropped); -1 gives "00000000". False when the
// date's year lies outside 1..9999.
bool DateText(double date, std::string* out);
// Date value to "MMddyyyyhhmmss", rounded to the second. False outside years 1..9999.
bool StampText(double date, std::string* out);
// The local date and time now, as a date value.
double NowValue();
// Date value of a calendar day (month and day may carry over as in ParseStamp).
double DayValue(int year, int month, int day);

}  // namespace quor

#endif  // QUOR_STORE_RECORD_FORMAT_H_
