// QuorDB: the page store. One object holds the open notebook files (DataDir + "quor" with ".qdb",
// ".ix0", ".lck") and one current record: the page last read or begun.
//
// Every failure throws QuorError carrying the message shown to the user; Error() keeps the text
// of the last one. A failed read leaves the current record's fields partly replaced (read the home
// page next); a failed write leaves the files readable: every page stored before reads as it was,
// and the page being changed reads as it was or as it became.
//
// Writes are made in an order that survives a crash at any step, each step flushed to disk before
// the next: a new copy before its index entry, the index entry before the file header, a page
// before its neighbours, and an edited page's old copy is marked "D" only after its new copy and
// index entry are on disk. Such a crash can leave a second, stale "A" copy that no index entry
// names; readers never see it and `quortool compact` drops it.
//
// Text in and out is Windows-1252 bytes (see cp1252.h). Not thread-safe; one object per notebook.
#ifndef QUOR_STORE_QUORDB_H_
#define QUOR_STORE_QUORDB_H_

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "store/page_cipher.h"
#include "store/page_copies.h"
#include "store/record_format.h"

namespace quor {

class QuorError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Dates are day numbers from 1899-12-30 with the time of day as the fraction.
constexpr double kNoDate = -1;

// Messages of refusals that are not the notebook's classic ones.
inline constexpr std::string_view kNoRecordNumbersLeft =
    "The notebook is full: all record numbers up to 999999 have been given out.";
inline constexpr std::string_view kDataFileFull =
    "The notebook is full: the data file cannot grow past 16,777,215 bytes.";
inline constexpr std::string_view kChainLoop = "Target is already in the chain of this page.";
inline constexpr std::string_view kNoPassword = "wrseq: no password";
inline constexpr std::string_view kWrongPassword = "Wrong password.";
inline constexpr std::string_view kTextStillSealed =
    "The text of this page is still encrypted: open it with its password first.";
inline constexpr std::string_view kEncryptedTextDamaged =
    "The encrypted text of this page is damaged.";
inline constexpr std::string_view kReadOnlyNotebook =
    "The notebook is open read-only: it cannot be changed.";
inline constexpr std::string_view kNotebookBeingChanged =
    "The notebook is being changed by another program; try again in a moment.";

class QuorDB {
 public:
  QuorDB();
  // Destroying an open store is a programming error: it writes "Quorvane database is still open."
  // to standard error, closes the files and never throws.
  ~QuorDB();
  QuorDB(const QuorDB&) = delete;
  QuorDB& operator=(const QuorDB&) = delete;

  // --- The current record ----------------------------------------------------------------------
  int32_t Key() const { return key_; }  // 0 when there is none or it is not stored yet
  int16_t Form() const { return form_; }
  double Created() const;   // kNoDate when the stored text is not a date
  double Modified() const;  // kNoDate when the stored text is not a date
  double Reminder() const;  // kNoDate for none
  // Sets the reminder date (kNoDate for none; a time of day is dropped). A stored page gets it on
  // disk at once; a new page ("N") keeps it until it is stored. Throws "Invalid date." for a date
  // outside the years 1 to 9999.
  void SetReminder(double date);
  bool Encrypted() const { return encrypted_; }
  void SetEncrypted(bool on) { encrypted_ = on; }  // memory only; takes effect when stored
  // Memory only; never written anywhere. Wiped when replaced and when the store closes.
  void SetPassword(std::string_view password);
  const std::string& Title() const { return title_; }
  // Keeps the part before the first CR.
  void SetTitle(std::string_view title);
  // For an encrypted page this is the stored hexadecimal form until Decrypt succeeds.
  const std::string& Text() const { return text_; }
  // Throws "Text of record contains BODY tag." (Text unchanged) when the text holds "<BODY>" or a
  // line that is exactly "</BODY>".
  void SetText(std::string_view text);
  int32_t NextRecord() const { return next_record_; }
  // Sets the link and, for a stored page, rewrites its header at once ("N": memory only).
  void SetNextRecord(int32_t n);
  int32_t PreviousRecord() const { return previous_record_; }
  void SetPreviousRecord(int32_t n);
  const std::string& Error() const { return error_; }
  bool Protected() const { return status_ == kStatusProtected; }
  bool HomePage() const { return key_ == home_key_; }
  int32_t Last() const { return last_; }
  int32_t HomeKey() const { return home_key_; }
  char Status() const { return status_; }  // 'A', 'P', 'D', 'N' or 'E'
  bool IsOpen() const { return is_open_; }

  // --- Opening and reading ---------------------------------------------------------------------
  enum class OpenMode {
    kReadWrite,
    // For a notebook this process may read but not write: nothing is created or written. The
    // index must exist. The lock file, when there is one, is opened for reading and locked all
    // the same, so a notebook open elsewhere is refused; without one no lock is taken. Every
    // change then throws kReadOnlyNotebook before touching a file.
    kReadOnly,
  };
  // Opens QuorName + ".qdb" / ".ix0" (created empty when missing) and, with DoLock, takes an
  // exclusive lock on QuorName + ".lck" held until CloseQuor. Throws "Error opening Quorvane
  // database" CR LF data path CR LF reason; reasons include "Database currently in use" and
  // "Invalid database format". The current record is left as it was.
  // Before anything is read, an interrupted replacement of the notebook's files (compaction, a
  // rebuild of the word index) is finished or undone: with DoLock always, without it when no
  // other program holds the lock. Without the lock the data file and the index are opened as one
  // consistent pair; while another program replaces them, the open waits up to two seconds and
  // then fails with kNotebookBeingChanged.
  void OpenQuor(const std::string& QuorName, bool DoLock, OpenMode mode = OpenMode::kReadWrite);
  bool ReadOnly() const { return read_only_; }
  // Closes the files and releases the lock; Key becomes 0. Never throws.
  void CloseQuor();
  // Makes the current page the home page (file header rewritten). "No current record." when Key
  // is 0.
  void SetHomePage();
  // Reads a page completely; it becomes the current record. Throws "Error reading page " + Key +
  // CR LF + reason ("No such page", "Read record 5 but header says it is 7", "Record 5 has
  // invalid status: D", "Expected <BODY> in record 5", header and end-of-file reasons).
  void SeekQuor(int32_t Key);
  // Reads only header and title (Text becomes empty), same messages.
  void SeekTitle(int32_t Key);
  // Reads the home page; "No Home Page." when there is none.
  void MoveHome();
  // Whether the record number has an index entry; reads nothing else. False when not open.
  bool Exists(int32_t Key) const;
  // Sets Password; when it is not empty and the page is encrypted, replaces Text by the clear text.
  // Throws "Wrong password." when the password does not open a sealed page (Text stays as stored),
  // and "The encrypted text of this page is damaged." for a body that is not sealed text. A page in
  // the old XOR form cannot tell a wrong password: it gives a meaningless text.
  void Decrypt(std::string_view Password);
  // Decrypt with a second chance: when Password does not open a sealed page, OldPassword (the
  // form earlier versions made of the same typed password, Utf8ToCp1252Password's note) is tried;
  // a page in the old XOR form, which only earlier versions wrote, is opened with OldPassword.
  // When OldPassword opened it, Password becomes the page's password, so the page is sealed
  // under it the next time it is stored. An empty OldPassword, or one equal to Password, is
  // Decrypt(Password). Throws as Decrypt does ("Wrong password." when neither opens it).
  void Decrypt(std::string_view Password, std::string_view OldPassword);

  // --- Earlier versions of a page (page_copies.cpp) -------------------------------------------
  // None of these changes the current record or any file.
  // Every readable copy of record Key in the data file, in file order (oldest first): the
  // current one and the earlier ones left by stores ("D" until the notebook is compacted). A
  // stretch of the file that is no record copy is passed over. Throws "Error reading page " +
  // Key + CR LF + reason when the data file cannot be read.
  std::vector<PageCopy> Copies(int32_t Key);
  // Title and text of the copy of record Key whose header line is at Position (as Copies lists
  // it). An encrypted copy is opened with Password, or OldPassword as Decrypt's second chance;
  // an empty Password stands for the password the current record was opened with, when Key is
  // the current record. Throws kNoSuchVersion (no copy of Key there), kVersionNeedsPassword (no
  // password to try), kWrongPassword (none of them opens it: each copy has its own salt, and an
  // earlier copy may be sealed under an earlier password) and kEncryptedTextDamaged.
  PageCopyText ReadCopyAt(int32_t Key, int64_t Position, std::string_view Password = {},
                          std::string_view OldPassword = {});
  // How many copies in the data file are earlier versions of pages the notebook still has (what
  // compaction drops of Page > History). Throws as Copies.
  int64_t EarlierVersionCount();

  // --- Writing ---------------------------------------------------------------------------------
  // Begin a new page ("N", Key 0, created today) with no links / inserted after the current page.
  void AddNew();
  void Attach();  // "No current record." when Key is 0
  // Makes Target the next page of the current page. Throws "No current record.", "Target attached
  // elsewhere." and kChainLoop (Target is this page or already in its chain). Afterwards the
  // current record is the page that was current, read back from disk.
  void SetNext(int32_t Target);
  // Cuts the chain after the current page: "No current record.", "No next record.". A next page
  // that cannot be read any more is simply let go.
  void NoNext();
  // "A" becomes "E"; "P" and "N" stay.
  void Edit();
  // Stores a new ("N") or edited ("E") page. "This record is protected and cannot be changed." for
  // "P", "Update without AddNew or Edit." for "A"; nothing happens for "D". Refuses before writing
  // anything with kNoRecordNumbersLeft, kDataFileFull, "wrseq: no password" (encrypted but no
  // password) and kTextStillSealed (encryption cleared on a page that was never decrypted).
  void Update();
  // Deletes the current page and joins its neighbours. Refuses protected pages.
  void Delete();
  // Stores the page first when it is "N" or "E", then marks it "P". "This page has been deleted."
  void Protect();
  // "This page was not protected." unless "P"; afterwards the page is "E".
  void Unprotect();

 private:
  [[noreturn]] void RaiseError(std::string message);
  [[noreturn]] void RaiseReadError(int32_t asked, std::string_view reason);
  void RequireOpen();
  std::string OpenPairConsistently(const std::string& dir);
  int64_t GetIndex(int32_t n) const;
  void PutIndex(int32_t n, int64_t position);
  int64_t DataSize();
  void ReadCopy(int32_t asked, bool whole);
  bool ReadHeaderAt(int64_t position, RecordHeader* out, std::string* err);
  RecordHeader CurrentHeader(char status) const;
  void ResetForNew();
  std::string BodyToStore(int* cipher);
  void CheckAppend(int64_t size, size_t bytes);
  std::string RecordCopy(char status, int32_t key, int cipher, const std::string& body,
                         std::string* modified) const;
  void AppendCopy(int fd, int64_t size, int32_t n, const std::string& bytes);
  void StoreNew(char status);
  void StoreEdited(char status);
  void RemoveRecord();
  void RewriteHeader();
  int OpenForWriting();
  void WriteAt(int fd, int64_t position, std::string_view bytes, std::string_view what);
  void Sync(int fd, std::string_view what);
  bool InChainOf(int32_t start, int32_t target);
  void ForgetSecrets();
  std::string ReadDataFile(int32_t asked);

  bool is_open_ = false;
  bool read_only_ = false;
  int data_fd_ = -1;
  int index_fd_ = -1;
  int lock_fd_ = -1;
  std::string data_path_;
  std::string index_path_;

  int16_t header_a_ = 0;
  int16_t header_b_ = 0;
  int32_t last_ = 0;
  int32_t header_c_ = 0;
  std::string header_d_ = " ";
  int32_t home_key_ = 0;

  char status_ = kStatusNew;
  int32_t key_ = 0;
  bool encrypted_ = false;
  int stored_cipher_ = 0;        // column 9 of the copy on disk
  bool text_is_sealed_ = false;  // text_ is still the stored (encrypted) body
  std::string sealed_body_;      // the stored body of an encrypted page
  int16_t form_ = 0;
  std::string created_;
  std::string reminder_ = std::string(kNoDateText);
  std::string modified_;
  int32_t next_record_ = 0;
  int32_t previous_record_ = 0;
  std::string title_;
  std::string text_;
  std::string password_;
  PageKey page_key_;  // derived once for the current page and password
  int32_t page_key_record_ = 0;
  std::string error_;
};

}  // namespace quor

#endif  // QUOR_STORE_QUORDB_H_
