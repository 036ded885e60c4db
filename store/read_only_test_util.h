// For tests of notebooks that cannot be written: makes a folder read-only for the running
// process, the way a read-only folder or medium is, even when the tests run as root.
//
// Taking away the write permission is enough for an ordinary user. Root (or a user mapped to
// root) writes anyway, so there the folder is bind-mounted read-only over itself, which refuses
// everyone. That mount is only tried inside a private user namespace: ctest runs the read-only
// tests a second time under `unshare -rm` (cmake/run_unshared.sh), so the mount never reaches the
// machine's own mount table and ends with the test process.
#ifndef QUOR_STORE_READ_ONLY_TEST_UTIL_H_
#define QUOR_STORE_READ_ONLY_TEST_UTIL_H_

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

namespace quor::testing {

class ReadOnlyDir {
 public:
  // Makes `dir` (and the files directly in it) read-only; see ok().
  explicit ReadOnlyDir(std::string dir) : dir_(std::move(dir)) {
    while (dir_.size() > 1 && dir_.back() == '/') dir_.pop_back();
    SetWritable(false);
    if (!Writable()) {
      ok_ = true;
      how_ = "permissions";
      return;
    }
    if (!InPrivateUserNamespace()) {
      how_ = "root ignores permissions; run under `unshare -rm` (ctest does) to test this";
      return;
    }
    if (::mount(dir_.c_str(), dir_.c_str(), nullptr, MS_BIND, nullptr) != 0) {
      how_ = "bind mount refused";
      return;
    }
    mounted_ = true;
    if (::mount(nullptr, dir_.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
      how_ = "read-only remount refused";
      return;
    }
    ok_ = !Writable();
    how_ = ok_ ? "read-only mount" : "read-only mount did not bite";
  }
  ~ReadOnlyDir() { Restore(); }
  ReadOnlyDir(const ReadOnlyDir&) = delete;
  ReadOnlyDir& operator=(const ReadOnlyDir&) = delete;

  // True when the folder now refuses writing; how() says by what means, or why not.
  bool ok() const { return ok_; }
  // Whether a test that cannot make its folder read-only fails rather than skips: in the
  // read-only run of cmake/run_unshared.sh it must be able to.
  static bool Required() { return std::getenv("QUOR_READ_ONLY_RUN") != nullptr; }
  const std::string& how() const { return how_; }

  // Makes the folder writable again (so that it can be removed).
  void Restore() {
    if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
    mounted_ = false;
    SetWritable(true);
    ok_ = false;
  }

 private:
  bool Writable() const { return ::faccessat(AT_FDCWD, dir_.c_str(), W_OK, AT_EACCESS) == 0; }

  void SetWritable(bool on) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::perms write =
        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    const fs::perm_options how = on ? fs::perm_options::add : fs::perm_options::remove;
    for (const auto& entry : fs::directory_iterator(dir_, ec)) {
      fs::permissions(entry.path(), on ? fs::perms::owner_write : write, how, ec);
    }
    fs::permissions(dir_, on ? fs::perms::owner_write : write, how, ec);
  }

  // The initial user namespace maps every id to itself; a private one made by `unshare -r`
  // maps one.
  static bool InPrivateUserNamespace() {
    std::ifstream in("/proc/self/uid_map");
    std::stringstream text;
    text << in.rdbuf();
    long long inside = -1, outside = -1, count = -1;
    text >> inside >> outside >> count;
    return count != -1 && count != 4294967295LL;
  }

  std::string dir_;
  bool ok_ = false;
  bool mounted_ = false;
  std::string how_;
};

}  // namespace quor::testing

#endif  // QUOR_STORE_READ_ONLY_TEST_UTIL_H_
