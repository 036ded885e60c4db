// Feeds arbitrary bytes to the word readers, the update command builder and the answer parser:
// any input must give a word list (every word non-empty, upper case, a text word at most 25
// characters) and never a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "search/core/run_engine.h"
#include "search/core/words1.h"

namespace {

// Comment removal as the plain loop: while a "<!--" is left, cut it up to the first "-->" after
// it (or to the end).
std::string StripCommentsSlowly(std::string text) {
  for (;;) {
    std::size_t open = text.find("<!--");
    if (open == std::string::npos) return text;
    std::size_t close = text.find("-->", open + 4);
    text = close == std::string::npos ? text.substr(0, open)
                                      : text.substr(0, open) + text.substr(close + 3);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string text(input);
  if (size < 4096) {
    std::string stripped = text;
    quor::StripComments(&stripped);
    if (stripped != StripCommentsSlowly(text)) std::abort();
  }
  for (bool title : {false, true}) {
    std::string list = title ? quor::TitleWords(text) : quor::TextWords(text);
    for (const std::string& word : quor::WordListLines(list)) {
      if (word.empty() || quor::UpperCase1252(word) != word) std::abort();
      if (!title && word.size() > quor::kMaxTextWordLength) std::abort();
    }
  }
  std::size_t pos = 1;
  std::size_t last = 0;
  while (!quor::NextTextWord(text, &pos).empty()) {
    if (pos <= last) std::abort();  // every word moves the reader on
    last = pos;
  }
  std::size_t half = size / 2;
  quor::SaveCommandText(input.substr(0, half), input.substr(half), input.substr(half),
                        input.substr(0, half), size % 2 == 1, 1);
  std::string err;
  quor::ParseAnswer(input, &err);
  return 0;
}
