// frmFind: Search > Find On This Page. Finds a text in the page the view shows, not case
// sensitive: Find searches from the top, Find Next from the end of the last match. A match is
// selected and scrolled into view; a text that does not occur (any more) is reported and the
// dialog stays open. The text searched for is kept for the next opening.
#ifndef QUOR_EDITOR_FRMFIND_H_
#define QUOR_EDITOR_FRMFIND_H_

#include <QDialog>

#include "editor/core/page_find.h"

class QLineEdit;
class QPushButton;

namespace quor {

class Browser;

class frmFind : public QDialog {
  Q_OBJECT

 public:
  // find_text: the text last searched for (FindText); the dialog opens with it and sets it at
  // every search.
  frmFind(Browser& web, QString& find_text, QWidget* parent = nullptr);

  QString SearchText() const;

  QLineEdit* txtSearch = nullptr;
  QPushButton* cmdSearch = nullptr;
  QPushButton* cmdNext = nullptr;
  QPushButton* cmdCancel = nullptr;
  QPushButton* cmdHelp = nullptr;

 private:
  void Search(bool next);

  Browser& web_;
  QString& find_text_;
  PageFind find_;
};

}  // namespace quor

#endif  // QUOR_EDITOR_FRMFIND_H_
