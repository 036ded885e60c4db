// remind [--output FOLDER] DATA_DIRECTORY: writes the list of due reminders of the notebook in
// DATA_DIRECTORY, into DATA_DIRECTORY or FOLDER. Exit statuses: see remind/remind.h.
#include <clocale>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

#include "mainwindow/core/quor_log.h"
#include "mainwindow/core/reminder_files.h"
#include "remind/remind.h"

int main(int argc, char** argv) {
  std::setlocale(LC_TIME, "");
  quor::remind::RemindSetup setup;
  int first = 1;
  if (argc > 3 && std::string(argv[1]) == "--output") {
    setup.output_dir = argv[2];
    first = 3;
  }
  // Several arguments are a data directory with blanks that reached us unquoted.
  for (int i = first; i < argc; ++i) {
    if (i > first) setup.command_line += ' ';
    setup.command_line += argv[i];
  }
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec && argc > 0) self = std::filesystem::absolute(argv[0], ec);
  setup.program_dir = self.parent_path().string();
  setup.today = quor::LocalToday();
  setup.today_text = quor::remind::ShortDateText(setup.today);
  setup.now_text = [] { return quor::GeneralDateText(std::time(nullptr)); };
  setup.warnings = &std::cerr;
  return quor::remind::RunRemind(setup);
}
