// Splitting a raw command line into arguments, the engine's own rule, so that a program that
// builds an engine command line can start it directly, without a shell.

#ifndef QUOR_ENGINE_ARGV_H_
#define QUOR_ENGINE_ARGV_H_

#include <string>
#include <string_view>
#include <vector>

namespace quor {

// Splits `command_line` into *argv (replaced): trailing white space is removed; every space
// outside double quotes separates two arguments (two spaces in a row give an empty argument);
// a double quote switches quoting on and off and stays part of the argument. The first
// argument is the program. An empty (or all white space) line gives no arguments. Returns the
// number of arguments (argc).
int MakeArgcArgv(std::string_view command_line, std::vector<std::string>* argv);

// An argument without its surrounding double quotes, by the rule the engine uses for its file
// names: when the last character is '"', the first and the last character are dropped.
std::string UnquoteArgument(std::string_view argument);

}  // namespace quor

#endif  // QUOR_ENGINE_ARGV_H_
