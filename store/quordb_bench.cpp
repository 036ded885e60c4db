// Times QuorDB on a notebook near the data file's 16,777,215-byte limit: opening, reading random
// pages, storing edited pages, opening an encrypted page. Run by hand; prints medians.
//
// Usage: quordb_bench [NOTEBOOK_DIR]
//   With a directory holding quor.qdb and quor.ix0 (for example one made by
//   tools/bench/make_notebook.sh), a copy of it is measured. Without one, a notebook of about
//   10,000 page-sized pieces of the Python HTML documentation (/usr/share/doc/python3.11/html) is
//   written first, straight through the record layout.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "store/cp1252.h"
#include "store/quordb.h"
#include "store/record_format.h"

namespace fs = std::filesystem;
using quor::QuorDB;

namespace {

constexpr int64_t kTargetBytes = 16'300'000;
constexpr size_t kPieceBytes = 1500;
constexpr char kDocDir[] = "/usr/share/doc/python3.11/html";

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Page-sized pieces of the documentation's bodies, cut at tag boundaries, as Windows-1252 with
// CR LF line ends.
std::vector<std::string> Pieces() {
  std::vector<fs::path> files;
  for (const auto& e : fs::recursive_directory_iterator(kDocDir))
    if (e.is_regular_file() && e.path().extension() == ".html") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  std::vector<std::string> pieces;
  int64_t total = 0;
  for (const fs::path& f : files) {
    std::string html = ReadAll(f);
    size_t b = html.find("<body");
    size_t e = html.rfind("</body>");
    if (b == std::string::npos || e == std::string::npos || e <= b) continue;
    b = html.find('>', b) + 1;
    std::string body = quor::Utf8ToCp1252Text(std::string_view(html).substr(b, e - b));
    std::string crlf;
    for (char c : body) {
      if (c == '\r') continue;
      if (c == '\n')
        crlf += "\r\n";
      else
        crlf += c;
    }
    for (size_t at = 0; at < crlf.size();) {
      size_t end = std::min(crlf.size(), at + kPieceBytes);
      size_t tag = crlf.find('<', end);
      end = tag == std::string::npos ? crlf.size() : tag;
      std::string piece = crlf.substr(at, end - at);
      at = end;
      std::string err;
      if (!quor::TextFitsBody(piece, &err)) continue;
      total += static_cast<int64_t>(piece.size()) + 120;
      pieces.push_back(std::move(piece));
      if (total > kTargetBytes) return pieces;
    }
  }
  return pieces;
}

// Writes a notebook of the pieces directly in the record layout (no flush per page).
void MakeNotebook(const fs::path& dir) {
  const std::vector<std::string> pieces = Pieces();
  std::string data;
  std::string index(3, '\0');
  quor::FileHeader fh;
  data = quor::FormatFileHeader(fh) + "\r\n";
  int32_t key = 0;
  std::string stamp;
  quor::StampText(quor::NowValue(), &stamp);
  for (const std::string& piece : pieces) {
    quor::RecordHeader h;
    h.key = ++key;
    h.created = stamp.substr(0, 8);
    h.modified = stamp;
    const std::string copy = quor::FormatRecordCopy(h, "Piece " + std::to_string(key), piece);
    if (static_cast<int64_t>(data.size() + copy.size()) > kTargetBytes) {
      --key;
      break;
    }
    unsigned char entry[3];
    quor::EncodeIndexEntry(static_cast<int64_t>(data.size()) + 1, entry);
    index.append(reinterpret_cast<char*>(entry), 3);
    data += copy;
  }
  fh.last = key;
  fh.home_key = 1;
  data.replace(0, quor::kFileHeaderLength, quor::FormatFileHeader(fh));
  std::ofstream(dir / "quor.qdb", std::ios::binary) << data;
  std::ofstream(dir / "quor.ix0", std::ios::binary) << index;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Median time of `runs` calls, in microseconds.
double Time(int runs, const std::function<void(int)>& op) {
  std::vector<double> us;
  for (int i = 0; i < runs; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    op(i);
    auto t1 = std::chrono::steady_clock::now();
    us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
  }
  return Median(us);
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path work = fs::temp_directory_path() / ("quordb_bench_" + std::to_string(::getpid()));
  fs::create_directories(work);
  auto t0 = std::chrono::steady_clock::now();
  if (argc > 1) {
    fs::copy_file(fs::path(argv[1]) / "quor.qdb", work / "quor.qdb");
    fs::copy_file(fs::path(argv[1]) / "quor.ix0", work / "quor.ix0");
  } else {
    MakeNotebook(work);
  }
  const double made_s =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  const std::string base = (work / "quor").string();
  std::printf("notebook: %s, data file %lld bytes (%.1f s to %s)\n", work.c_str(),
              static_cast<long long>(fs::file_size(work / "quor.qdb")), made_s,
              argc > 1 ? "copy" : "write");

  QuorDB db;
  const double open_us = Time(50, [&](int) {
    db.OpenQuor(base, true);
    db.CloseQuor();
  });
  db.OpenQuor(base, true);
  const int32_t last = db.Last();
  std::vector<int32_t> keys;
  for (int32_t k = 1; k <= last; ++k)
    if (db.Exists(k)) keys.push_back(k);
  std::mt19937 rng(12345);
  auto random_key = [&]() { return keys[rng() % keys.size()]; };
  size_t bytes_read = 0;
  const double seek_us = Time(5000, [&](int) {
    db.SeekQuor(random_key());
    bytes_read += db.Text().size();
  });
  const double title_us = Time(5000, [&](int) { db.SeekTitle(random_key()); });
  const double exists_us = Time(5000, [&](int) { (void)db.Exists(random_key()); });

  // An encrypted page: storing it once, then opening it with its password.
  db.SeekQuor(keys.front());
  db.Edit();
  db.SetEncrypted(true);
  db.SetPassword("benchmark password");
  double seal_us = 0, open_enc_us = 0;
  try {
    auto a = std::chrono::steady_clock::now();
    db.Update();
    seal_us =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - a).count();
    open_enc_us = Time(5, [&](int) {
      db.SetPassword("");  // forget the derived key, as opening another page does
      db.SeekQuor(keys.front());
      db.Decrypt("benchmark password");
    });
  } catch (const quor::QuorError& e) {
    std::printf("encrypted page: %s\n", e.what());
  }
  // Updates until the data file is full (each appends one copy of a page); the last ones are
  // refused before anything is written.
  std::vector<double> update_us;
  int refused = 0;
  for (int i = 0; i < 1000 && refused < 3; ++i) {
    db.SeekQuor(random_key());
    db.Edit();
    db.SetText(db.Text() + "<p>edit " + std::to_string(i) + "</p>");
    auto a = std::chrono::steady_clock::now();
    try {
      db.Update();
    } catch (const quor::QuorError& e) {
      if (refused++ == 0) std::printf("refused after %d stores: %s\n", i, e.what());
      continue;
    }
    update_us.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - a).count());
  }

  db.CloseQuor();

  std::printf("pages: %zu, last record number %d\n", keys.size(), last);
  std::printf("OpenQuor + CloseQuor  median %10.1f us (50 runs)\n", open_us);
  std::printf("SeekQuor random page  median %10.1f us (5000 runs, %.0f bytes of text on average)\n",
              seek_us, static_cast<double>(bytes_read) / 5000);
  std::printf("SeekTitle random page median %10.1f us (5000 runs)\n", title_us);
  std::printf("Exists random page    median %10.1f us (5000 runs)\n", exists_us);
  std::printf("Update edited page    median %10.1f us (%zu stored, %d refused as full)\n",
              Median(update_us), update_us.size(), refused);
  std::printf("Update, first encrypted store (key derivation) %10.1f us\n", seal_us);
  std::printf("SeekQuor + Decrypt encrypted page median %10.1f us (5 runs)\n", open_enc_us);
  std::printf("data file after: %lld bytes\n",
              static_cast<long long>(fs::file_size(work / "quor.qdb")));
  fs::remove_all(work);
  return 0;
}
