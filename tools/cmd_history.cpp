// quortool history DIR N and show DIR N --version K: the earlier versions of a page, which every
// store leaves in the data file until the notebook is compacted.
#include <iostream>
#include <stdexcept>

#include "store/cp1252.h"
#include "store/page_copies.h"
#include "store/quordb.h"
#include "tools/quortool.h"
#include "tools/tool_commands.h"

namespace quor {
namespace {

struct Closer {
  QuorDB& db;
  ~Closer() { db.CloseQuor(); }
};

// The earlier versions of page `key`, newest first. A page that is gone (deleted) still has its
// copies until compaction; a number that never had a copy is "No such page".
std::vector<PageCopy> VersionsOf(QuorDB& db, int32_t key) {
  std::vector<PageCopy> copies;
  try {
    copies = db.Copies(key);
  } catch (const QuorError& e) {
    throw std::runtime_error(OneLine(e.what()));
  }
  if (copies.empty()) {
    throw std::runtime_error("Error reading page " + std::to_string(key) + ": No such page");
  }
  return EarlierVersions(copies);
}

}  // namespace

int ParseVersionNumber(const std::string& text) {
  int k = 0;
  if (text.empty() || text.size() > 7) throw UsageError("not a version number: " + text);
  for (char c : text) {
    if (c < '0' || c > '9') throw UsageError("not a version number: " + text);
    k = k * 10 + (c - '0');
  }
  if (k < 1) throw UsageError("not a version number: " + text);
  return k;
}

int RunHistory(const std::vector<std::string>& args) {
  ExpectArgs(args, 2, 2);
  const int32_t key = ParseRecordNumber(args[1]);
  QuorDB db;
  OpenNotebook(&db, args[0], false);
  Closer closer{db};
  const std::vector<PageCopy> versions = VersionsOf(db, key);
  if (versions.empty()) {
    std::cout << "Page " << key << " has no earlier versions." << std::endl;
    return kExitOk;
  }
  // K, when it was stored, the size of its text, its title.
  for (size_t i = 0; i < versions.size(); ++i) {
    const PageCopy& v = versions[i];
    std::cout << i + 1 << "\t" << ShowDate(v.Modified(), true) << "\t" << v.text_size
              << (v.text_size == 1 ? " byte" : " bytes") << (v.encrypted ? " encrypted" : "")
              << "\t" << Cp1252TitleToUtf8(v.title) << "\n";
  }
  std::cout.flush();
  return kExitOk;
}

int RunShowVersion(const std::string& dir, int32_t key, int version) {
  QuorDB db;
  OpenNotebook(&db, dir, false);
  Closer closer{db};
  const std::vector<PageCopy> versions = VersionsOf(db, key);
  if (static_cast<size_t>(version) > versions.size()) {
    throw std::runtime_error("page " + std::to_string(key) + " has no version " +
                             std::to_string(version) + " (it has " +
                             std::to_string(versions.size()) +
                             " earlier versions; quortool history lists them)");
  }
  const PageCopy& v = versions[static_cast<size_t>(version) - 1];
  PageCopyText text;
  try {
    if (v.encrypted) {
      TypedPassword password(key);
      text = db.ReadCopyAt(key, v.position, password.whole(), password.lossy());
    } else {
      text = db.ReadCopyAt(key, v.position);
    }
  } catch (const QuorError& e) {
    throw std::runtime_error(OneLine(e.what()));
  }
  std::cout << "Page:      " << key << "\n"
            << "Version:   " << version << " of " << versions.size()
            << " (1 is the newest earlier version)\n"
            << "Title:     " << Cp1252TitleToUtf8(text.title) << "\n"
            << "Modified:  " << ShowDate(v.Modified(), true) << "\n"
            << "Encrypted: " << (v.encrypted ? "yes" : "no") << "\n\n"
            << PlainLines(Cp1252ToUtf8(text.text)) << std::endl;
  return kExitOk;
}

}  // namespace quor
