/*
 * Copies a picture file into the notebook's pictures folder and recognises links to such copies.
 * StorePicture reads the source with ReadFile, names it with PictureFileName, makes the folder,
 * and writes with WriteNewFile only when no file of that name and size is there. It then syncs the
 * folder and the data directory. NotebookPictureName accepts two link forms: "pictures/NAME" and a
 * "file:" URL under data_dir. RelativePictureLinks and PictureReferences run it over every address
 * that RewriteAddresses finds; the first turns file URLs into the relative form, and the second
 * only collects names.
 */
#include "pictures/core/picture_store.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "pictures/core/page_links.h"

namespace quor {
namespace {

// Sixteen hash bytes give the 32 hexadecimal digits that begin every copy's name.
constexpr size_t kHashBytes = 16;
constexpr size_t kMaxExtension = 8;

bool IsAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

std::string Reason(int err) { return std::strerror(err); }

// Opening a directory read-only can succeed, so fstat catches that case first and gives a plain
// reason. Reads interrupted by EINTR are retried, and the loop ends at the first read of zero
// bytes.
std::string ReadFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot read " + path + ": " + Reason(errno));
  struct stat st {};
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    close(fd);
    throw std::runtime_error("cannot read " + path + ": it is a directory");
  }
  std::string bytes;
  char buf[65536];
  for (;;) {
    const ssize_t got = read(fd, buf, sizeof buf);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const int err = errno;
      close(fd);
      throw std::runtime_error("cannot read " + path + ": " + Reason(err));
    }
    if (got == 0) break;
    bytes.append(buf, static_cast<size_t>(got));
  }
  close(fd);
  return bytes;
}

// The bytes go to path + ".tmp" and are written in a loop, because write may take only part of
// them. The file is then fsync'd, closed and renamed over path, so a reader only ever sees the
// whole file under that name. On any failure the temporary file is unlinked and the reason is
// thrown.
void WriteNewFile(const std::string& path, std::string_view bytes) {
  const std::string tmp = path + ".tmp";
  const int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error("cannot write " + tmp + ": " + Reason(errno));
  size_t done = 0;
  int err = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      err = errno;
      break;
    }
    done += static_cast<size_t>(n);
  }
  // err keeps the first failure; later steps are skipped, and their errors cannot hide it.
  if (err == 0 && fsync(fd) != 0) err = errno;
  if (close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && rename(tmp.c_str(), path.c_str()) != 0) err = errno;
  if (err != 0) {
    unlink(tmp.c_str());
    throw std::runtime_error("cannot write " + path + ": " + Reason(err));
  }
}

// Best effort: a directory that cannot be opened is skipped and fsync's result is ignored. The
// sync makes the renamed entry, or the new folder, last on disk.
void SyncDir(const std::string& dir) {
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes "%XY" only when both X and Y are hex digits; "a%20b" becomes "a b", while "100%" and
// "%zz" stay as written.
std::string PercentDecoded(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && HexDigit(s[i + 1]) >= 0 && HexDigit(s[i + 2]) >= 0) {
      out += static_cast<char>(HexDigit(s[i + 1]) * 16 + HexDigit(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// The prefix must be given in lower case, because only s is folded.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char a = s[i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (a != prefix[i]) return false;
  }
  return true;
}

// Rejects names that could leave the pictures folder or carry a query or fragment: "/", "\", "?",
// "#", ".", ".." and the empty name.
bool IsPlainName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find_first_of("/\\?#") == std::string_view::npos;
}

}  // namespace

// The hash is unkeyed crypto_generichash, so equal bytes always give equal digits. Only the last
// part after "/" is searched for an extension. For "/x/Cat.PNG" the name is the digits followed by
// ".png". "/x/.hidden" has its dot at 0, "/x/a." has an empty extension and "a.ab cd" has a blank
// in it, so all three get the digits only.
std::string PictureFileName(std::string_view bytes, std::string_view original_path) {
  unsigned char hash[kHashBytes];
  crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(bytes.data()),
                     bytes.size(), nullptr, 0);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string name;
  for (unsigned char b : hash) {
    name += kHex[b >> 4];
    name += kHex[b & 0xF];
  }
  const size_t slash = original_path.find_last_of('/');
  const std::string_view base =
      slash == std::string_view::npos ? original_path : original_path.substr(slash + 1);
  const size_t dot = base.find_last_of('.');
  if (dot == std::string_view::npos || dot == 0) return name;
  const std::string_view ext = base.substr(dot + 1);
  if (ext.empty() || ext.size() > kMaxExtension || !std::all_of(ext.begin(), ext.end(), IsAlnum)) {
    return name;
  }
  name += '.';
  for (char c : ext) name += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return name;
}

std::string StorePicture(const std::string& data_dir, const std::string& source_path) {
  const std::string bytes = ReadFile(source_path);
  const std::string name = PictureFileName(bytes, source_path);
  const std::string folder = data_dir + kPicturesFolder;
  // Only the last folder is made; when a parent is missing, mkdir fails with ENOENT and the call
  // throws.
  if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) {
    throw std::runtime_error("cannot make the folder " + folder + ": " + Reason(errno));
  }
  const std::string path = folder + name;
  struct stat st {};
  // Because the name comes from a hash of the content, a regular file with that name and the same
  // size is taken to be this picture, and nothing is written.
  if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
      static_cast<size_t>(st.st_size) == bytes.size()) {
    return kPicturesFolder + name;
  }
  WriteNewFile(path, bytes);
  SyncDir(folder);
  SyncDir(data_dir);
  return kPicturesFolder + name;
}

std::string NotebookPictureName(std::string_view link, std::string_view data_dir) {
  std::string path;
  if (StartsWithNoCase(link, "file:")) {
    std::string_view rest = link.substr(5);
    if (rest.substr(0, 2) != "//") return {};
    rest.remove_prefix(2);
    if (StartsWithNoCase(rest, "localhost/")) rest.remove_prefix(9);
    if (rest.empty() || rest.front() != '/') return {};
    path = PercentDecoded(rest);
    const std::string folder = std::string(data_dir) + kPicturesFolder;
    if (data_dir.empty() || path.compare(0, folder.size(), folder) != 0) return {};
    path = path.substr(folder.size());
  } else {
    // sizeof counts the terminating NUL, so sizeof kPicturesFolder - 1 is the 9 characters of
    // "pictures/".
    if (link.substr(0, sizeof kPicturesFolder - 1) != kPicturesFolder) return {};
    path = std::string(link.substr(sizeof kPicturesFolder - 1));
  }
  return IsPlainName(path) ? path : std::string();
}

// Only "file:" addresses are candidates; a relative link, or a file URL outside data_dir +
// "pictures/", returns nullopt and keeps its bytes.
std::string RelativePictureLinks(std::string_view html, std::string_view data_dir) {
  return RewriteAddresses(html, [&](const PageAddress& a) -> std::optional<std::string> {
    if (!StartsWithNoCase(a.value, "file:")) return std::nullopt;
    const std::string name = NotebookPictureName(a.value, data_dir);
    if (name.empty()) return std::nullopt;
    return kPicturesFolder + name;
  });
}

// RewriteAddresses is used here only to visit the addresses: the lambda always returns nullopt,
// and the rewritten HTML is dropped. File URLs are skipped, and the empty data_dir would reject
// them anyway. A linear search keeps the first occurrence of each name.
std::vector<std::string> PictureReferences(std::string_view html) {
  std::vector<std::string> names;
  RewriteAddresses(html, [&](const PageAddress& a) -> std::optional<std::string> {
    if (StartsWithNoCase(a.value, "file:")) return std::nullopt;
    std::string name = NotebookPictureName(a.value, "");
    if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) {
      names.push_back(std::move(name));
    }
    return std::nullopt;
  });
  return names;
}

}  // namespace quor
