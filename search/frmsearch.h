// frmSearch: the Search dialog (Search > Find Words). Its Search button refuses an empty
// text ("Enter the search words first.") and otherwise hands the text and the check box to
// the search function it was given; it closes only when that search succeeded, so a failing
// search leaves the dialog open with the typed text.
#pragma once

#include <QDialog>
#include <QStringList>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace quor {

class frmSearch : public QDialog {
  Q_OBJECT

 public:
  // Runs a search of the typed text with the state of "Show results for each word"; true
  // when the engine answered.
  using SearchFunction = std::function<bool(const QString& typed, bool verbose)>;

  // history: the search history, the most recent search first; verbose: the check box.
  frmSearch(const QStringList& history, bool verbose, SearchFunction search,
            QWidget* parent = nullptr);

  QString SearchText() const;
  bool ShowEachWord() const;

  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QComboBox* cboSearch = nullptr;
  QCheckBox* chkVerbose = nullptr;
  QPushButton* cmdSearch = nullptr;
  QPushButton* cmdCancel = nullptr;
  QPushButton* cmdHelp = nullptr;

 private:
  void OnSearch();

  SearchFunction search_;
};

}  // namespace quor
