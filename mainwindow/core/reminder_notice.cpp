#include "mainwindow/core/reminder_notice.h"

namespace quor {
namespace {

// A CSS string: the text between double quotes, with what would end or break it escaped.
std::string CssString(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\r':
        out += "\\d ";
        break;
      case '\n':
        out += "\\a ";
        break;
      default:
        out += c;
    }
  }
  out += '"';
  return out;
}

}  // namespace

std::string DuePagesText(int32_t count) {
  if (count <= 0) return {};
  if (count == 1) return "1 page due";
  return std::to_string(count) + " pages due";
}

std::string ReminderDateCaption(std::string_view date_text) {
  return "(due " + std::string(date_text) + ")";
}

std::vector<ReminderDateRule> ReminderDateRules(const std::vector<ReminderDateEntry>& entries) {
  std::vector<ReminderDateRule> rules;
  for (const ReminderDateEntry& entry : entries) {
    if (entry.date_text.empty()) continue;
    // An inline block is out of its link's underline, and its margin keeps it apart from the
    // title.
    rules.push_back({"a[href=\"quor:" + std::to_string(entry.page) + "\"]::after",
                     "content:" + CssString(ReminderDateCaption(entry.date_text)) +
                         "; display:inline-block; margin-left:1em; color:#666666"});
  }
  return rules;
}

std::string SessionBusAddress(std::string_view env_address, std::string_view runtime_dir,
                              bool runtime_bus_exists) {
  if (!env_address.empty()) return std::string(env_address);
  if (runtime_dir.empty() || !runtime_bus_exists) return {};
  std::string path(runtime_dir);
  if (path.back() != '/') path += '/';
  return "unix:path=" + path + "bus";
}

}  // namespace quor
