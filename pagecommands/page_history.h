// Page > History: the earlier versions of the shown page, which every store leaves in the data
// file until the notebook is compacted. frmHistory lists them newest first (stored, title,
// size), shows the one chosen read-only in its own view, and Restore stores it as the page's new
// text and title through the window's ordinary store (the text it replaces becomes one more
// earlier version). The rules are in pagecommands/core/page_history.h.
#pragma once

#include <QDialog>
#include <QObject>
#include <optional>
#include <string>
#include <vector>

#include "pagecommands/page_history_host.h"
#include "store/page_copies.h"

class QAction;
class QLabel;
class QPushButton;
class QTreeWidget;

namespace quor {

class Browser;

class frmHistory : public QDialog {
  Q_OBJECT

 public:
  // versions: the page's earlier versions, newest first (EarlierVersions).
  frmHistory(PageHistoryHost& host, int32_t key, const QString& page_title,
             std::vector<PageCopy> versions, QWidget* parent = nullptr);
  ~frmHistory() override;

  // The version shown when Restore was clicked.
  const std::optional<PageCopyText>& Chosen() const { return chosen_; }

  QTreeWidget* lstVersions = nullptr;
  Browser* webVersion = nullptr;
  QLabel* lblVersion = nullptr;
  QPushButton* cmdRestore = nullptr;
  QPushButton* cmdClose = nullptr;

 private:
  void ShowVersion(int row);
  // Reads the version into shown_, opening an encrypted one; false with a message for the view.
  bool ReadVersion(const PageCopy& copy, std::string* problem);
  void ShowInView(const QString& body_html);

  PageHistoryHost& host_;
  int32_t key_;
  QString page_title_;
  std::vector<PageCopy> versions_;
  std::optional<PageCopyText> shown_;
  std::optional<PageCopyText> chosen_;
  // A password typed for an encrypted version, tried first for the others; wiped on close.
  std::string password_;
  std::string old_password_;
  bool view_ready_ = false;
};

class PageHistoryCommand : public QObject {
  Q_OBJECT

 public:
  // Hooks up the menu entry "mnuPageHistory" of the host.
  explicit PageHistoryCommand(PageHistoryHost& host);

  void ShowHistory();

 private:
  PageHistoryHost& host_;
  QAction* action_ = nullptr;
};

}  // namespace quor
