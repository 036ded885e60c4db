#include "editor/core/format_rules.h"

#include <cstdio>

namespace quor {

std::optional<FormatCommand> FindFormatCommand(std::string_view object_name) {
  for (const FormatCommand& c : kFormatCommands) {
    if (c.object_name == object_name) return c;
  }
  return std::nullopt;
}

std::string HtmlColor(uint32_t value) {
  char hex[7];
  std::snprintf(hex, sizeof hex, "%06X", static_cast<unsigned>(value & 0xFFFFFFu));
  // The digits run blue, green, red; HTML wants red first.
  return std::string("#") + std::string(hex + 4, 2) + std::string(hex + 2, 2) + std::string(hex, 2);
}

namespace {

std::string Number(int value, int width) {
  std::string s = std::to_string(value);
  while (static_cast<int>(s.size()) < width) s.insert(s.begin(), '0');
  return s;
}

const std::string& Pick(const std::array<std::string, 12>& names, int month) {
  static const std::string kNone;
  return (month >= 1 && month <= 12) ? names[static_cast<size_t>(month - 1)] : kNone;
}

const std::string& PickDay(const std::array<std::string, 7>& names, int weekday) {
  static const std::string kNone;
  return (weekday >= 1 && weekday <= 7) ? names[static_cast<size_t>(weekday - 1)] : kNone;
}

bool HasAmPm(std::string_view format) {
  bool quoted = false;
  for (char c : format) {
    if (c == '\'') quoted = !quoted;
    if (!quoted && (c == 'A' || c == 'a')) return true;
  }
  return false;
}

}  // namespace

std::string FormatDateTime(const DateTimeParts& when, std::string_view format,
                           const LocaleNames& names) {
  const bool twelve_hour = HasAmPm(format);
  std::string out;
  size_t i = 0;
  while (i < format.size()) {
    const char c = format[i];
    if (c == '\'') {
      // Quoted text; '' stands for one quote, inside quotes or out.
      if (i + 1 < format.size() && format[i + 1] == '\'') {
        out += '\'';
        i += 2;
        continue;
      }
      ++i;
      while (i < format.size()) {
        if (format[i] == '\'') {
          if (i + 1 < format.size() && format[i + 1] == '\'') {
            out += '\'';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        out += format[i++];
      }
      continue;
    }
    size_t run = 1;
    while (i + run < format.size() && format[i + run] == c) ++run;
    switch (c) {
      case 'd':
        if (run >= 4) {
          out += PickDay(names.long_days, when.weekday), run = 4;
        } else if (run == 3) {
          out += PickDay(names.short_days, when.weekday);
        } else {
          out += Number(when.day, static_cast<int>(run));
        }
        break;
      case 'M':
        if (run >= 4) {
          out += Pick(names.long_months, when.month), run = 4;
        } else if (run == 3) {
          out += Pick(names.short_months, when.month);
        } else {
          out += Number(when.month, static_cast<int>(run));
        }
        break;
      case 'y':
        if (run >= 4) {
          out += Number(when.year, 4), run = 4;
        } else if (run >= 2) {
          out += Number(when.year % 100, 2), run = 2;
        } else {
          out += c;
        }
        break;
      case 'h':
      case 'H': {
        run = run >= 2 ? 2 : 1;
        int hour = when.hour;
        if (c == 'h' && twelve_hour) hour = hour % 12 == 0 ? 12 : hour % 12;
        out += Number(hour, static_cast<int>(run));
        break;
      }
      case 'm':
        run = run >= 2 ? 2 : 1;
        out += Number(when.minute, static_cast<int>(run));
        break;
      case 's':
        run = run >= 2 ? 2 : 1;
        out += Number(when.second, static_cast<int>(run));
        break;
      case 'A':
      case 'a': {
        // "AP"/"ap" and "A"/"a" all stand for the locale's AM or PM text.
        const bool pair = i + 1 < format.size() && (format[i + 1] == 'P' || format[i + 1] == 'p');
        run = pair ? 2 : 1;
        const std::string& text = when.hour < 12 ? names.am : names.pm;
        if (c == 'a') {
          for (char t : text) out += static_cast<char>(t >= 'A' && t <= 'Z' ? t - 'A' + 'a' : t);
        } else {
          out += text;
        }
        break;
      }
      case 't':
        run = 1;
        out += when.zone;
        break;
      default:
        out.append(run, c);
        break;
    }
    i += run;
  }
  return out;
}

std::string DateText(const DateTimeParts& when, std::string_view short_date,
                     const LocaleNames& names) {
  return FormatDateTime(when, short_date, names);
}

std::string DateTimeText(const DateTimeParts& when, std::string_view short_date,
                         std::string_view long_time, const LocaleNames& names) {
  return FormatDateTime(when, short_date, names) + " " + FormatDateTime(when, long_time, names);
}

}  // namespace quor
