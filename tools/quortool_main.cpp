// quortool: create, check, compact, import, export and list notebooks from the command line.
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "tools/cmd_backup.h"
#include "tools/cmd_reindex.h"
#include "tools/quortool.h"
#include "tools/tool_commands.h"

namespace {

using quor::Subcommand;

// Every subcommand, in the order --help lists them. Adding one is one row here.
constexpr Subcommand kSubcommands[] = {
    {"create", "create DIR", "make a new notebook with its welcome page in DIR", quor::RunCreate},
    {"check", "check DIR", "check the data file, its index and the word index; list every fault",
     quor::RunCheck},
    {"compact", "compact DIR", "drop old and deleted copies of pages (not while open elsewhere)",
     quor::RunCompact},
    {"repair", "repair DIR",
     "keep every page of a damaged notebook that can be read; say what was lost", quor::RunRepair},
    {"import", "import DIR FILE...",
     "store each HTML, Markdown or text file as a new page; print its number",
     quor::RunImport},
    {"export", "export DIR OUTDIR [--site]",
     "write each page as OUTDIR/N.html (UTF-8); --site adds index.html and links between them",
     quor::RunExport},
    {"list", "list DIR", "print the number, state and title of every page", quor::RunList},
    {"show", "show DIR N [--version K]",
     "print the header fields and text of page N, or its earlier version K", quor::RunShow},
    {"history", "history DIR N",
     "list the earlier versions of page N, newest first, numbered K = 1, 2, ...",
     quor::RunHistory},
    {"reindex", "reindex DIR", "rebuild the word index from every page", quor::RunReindex},
    {"search", "search DIR \"words\"", "search the word index; print each page found",
     quor::RunSearch},
    {"backup", "backup DIR", "copy the notebook into DIR/backups/; print the folder made",
     quor::RunBackup},
};

// Each usage string is padded to 28 columns so the help texts line up; usage and help are printed
// with a precision taken from their sizes, so they need not end in a NUL.
void PrintHelp(std::FILE* out) {
  std::fprintf(out, "usage: quortool COMMAND ARGS...\n\nCommands:\n");
  for (const Subcommand& c : kSubcommands) {
    std::fprintf(out, "  %-28.*s %.*s\n", static_cast<int>(c.usage.size()), c.usage.data(),
                 static_cast<int>(c.help.size()), c.help.data());
  }
  // The exit-status legend here is checked by the tests (for example the exit-3 line), so it must
  // stay in step with the codes that main and the commands return.
  std::fprintf(out,
               "\nDIR is a notebook's data directory (files quor.qdb, quor.ix0, quor.ixA/B/C).\n"
               "import reads UTF-8 or Windows-1252 files (the file's <meta> charset, else UTF-8\n"
               "when valid); the title comes from <title>, the text is the inner HTML of <body>.\n"
               "FILE.md and FILE.markdown are read as Markdown (title: the first heading), FILE.txt\n"
               "as plain text (title: the file name). Relative links between the files imported\n"
               "together become links between their pages, those to other files \"file:\" links.\n"
               "export writes UTF-8 files with <meta charset=\"utf-8\">; encrypted pages are\n"
               "skipped; the pictures kept in the notebook go to OUTDIR/pictures/. With --site\n"
               "the pages get the notebook's page style, Previous and Next links and working\n"
               "page links, and index.html lists every page.\n"
               "show asks for the password of an encrypted page on the terminal.\n"
               "Every store of a page keeps the copy it replaces as an earlier version until\n"
               "compact drops them: history lists them, K = 1 being the newest (the one stored\n"
               "just before the page as it reads now); show DIR N --version K prints one.\n"
               "create and import also rebuild the word index, so that searches find the pages.\n"
               "repair keeps the damaged files beside the repaired ones (quor.qdb.damaged).\n"
               "\nExit status: 0 done (check: sound, harmless findings only; repair: nothing\n"
               "lost), 1 faults found, pages lost or the operation failed, 2 wrong command line,\n"
               "3 import stored its pages but could not put their words in the word index\n"
               "(quortool reindex DIR does it).\n");
}

}  // namespace

// Dispatch: the first argument selects a row of kSubcommands, and the rest of the arguments go to
// that row's run function.
int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // With no arguments, the help goes to stderr and the exit status means a wrong command line (2
  // in the tests).
  if (args.empty()) {
    PrintHelp(stderr);
    return quor::kExitUsage;
  }
  // Only a top-level --help, -h or help prints the help to stdout with status 0.
  if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    PrintHelp(stdout);
    return quor::kExitOk;
  }
  // Rows are compared in table order; a name that matches no row falls through to the
  // unknown-command error below.
  for (const Subcommand& c : kSubcommands) {
    if (args[0] != c.name) continue;
    std::vector<std::string> rest(args.begin() + 1, args.end());
    // Only a lone --help or -h counts as a request for help; with other arguments beside it, the
    // word goes to the command as it stands.
    if (rest.size() == 1 && (rest[0] == "--help" || rest[0] == "-h")) {
      std::printf("usage: quortool %.*s\n%.*s\n", static_cast<int>(c.usage.size()), c.usage.data(),
                  static_cast<int>(c.help.size()), c.help.data());
      return quor::kExitOk;
    }
    try {
      // What a run that died left behind is dealt with before anything reads the notebook.
      // check puts right and reports what it found itself.
      if (c.name != "create" && c.name != "check" && !rest.empty()) {
        // Needs DIR as rest[0], so it is skipped when no argument was given and that command's own
        // usage error reports it; the flag is false only for reindex and import.
        quor::RecoverBeforeCommand(rest[0], c.name != "reindex" && c.name != "import");
      }
      return c.run(rest);
    } catch (const quor::UsageError& e) {
      std::fprintf(stderr, "quortool: %s\nusage: quortool %.*s\n", e.what(),
                   static_cast<int>(c.usage.size()), c.usage.data());
      return quor::kExitUsage;
    } catch (const std::exception& e) {
      // stdout is flushed first, so whatever the command already printed comes out before the
      // error when both streams go to the same place.
      std::fflush(stdout);
      std::fprintf(stderr, "quortool: %s\n", e.what());
      // Any other exception is an operation failure, exit status 1.
      return quor::kExitFailed;
    }
  }
  // No row matched: exit 2, and the message names the command as typed.
  std::fprintf(stderr, "quortool: unknown command \"%s\" (quortool --help lists them)\n",
               args[0].c_str());
  return quor::kExitUsage;
}
