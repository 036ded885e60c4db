// The generated list pages the window writes and lets the browser load: attached pages, the
// reminders, the marked pages; and the reminder list kept in "reminder.kzd".
#include <string>

#include "mainwindow/core/list_pages.h"
#include "mainwindow/mainform.h"
#include "mainwindow/qt_text.h"
#include "mainwindow/quorw.h"
#include "mainwindow/reminder_notice.h"

namespace quor {
namespace {

// Writes a list page; a failure is shown and the browser then loads whatever the file holds.
void WriteListFile(const std::string& path, const std::string& text) {
  try {
    WritePageFile(path, text);
  } catch (const std::exception& e) {
    ShowWarning(QString::fromStdString(e.what()));
  }
}

}  // namespace

TitleRecord MainForm::ReadTitleRecord(int32_t rn) {
  TitleRecord found;
  found.ok = rdrec2(rn);
  if (found.ok) {
    found.Title = db->Title();
    found.NextRecord = db->NextRecord();
  }
  return found;
}

ResultRecord MainForm::ReadResultRecord(int32_t rn, bool with_text) {
  ResultRecord found;
  found.ok = rdrec2(rn);
  if (!found.ok) return found;
  found.Title = db->Title();
  // An excerpt is never a reason to decrypt a page.
  if (!with_text || db->Encrypted()) return found;
  try {
    db->SeekQuor(rn);
    found.Text = db->Text();
    found.has_text = true;
  } catch (const QuorError&) {
    // The title could be read and is listed; the page just has no excerpt.
  }
  return found;
}

void MainForm::ViewAttached() {
  if (PageSource != kPageDatabase) {
    ShowWarning(QStringLiteral("Only Quorvane pages can have attached pages."));
    return;
  }
  ShowAttached();
}

void MainForm::ShowAttached() {
  if (db->NextRecord() == 0) {
    ShowWarning(QStringLiteral("No attached pages."));
    return;
  }
  SaveRec();
  auto lookup = [this](int32_t rn) { return ReadTitleRecord(rn); };
  WriteListFile(SpecialFileName(4), AttachedPageText(db->Key(), StyleBlock(settings), lookup));
  OpenDocument(QStringLiteral("##ATTACHED"), true);
}

void MainForm::WriteReminderPage() {
  // The view shows each page's reminder date beside its title; the file keeps its form.
  reminder_notice_->PageStarted();
  auto lookup = [this](int32_t rn) {
    TitleRecord found = ReadTitleRecord(rn);
    if (found.ok) reminder_notice_->NoteDate(rn, db->Reminder());
    return found;
  };
  WriteListFile(SpecialFileName(6), ReminderPageText(ReminderList, StyleBlock(settings), lookup));
  reminder_notice_->PageWritten(ReminderList.FindLast());
}

void MainForm::WriteMarked() {
  auto lookup = [this](int32_t rn) { return ReadTitleRecord(rn); };
  WriteListFile(SpecialFileName(3), MarkedPageText(Marks, StyleBlock(settings), lookup));
}

void MainForm::ViewMarked() {
  SaveRec();
  OpenDocument(QStringLiteral("##MARKED"), true);
}

void MainForm::ViewReminders() {
  if (ReminderDate < LocalToday()) {
    SaveRec();
    StartReminders();
  }
  OpenDocument(QStringLiteral("##REMINDER"), true);
}

std::chrono::year_month_day MainForm::ReadRemindersFile() {
  const ReminderRead read = ReadReminders(WorkDir, LocalToday());
  for (int32_t page : read.pages) ReminderList.Add(std::to_string(page), "");
  if (!read.warning.empty()) ShowWarning(FromCp1252(read.warning));
  return read.date;
}

void MainForm::WriteRemindersFile() {
  std::vector<int32_t> pages;
  for (int k = 1; k <= ReminderList.FindLast(); ++k) {
    try {
      pages.push_back(std::stoi(ReminderList.Page(k)));
    } catch (const std::exception&) {
      // Only page numbers are ever added; anything else is passed over.
    }
  }
  try {
    WriteReminders(WorkDir, ReminderDate, pages);
  } catch (const std::exception& e) {
    ShowWarning(QString::fromStdString(e.what()));
  }
}

}  // namespace quor
