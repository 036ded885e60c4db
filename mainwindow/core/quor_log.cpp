/*
 * Writes the diagnostic log only when needed. InitLog resets the state, and the first WriteLog
 * with the switch on opens the file and writes the four header lines. Each message is then
 * numbered and flushed, and CloseLog adds the closing lines.
 */
#include "mainwindow/core/quor_log.h"

namespace quor {

std::string VersionText(int major, int minor) {
  char text[32];
  // %02d pads the minor version, so 3 and 8 give "3.08".
  std::snprintf(text, sizeof text, "%d.%02d", major, minor);
  return text;
}

std::string GeneralDateText(std::time_t when) {
  std::tm parts{};
  localtime_r(&when, &parts);
  char text[128];
  // strftime returns 0 when the text does not fit in 128 bytes, which gives an empty string.
  const std::size_t n = std::strftime(text, sizeof text, "%x %X", &parts);
  return std::string(text, n);
}

QuorLog::QuorLog() : now_([] { return GeneralDateText(std::time(nullptr)); }) {}

QuorLog::~QuorLog() {
  if (file_ != nullptr) std::fclose(file_);
}

void QuorLog::InitLog(LogSetup setup) {
  // An earlier file is closed without its closing lines.
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  setup_ = std::move(setup);
  count_ = 0;
  log_on_ = false;
  open_failed_ = false;
}

void QuorLog::Put(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), file_);
  std::fwrite("\r\n", 1, 2, file_);
}

void QuorLog::OpenLog() {
  // "wb" truncates an existing file, so each run replaces the previous log.
  file_ = std::fopen(setup_.path.c_str(), "wb");
  if (file_ == nullptr) {
    // One attempt per run: a data directory that cannot take the log should not cost a failed
    // create for every later message.
    open_failed_ = true;
    return;
  }
  Put(setup_.title + " Version " + setup_.version_text);
  Put("Program location: " + setup_.program_dir);
  Put("Data location: " + setup_.data_dir);
  Put("Opened at " + now_());
}

void QuorLog::WriteLog(std::string_view text) {
  if (!log_on_) return;
  if (file_ == nullptr) {
    if (open_failed_) return;
    OpenLog();
    if (file_ == nullptr) return;
  }
  ++count_;
  if (setup_.blank_line_before_message) Put("");
  std::string line = std::to_string(count_) + ". ";
  line.append(text);
  Put(line);
  std::fflush(file_);
}

void QuorLog::CloseLog() {
  if (file_ == nullptr) return;
  Put("");
  Put("Closed at " + now_());
  std::fclose(file_);
  file_ = nullptr;
}

}  // namespace quor
