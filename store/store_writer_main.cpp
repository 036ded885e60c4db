// quor_store_writer DIR OP...: changes a notebook through the store as the window does, for the
// crash tests (which kill it at every write step). Ops, in order:
//   edit N TEXT    page N gets TEXT (Edit, Text, Update)
//   new TITLE TEXT a new page (AddNew, Title, Text, Update)
// Exit 0 when every op was done, 1 with the store's message on standard error otherwise.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "store/quordb.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: quor_store_writer DIR [edit N TEXT | new TITLE TEXT]...\n", stderr);
    return 2;
  }
  std::vector<std::string> args(argv + 2, argv + argc);
  quor::QuorDB db;
  try {
    // The window's start: the store opened with its lock, the home page read.
    db.OpenQuor(std::string(argv[1]) + "quor", true);
    db.MoveHome();
    for (size_t i = 0; i < args.size();) {
      if (args[i] == "edit" && i + 2 < args.size()) {
        db.SeekQuor(std::atoi(args[i + 1].c_str()));
        db.Edit();
        db.SetText(args[i + 2]);
        db.Update();
      } else if (args[i] == "new" && i + 2 < args.size()) {
        db.AddNew();
        db.SetTitle(args[i + 1]);
        db.SetText(args[i + 2]);
        db.Update();
      } else {
        std::fprintf(stderr, "quor_store_writer: unknown op %s\n", args[i].c_str());
        db.CloseQuor();
        return 2;
      }
      i += 3;
    }
  } catch (const quor::QuorError& e) {
    std::fprintf(stderr, "quor_store_writer: %s\n", e.what());
    db.CloseQuor();
    return 1;
  }
  db.CloseQuor();
  return 0;
}
