// quorview: the notebook's window.
//
//   quorview [--log] [--page N] [NOTEBOOK]
//
// NOTEBOOK is a notebook folder or a data directory file to read instead of "datadir.kzd" in the
// program's directory; a relative name is taken from the current directory. Exit status 0 after
// a normal close, or when the notebook was open in another window of this user, which came to
// the front (showing page N) instead; 1 when start-up failed, 2 for a bad command line.
#include <QApplication>
#include <QStringList>
#include <cstdio>
#include <optional>
#include <string>

#include "mainwindow/browser.h"
#include "mainwindow/core/restart.h"
#include "mainwindow/mainform.h"
#include "mainwindow/quorw.h"

namespace {

constexpr int kExitUsage = 2;

constexpr char kUsage[] =
    "Usage: quorview [--log] [--page N] [NOTEBOOK]\n"
    "Opens the Quorvane notebook window.\n"
    "\n"
    "  NOTEBOOK    a notebook folder (as made by \"quortool create DIR\"), or a data\n"
    "              directory file (its first line is 231, its second the notebook's folder)\n"
    "              read instead of \"datadir.kzd\" in the program's directory. A relative\n"
    "              name is taken from the current directory; a name that cannot be used is\n"
    "              an error\n"
    "  --log       write warnings and errors of this run to \"quor.log\" in the notebook\n"
    "  --page N    show page N first instead of the home page\n"
    "  --help      show this help and exit\n"
    "  --version   show the version and exit\n"
    "\n"
    "Without NOTEBOOK or \"datadir.kzd\", the notebook folder comes from the setting DataDir\n"
    "(~/.config/Quorvane/Quorvane.conf, group [Settings]). When none is set, the first run\n"
    "creates a new notebook with a welcome page in ~/.local/share/Quorvane/ (the XDG data home)\n"
    "and records it there. A configured folder that is missing or holds no notebook is offered\n"
    "to be made again.\n"
    "\n"
    "A notebook you may read but not write opens read-only; its settings and reminder lists are\n"
    "then kept in ~/.config/Quorvane/notebooks/.\n"
    "\n"
    "A notebook already open in another quorview window of yours is not opened twice: that\n"
    "window comes to the front instead, showing page N when --page N is given.\n";

}  // namespace

int main(int argc, char** argv) {
  quor::StartOptions options;
  std::string notebook;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (arg == "--version") {
      std::printf("quorview %d.%02d\n", QUOR_VERSION_MAJOR, QUOR_VERSION_MINOR);
      return 0;
    }
    if (arg == "--log") {
      options.log_on = true;
    } else if (arg == quor::kPageOption) {
      const std::optional<int32_t> page =
          i + 1 < argc ? quor::ParsePageOption(argv[i + 1]) : std::nullopt;
      if (!page) {
        std::fprintf(stderr, "quorview: --page needs a page number from 1 to 999999\n%s", kUsage);
        return kExitUsage;
      }
      options.start_page = *page;
      ++i;
    } else if (arg.size() > 1 && arg[0] == '-' && arg != "-") {
      std::fprintf(stderr, "quorview: unknown option %s\n%s", arg.c_str(), kUsage);
      return kExitUsage;
    } else {
      if (!notebook.empty()) notebook += ' ';
      notebook += arg;
    }
  }
  options.data_file_arg = notebook;
  options.show_at_start = true;
  options.single_window = true;

  quor::Browser::UseSoftwareDrawing();
  quor::Browser::RegisterSchemes();
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  QApplication::setOrganizationName(QStringLiteral("Quorvane"));
  QApplication::setApplicationName(QStringLiteral("Quorvane"));
  QApplication::setApplicationVersion(quor::VersionText());
  QApplication::setDesktopFileName(QStringLiteral("io.github.quorvane.Quorvane"));

  quor::MainForm window(options);
  window.Load();
  // The notebook was open in another window, which came to the front instead.
  if (window.HandedOver()) return 0;
  window.show();
  return app.exec();
}
