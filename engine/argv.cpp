/*
 * Splits a command line into arguments by the engine's quoting rule, and unquotes an argument with
 * the engine's file name helper.
 */
#include "engine/argv.h"

#include "engine/dictio.h"

namespace quor {

int MakeArgcArgv(std::string_view command_line, std::vector<std::string>* argv) {
  argv->clear();
  // Any of space, tab, newline, vertical tab, form feed or carriage return is trimmed from the
  // end; inside the line only a plain space separates.
  auto white = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (!command_line.empty() && white(command_line.back())) command_line.remove_suffix(1);
  if (command_line.empty()) return 0;
  argv->emplace_back();
  bool quoted = false;
  for (char c : command_line) {
    if (c == '"') quoted = !quoted;
    if (c == ' ' && !quoted) {
      argv->emplace_back();
    } else {
      argv->back().push_back(c);
    }
  }
  return static_cast<int>(argv->size());
}

std::string UnquoteArgument(std::string_view argument) { return addextension(argument, ""); }

}  // namespace quor
