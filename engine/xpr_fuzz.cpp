// The expression parser: any line (as the command file delivers it, at most 127 bytes) against
// a small index. The selection must stay within its bounds and ascending.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/fuzz_util.h"

namespace {

struct Fixture {
  quor::fuzzing::FuzzFolder folder;
  std::unique_ptr<quor::Engine> e = std::make_unique<quor::Engine>();
  Fixture() {
    folder.WriteEmptyIndex(5);
    std::string answer;
    folder.Run(
        "$-\n$+\nGROW\nGROWING\nPLANT\nA1\nTHE\n$U1\n$-\n$+\nGROW\nTREE\nSTONE\n$U2\n"
        "$-\n$+\nGROWN\nTREE\n\xC9T\xC9\n1000\nA/B\n$U3\n$I\nTHE\n",
        &answer);
    e->con.capture = true;
    e->dict.con = &e->con;
    std::string err;
    if (quor::wopen(e->dict, folder.base(), &err) != quor::kOpened) std::abort();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Fixture f;
  std::string line(reinterpret_cast<const char*>(data), size < 127 ? size : 127);
  line = line.substr(0, line.find('\0'));
  quor::Search& s = f.e->search;
  // Half of the inputs start from an earlier selection, for leading operators.
  s.selected.n = size % 2 == 0 ? 0 : 1;
  s.selected.refs[0] = 2;
  quor::wordxpr(f.e->dict, s, line.c_str());
  if (f.e->dict.failed) std::abort();
  if (s.selected.n < -1 || s.selected.n > quor::kMaxSelection || s.held != 0) std::abort();
  for (int i = 1; i < s.selected.n; ++i) {
    if (s.selected.refs[i - 1] > s.selected.refs[i]) std::abort();
  }
  f.e->con.err.clear();
  return 0;
}
