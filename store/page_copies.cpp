// QuorDB's reading of earlier copies, and the rules of page_copies.h.
#include "store/page_copies.h"

#include <algorithm>
#include <unordered_map>

#include "store/file_io.h"
#include "store/page_cipher.h"
#include "store/quordb.h"
#include "store/record_format.h"

namespace quor {
namespace {

// Inside QuorDB the name RecordCopy is its member function.
using StoredCopy = RecordCopy;

// Calls visit(offset, copy) for every record copy of the data file, in file order (offset
// 0-based). A line where no copy begins is passed over line by line, so one damaged copy hides
// no later one. A copy cut short at the end of the file ends the walk: its body runs to the end,
// so no whole copy can follow it.
template <typename Visit>
void ForEachCopy(std::string_view data, Visit visit) {
  size_t pos = 0;
  std::string_view line;
  if (!NextLine(data, &pos, &line)) return;  // the file header
  while (pos < data.size()) {
    RecordCopy copy;
    size_t end = 0;
    std::string err;
    if (ParseRecordCopy(data, pos, &copy, &end, &err)) {
      visit(pos, copy);
      pos = end;
      continue;
    }
    if (err == kPastEnd) return;
    NextLine(data, &pos, &line);
  }
}

PageCopy Describe(size_t offset, const RecordCopy& copy, int64_t current_position) {
  PageCopy c;
  c.position = static_cast<int64_t>(offset) + 1;
  c.status = copy.header.status;
  c.current = c.position == current_position;
  c.encrypted = copy.header.encrypted();
  c.modified = copy.header.modified;
  c.title = copy.title;
  c.text_size = c.encrypted ? ClearTextSize(copy.header.cipher, static_cast<int64_t>(copy.text.size()))
                            : static_cast<int64_t>(copy.text.size());
  return c;
}

}  // namespace

double PageCopy::Modified() const {
  double v;
  return ParseStamp(modified, &v) ? v : kNoDateValue;
}

std::vector<PageCopy> EarlierVersions(const std::vector<PageCopy>& copies) {
  std::vector<PageCopy> out;
  for (auto it = copies.rbegin(); it != copies.rend(); ++it) {
    if (!it->current) out.push_back(*it);
  }
  return out;
}

int64_t ClearTextSize(int cipher, int64_t body_size) {
  if (cipher == 0) return body_size;
  const int64_t bytes = body_size / 2;
  if (cipher != kCipherSealed - '0') return bytes;
  return std::max<int64_t>(0, bytes - static_cast<int64_t>(kSaltSize + kNonceSize + kMacSize));
}

// The whole data file: nothing of a notebook lies past the last 24-bit position.
std::string QuorDB::ReadDataFile(int32_t asked) {
  if (!is_open_) RaiseReadError(asked, "Quorvane database is not open.");
  std::string data;
  while (static_cast<int64_t>(data.size()) < kMaxDataFileSize) {
    std::string chunk;
    const size_t want = static_cast<size_t>(
        std::min<int64_t>(1 << 20, kMaxDataFileSize - static_cast<int64_t>(data.size())));
    const int err = ReadAt(data_fd_, static_cast<int64_t>(data.size()), want, &chunk);
    if (err != 0) RaiseReadError(asked, ErrorText(err));
    if (chunk.empty()) break;
    data += chunk;
  }
  return data;
}

std::vector<PageCopy> QuorDB::Copies(int32_t Key) {
  const std::string data = ReadDataFile(Key);
  const int64_t current = GetIndex(Key);
  std::vector<PageCopy> out;
  ForEachCopy(data, [&](size_t offset, const StoredCopy& copy) {
    if (copy.header.key == Key) out.push_back(Describe(offset, copy, current));
  });
  return out;
}

int64_t QuorDB::EarlierVersionCount() {
  const std::string data = ReadDataFile(0);
  std::unordered_map<int32_t, int64_t> current;
  int64_t count = 0;
  ForEachCopy(data, [&](size_t offset, const StoredCopy& copy) {
    const int32_t key = copy.header.key;
    auto it = current.find(key);
    if (it == current.end()) it = current.emplace(key, GetIndex(key)).first;
    if (it->second != 0 && it->second != static_cast<int64_t>(offset) + 1) ++count;
  });
  return count;
}

PageCopyText QuorDB::ReadCopyAt(int32_t Key, int64_t Position, std::string_view Password,
                                std::string_view OldPassword) {
  const std::string data = ReadDataFile(Key);
  // Only a position the walk reaches is a copy: a line inside a body may look like a header.
  StoredCopy found;
  bool have = false;
  ForEachCopy(data, [&](size_t offset, StoredCopy& copy) {
    if (!have && static_cast<int64_t>(offset) + 1 == Position && copy.header.key == Key) {
      found = std::move(copy);
      have = true;
    }
  });
  if (!have) RaiseError(std::string(kNoSuchVersion));
  PageCopyText out;
  out.title = std::move(found.title);
  if (!found.header.encrypted()) {
    out.text = std::move(found.text);
    return out;
  }

  std::string password(Password.empty() && Key == key_ ? std::string_view(password_) : Password);
  std::string old_password(OldPassword);
  struct Wipe {
    std::string& a;
    std::string& b;
    ~Wipe() {
      WipeString(&a);
      WipeString(&b);
    }
  } wipe{password, old_password};
  if (password.empty() && old_password.empty()) RaiseError(std::string(kVersionNeedsPassword));

  if (found.header.cipher == kCipherSealed - '0') {
    for (const std::string* pw : {&password, &old_password}) {
      if (pw->empty() || (pw == &old_password && old_password == password)) continue;
      PageKey key;  // each copy has its own salt: the current page's key does not fit it
      switch (OpenSealed(found.text, *pw, &key, &out.text)) {
        case OpenResult::kOk:
          return out;
        case OpenResult::kWrongPassword:
          continue;
        case OpenResult::kDamaged:
          RaiseError(std::string(kEncryptedTextDamaged));
        case OpenResult::kNoMemory:
          RaiseError("Not enough memory to open the encrypted page.");
      }
    }
    RaiseError(std::string(kWrongPassword));
  }
  // The old XOR form was made from the earlier versions' form of the password.
  std::string raw;
  if (!FromHex(found.text, &raw)) RaiseError(std::string(kEncryptedTextDamaged));
  std::string key = MakeKey(old_password.empty() ? password : old_password);
  out.text = XorText(raw, key);
  WipeString(&key);
  WipeString(&raw);
  return out;
}

}  // namespace quor
