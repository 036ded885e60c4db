// Helpers shared by the search core's tests.
#pragma once

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace quor::testing {

inline std::string ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Words "W00000" ... in ascending order.
inline std::vector<std::string> Numbered(int first, int count) {
  std::vector<std::string> words;
  for (int i = first; i < first + count; ++i) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "W%05d", i);
    words.push_back(buf);
  }
  return words;
}

}  // namespace quor::testing
