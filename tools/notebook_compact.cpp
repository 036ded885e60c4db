#include "tools/notebook_compact.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "store/quordb.h"
#include "store/record_format.h"
#include "tools/notebook_check.h"
#include "tools/quortool.h"

namespace quor {

namespace {

void WriteSynced(const std::string& path, std::string_view bytes) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error("cannot create " + path + ": " + std::strerror(errno));
  size_t done = 0;
  int err = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      err = n < 0 ? errno : EIO;
      break;
    }
    done += static_cast<size_t>(n);
  }
  if (err == 0 && fsync(fd) != 0) err = errno;
  close(fd);
  if (err != 0) {
    unlink(path.c_str());
    throw std::runtime_error("cannot write " + path + ": " + std::strerror(err));
  }
}

void RenameOver(const std::string& from, const std::string& to) {
  if (std::rename(from.c_str(), to.c_str()) != 0) {
    throw std::runtime_error("cannot rename " + from + " to " + to + ": " + std::strerror(errno));
  }
}

}  // namespace

bool BuildCompacted(std::string_view data, std::string_view index, std::string* new_data,
                    std::string* new_index, int32_t* pages, std::string* err,
                    const std::function<void(int64_t, int64_t)>& progress) {
  size_t pos = 0;
  std::string_view header;
  if (!NextLine(data, &pos, &header)) {
    *err = "the data file is empty";
    return false;
  }
  new_data->assign(data.substr(0, pos));
  const size_t entries = index.size() / kIndexEntrySize;
  new_index->assign(entries * kIndexEntrySize, '\0');
  *pages = 0;
  for (size_t n = 1; n < entries; ++n) {
    if (progress && n % 256 == 0) progress(static_cast<int64_t>(n), static_cast<int64_t>(entries));
    const auto* bytes = reinterpret_cast<const unsigned char*>(index.data() + n * kIndexEntrySize);
    int64_t p = DecodeIndexEntry(bytes);
    if (p == 0) continue;
    RecordCopy copy;
    size_t end = 0;
    std::string why;
    if (p < 1 || static_cast<size_t>(p) > data.size() ||
        !ParseRecordCopy(data, static_cast<size_t>(p - 1), &copy, &end, &why) ||
        copy.header.key != static_cast<int32_t>(n) ||
        (copy.header.status != kStatusActive && copy.header.status != kStatusProtected)) {
      *err = "page " + std::to_string(n) + " cannot be read" + (why.empty() ? "" : ": " + why);
      return false;
    }
    int64_t new_position = static_cast<int64_t>(new_data->size()) + 1;
    if (new_position > kMaxDataFileSize) {
      *err = "the compacted data file would not fit into 16,777,215 bytes";
      return false;
    }
    unsigned char entry[kIndexEntrySize];
    EncodeIndexEntry(new_position, entry);
    new_index->replace(n * kIndexEntrySize, kIndexEntrySize, reinterpret_cast<char*>(entry),
                       kIndexEntrySize);
    new_data->append(data.substr(static_cast<size_t>(p - 1), end - static_cast<size_t>(p - 1)));
    ++*pages;
  }
  if (progress) progress(static_cast<int64_t>(entries), static_cast<int64_t>(entries));
  return true;
}

CompactResult CompactNotebook(const std::string& dir,
                              const std::function<void(int64_t, int64_t)>& progress) {
  const std::string dir_value = DirValue(dir);
  const std::string base = QuorBase(dir);
  const std::string data_path = base + std::string(kDataExtension);
  const std::string index_path = base + std::string(kIndexExtension);
  const std::string data_tmp = data_path + std::string(kCompactSuffix);
  const std::string index_tmp = index_path + std::string(kCompactSuffix);
  if (!FileExists(data_path)) throw std::runtime_error("no notebook in " + dir_value);

  // The same lock the window holds while the notebook is open: nobody writes while we work.
  QuorDB db;
  try {
    db.OpenQuor(base, true);
  } catch (const QuorError& e) {
    std::string msg = e.what();
    if (msg.find("Database currently in use") != std::string::npos) {
      throw std::runtime_error("the notebook in " + dir_value +
                               " is open in another program (Database currently in use); "
                               "close it first");
    }
    throw std::runtime_error(OneLine(msg));
  }
  struct Closer {
    QuorDB& db;
    ~Closer() { db.CloseQuor(); }
  } closer{db};

  CompactResult result;
  std::string data = ReadWholeFile(data_path);
  std::string index = FileExists(index_path) ? ReadWholeFile(index_path) : std::string();

  // A crash between the two renames leaves the new data file with the old index; the new index
  // is still waiting beside it, complete and on disk.
  if (FileExists(index_tmp) && !FileExists(data_tmp)) {
    std::string waiting = ReadWholeFile(index_tmp);
    if (!CheckNotebookFiles(data, index).sound() && CheckNotebookFiles(data, waiting).sound()) {
      RenameOver(index_tmp, index_path);
      SyncDirectory(dir_value);
      index = std::move(waiting);
      result.finished_interrupted = true;
    }
  }
  unlink(data_tmp.c_str());
  unlink(index_tmp.c_str());

  CheckReport report = CheckNotebookFiles(data, index);
  if (!report.OnlyStaleCopies()) {
    throw std::runtime_error("the notebook in " + dir_value +
                             " has faults that compaction cannot mend (see quortool check " + dir +
                             "); nothing was changed");
  }
  std::string new_data, new_index, err;
  if (!BuildCompacted(data, index, &new_data, &new_index, &result.pages, &err, progress)) {
    throw std::runtime_error("cannot compact the notebook in " + dir_value + ": " + err);
  }
  CheckReport after = CheckNotebookFiles(new_data, new_index);
  if (!after.sound() || after.pages != report.pages) {
    throw std::runtime_error(
        "the compacted notebook did not check sound (" +
        (after.faults.empty() ? std::string("pages lost") : after.faults.front()) +
        "); nothing was changed");
  }
  result.old_size = static_cast<int64_t>(data.size());
  result.new_size = static_cast<int64_t>(new_data.size());
  result.dropped = report.copies - after.copies;

  WriteSynced(data_tmp, new_data);
  WriteSynced(index_tmp, new_index);
  // The new files keep the permissions of the ones they replace.
  struct stat st {};
  if (stat(data_path.c_str(), &st) == 0) chmod(data_tmp.c_str(), st.st_mode & 07777);
  if (stat(index_path.c_str(), &st) == 0) chmod(index_tmp.c_str(), st.st_mode & 07777);
  SyncDirectory(dir_value);
  RenameOver(data_tmp, data_path);
  RenameOver(index_tmp, index_path);
  SyncDirectory(dir_value);
  return result;
}

}  // namespace quor
