/*
 * Runs one command file against the word index and leaves an answer file. RunQuorwd opens the
 * output first, reads the whole input, opens the dictionary, hands the text to ProcessCommands,
 * writes the answer with CR LF line ends, and deletes the input only when all of that worked; each
 * failure has its own exit code. ProcessCommands takes lines from CommandReader: a "$" line sets
 * the mode (and for some commands a value), and every other line is handled by the current mode.
 * The Engine carries the mode, the before and after word sets and the search state from line to
 * line. $L and $Q end the run early, and reaching the end of the text adds an empty list to the
 * answer.
 */
#include "engine/quorwd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>

namespace quor {

bool CommandReader::Next(std::string_view* line) {
  if (pos_ >= text_.size()) return false;
  // A line end is LF or CR LF and counts as one character, as in a file read in text mode: a
  // piece is complete when its line end is among the first kMaxPiece characters.
  const size_t rest = text_.size() - pos_;
  const char* start = text_.data() + pos_;
  // The window reaches two bytes past kMaxPiece so that a CR LF right after a full piece is still
  // seen. A line of exactly kMaxPiece characters is then returned as a cut piece, and its line end
  // comes back on the next call as an empty line.
  const size_t window = std::min(rest, kMaxPiece + 2);
  const char* lf = static_cast<const char*>(std::memchr(start, '\n', window));
  size_t take;
  if (lf != nullptr) {
    size_t k = static_cast<size_t>(lf - start);
    // Only a CR directly before the LF is dropped; a lone CR anywhere else stays in the line.
    size_t len = k > 0 && start[k - 1] == '\r' ? k - 1 : k;
    if (len < kMaxPiece) {
      *line = std::string_view(start, len);
      pos_ += k + 1;
      take = 0;
    } else {
      take = kMaxPiece;
    }
  } else {
    // Text with no line end in the window is handed out kMaxPiece characters at a time; the last
    // line of the text needs no line end.
    take = std::min(rest, kMaxPiece);
  }
  if (take > 0) {
    *line = std::string_view(start, take);
    pos_ += take;
  }
  // The line is cut at its first NUL, so the view and the C string copy that ProcessCommands makes
  // of it hold the same text.
  size_t nul = line->find('\0');
  if (nul != std::string_view::npos) *line = line->substr(0, nul);
  return true;
}

namespace {

unsigned long AsUnsigned(int32_t v) { return static_cast<unsigned long>(static_cast<uint32_t>(v)); }

void addit(Engine& e, const char* word, int32_t ref) {
  int32_t id = wadd(e.dict, word, ref);
  e.con.Diag(">> word id=%ld\n", static_cast<long>(id));
}

void subit(Engine& e, const char* word, int32_t ref) {
  int32_t id = wlook(e.dict, word);
  if (id <= 0) {
    e.con.Diag(">> Word <<%s>> ignored or not found\n", word);
  } else if (wsub(e.dict, id, ref) == 1) {
    e.con.Diag(">> Reference to %lu removed from word %s\n", AsUnsigned(ref), word);
  } else {
    e.con.Diag(">> No reference to %lu found for word %s\n", AsUnsigned(ref), word);
  }
}

void ignit(Engine& e, const char* word) {
  if (wstatus(e.dict, word, kStatusIgnored) == 1) {
    e.con.Diag(">> Word <<%s>> will be ignored\n", word);
  } else {
    e.con.Diag(">> Word to be ignored, <<%s>>, not found\n", word);
  }
}

// Lines of zero or one byte are skipped. After kMaxSetLines lines, mode '*' drops the rest until
// the next mode command. The set holds views into the command text, so that text must outlive the
// set.
void AddToSet(Engine& e, std::vector<std::string_view>& set, std::string_view line) {
  if (line.size() <= 1) return;
  if (set.size() >= kMaxSetLines) {
    e.con.Error("Too many words\n");
    e.mode = '*';
    return;
  }
  set.push_back(line);
}

// Sorting and then dropping duplicates lets doupdate merge both sets in a single pass.
void SortUnique(std::vector<std::string_view>& set) {
  std::sort(set.begin(), set.end());
  set.erase(std::unique(set.begin(), set.end()), set.end());
}

// doupdate: removals of words gone, then additions of new words, each in ascending order.
void doupdate(Engine& e, int32_t ref) {
  e.con.Diag(">> Update dictionary, before=%d, after=%d\n", static_cast<int>(e.before.size()),
             static_cast<int>(e.after.size()));
  SortUnique(e.before);
  SortUnique(e.after);
  // Set lines are at most one piece long; the dictionary takes them as C strings.
  char word[kMaxPiece + 1];
  auto c_str = [&word](std::string_view v) {
    std::memcpy(word, v.data(), v.size());
    word[v.size()] = '\0';
    return word;
  };
  std::vector<std::string_view> adds;
  // Merge of two sorted sets: a word only in before loses the reference, a word only in after is
  // queued, and a word in both is left alone. Example: before {AB, ZZ} and after {AB, TREE} remove
  // ZZ, add TREE and leave AB untouched.
  size_t i = 0, j = 0;
  while (i < e.before.size() || j < e.after.size()) {
    if (j >= e.after.size() || (i < e.before.size() && e.before[i] < e.after[j])) {
      subit(e, c_str(e.before[i++]), ref);
      // On a dictionary failure it returns at once with the sets not cleared; ProcessCommands then
      // stops with kFatal.
      if (e.dict.failed) return;
    } else if (i >= e.before.size() || e.after[j] < e.before[i]) {
      adds.push_back(e.after[j++]);
    } else {
      ++i;
      ++j;
    }
  }
  // Additions run only after every removal has been done.
  for (std::string_view w : adds) {
    addit(e, c_str(w), ref);
    if (e.dict.failed) return;
  }
  e.before.clear();
  e.after.clear();
}

void WriteList(const RefList& sel, std::string* answer) {
  // A count of -1 (no selection) is written as an empty list.
  const int n = std::max(sel.n, 0);
  // Each line is a 32-bit number (at most 11 characters) and its line end.
  const size_t start = answer->size();
  // Room is 3 bytes for "$L\n" and 12 per line for the count and each reference; the string is
  // trimmed afterwards. Example: {3, 17} gives "$L\n2\n3\n17\n".
  answer->resize(start + 3 + 12 * (static_cast<size_t>(n) + 1));
  char* p = answer->data() + start;
  char* const end = answer->data() + answer->size();
  std::memcpy(p, "$L\n", 3);
  p += 3;
  p = std::to_chars(p, end, n).ptr;
  *p++ = '\n';
  for (int k = 0; k < n; ++k) {
    p = std::to_chars(p, end, sel.refs[k]).ptr;
    *p++ = '\n';
  }
  answer->resize(static_cast<size_t>(p - answer->data()));
}

}  // namespace

Stop ProcessCommands(Engine& e, std::string_view text, std::string* answer) {
  CommandReader reader(text);
  std::string_view line;
  // Next returns at most kMaxPiece bytes, so the line always fits here together with its NUL.
  char cline[kMaxPiece + 1];
  while (reader.Next(&line)) {
    std::memcpy(cline, line.data(), line.size());
    cline[line.size()] = '\0';
    const char* l = cline;
    e.con.Diag(">> <<%s>>\n", l);
    if (l[0] == '$') {
      const char letter = l[1];
      // A bare "$" gives letter NUL and value 0. Otherwise the value is read from the text after
      // the letter, so "$U12" gives 12.
      const int32_t value = letter == '\0' ? 0 : atol32(l + 2);
      e.con.Diag(">> command %c, value %lu\n", letter, AsUnsigned(value));
      switch (letter) {
        case '+':
          e.after.clear();
          e.mode = '+';
          break;
        case '-':
          e.before.clear();
          e.mode = '-';
          break;
        case 'A':
        case 'S':
        case 'I':
          e.mode = letter;
          e.drecno = value;
          break;
        case 'W':
        case '?':
        case 'X':
          e.mode = letter;
          break;
        case 'R':
          // $R empties the selection before the lines that follow are handed to newlist.
          e.search.selected.n = 0;
          e.mode = 'R';
          break;
        case 'U':
          doupdate(e, value);
          break;
        case 'L':
          e.con.Diag(">> List items: %d\n", e.search.selected.n);
          WriteList(e.search.selected, answer);
          // $L ends the run here, and any commands after it are not read.
          return Stop::kList;
        case 'Q':
          e.con.Diag(">> Closing dictionary\n");
          // The dictionary is closed here, so a caller must not close it again after kQuit.
          wclose(e.dict);
          if (e.dict.failed) return Stop::kFatal;
          *answer += "$Q\n";
          return Stop::kQuit;
        case 'D':
          e.con.debug = !e.con.debug;
          e.con.Diag("\n>> debugging on (%d words ignored)\n", 0);
          break;
        default:
          break;
      }
    } else {
      switch (e.mode) {
        case '+': AddToSet(e, e.after, line); break;
        case '-': AddToSet(e, e.before, line); break;
        case 'A': addit(e, l, e.drecno); break;
        case 'S': subit(e, l, e.drecno); break;
        case 'I': ignit(e, l); break;
        case 'W': findit(e.dict, e.search, l); break;
        case '?': fpart(e.dict, e.search, l); break;
        case 'R': newlist(e.search, l); break;
        case 'X':
          wordxpr(e.dict, e.search, l);
          // A failed expression returns before its message reaches the answer.
          if (e.dict.failed) return Stop::kFatal;
          *answer += "$X\n" + e.search.xprmsg;
          break;
        default: break;  // '*': skipped until the next mode command
      }
    }
    if (e.dict.failed) return Stop::kFatal;
  }
  *answer += "$L\n0\n";
  return Stop::kEndOfFile;
}

namespace {

bool WriteAll(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A write that moves zero bytes counts as a failure, so the loop cannot spin.
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// The answer file is a text file: every "\n" becomes CR LF.
bool WriteAnswer(int fd, const std::string& answer) {
  std::string text;
  text.reserve(answer.size() + answer.size() / 2 + 2);
  size_t from = 0;
  for (size_t lf; (lf = answer.find('\n', from)) != std::string::npos; from = lf + 1) {
    text.append(answer, from, lf - from);
    text += "\r\n";
  }
  text.append(answer, from, std::string::npos);
  bool ok = WriteAll(fd, text);
  // The descriptor is closed in every case; a failed write or a failed close both give false.
  return ::close(fd) == 0 && ok;
}

bool ReadWholeFile(const std::string& path, std::string* out) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // Read straight into a string of the file's size (and more, should it grow meanwhile).
  struct stat st;
  // The buffer is one byte larger than the file, so a read that fills exactly the file size is
  // followed by a read of 0 without growing. If the file grows, the buffer doubles plus 4096.
  size_t room = ::fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0;
  out->resize(room + 1);
  size_t got = 0;
  for (;;) {
    if (got == out->size()) out->resize(2 * out->size() + 4096);
    ssize_t n = ::read(fd, out->data() + got, out->size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  out->resize(got);
  ::close(fd);
  return true;
}

void Box(Console& con, const std::string& text) { con.Error("quorwd: " + text); }

}  // namespace

int RunQuorwd(const std::string& dict_name, const std::string& in_name,
              const std::string& out_name, Console& con, bool direct) {
  const std::string infile = addextension(in_name, ".txt");
  const std::string outfile = addextension(out_name, ".txt");

  // The output is opened first so that each later failure can still leave an answer: "-1" and a
  // message for a missing input or dictionary, or an empty answer for a damaged dictionary.
  int out = ::open(outfile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (out < 0) {
    Box(con, "Could not open output file: " + outfile + "\n");
    return kExitNoOutput;
  }
  auto finish_answer = [&](const std::string& answer) {
    if (WriteAnswer(out, answer)) return true;
    Box(con, "Could not write output file: " + outfile + "\n");
    return false;
  };

  std::string commands;
  if (!ReadWholeFile(infile, &commands)) {
    finish_answer("-1\nNo input file: " + infile + "\n");
    return kExitNoInput;
  }

  auto e = std::make_unique<Engine>();
  // The console moves into the engine for the run; give_back_console moves it back before any
  // later message is written through con.
  e->con = std::move(con);
  e->dict.con = &e->con;
  e->dict.direct = direct;
  auto give_back_console = [&] { con = std::move(e->con); };

  std::string errtext;
  int rc = wopen(e->dict, dict_name, &errtext);
  if (rc != kOpened) {
    // The dictionary is closed even when the open failed.
    wclose(e->dict);
    give_back_console();
    if (rc == kOpenDamaged) {
      finish_answer("");
      return kExitFatal;
    }
    finish_answer("-1\n" + errtext + " (dictionary error)\n");
    return kExitNoDictionary;
  }

  std::string answer;
  Stop stop = ProcessCommands(*e, commands, &answer);
  // After kQuit the dictionary is already closed by $Q.
  if (stop != Stop::kQuit) wclose(e->dict);
  // A failure seen while closing also counts as fatal; the partial answer is still written.
  if (stop == Stop::kFatal || e->dict.failed) {
    give_back_console();
    finish_answer(answer);
    return kExitFatal;
  }
  bool debug = e->con.debug;
  give_back_console();
  if (!finish_answer(answer)) return kExitNoOutput;
  // The input is deleted only after the answer has been written, so a failed run leaves it for
  // another try.
  if (::unlink(infile.c_str()) != 0) {
    Box(con, "Could not delete input file: " + infile + "\n");
    return kExitNotDeleted;
  }
  if (debug) Box(con, ">> Input file has been processed and deleted\n");
  return kExitOk;
}

int QuorwdMain(int argc, char** argv) {
  Console con;
  // Three arguments after the program name are needed.
  if (argc < 4) {
    con.Error("quorwd: Expected 3 arguments: dictionary, input, output\n");
    return kExitFatal;
  }
  return RunQuorwd(argv[1], argv[2], argv[3], con);
}

}  // namespace quor
