// quortool's word index subcommands: rebuilding the word index and searching it.
#pragma once

#include <string>
#include <vector>

namespace quor {

int RunReindex(const std::vector<std::string>& args);  // reindex DIR
int RunSearch(const std::vector<std::string>& args);   // search DIR "words"

}  // namespace quor
