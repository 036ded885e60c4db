#include "editor/frmfind.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "mainwindow/browser.h"
#include "mainwindow/quorw.h"

namespace quor {

frmFind::frmFind(Browser& web, QString& find_text, QWidget* parent)
    : QDialog(parent), web_(web), find_text_(find_text) {
  setObjectName(QStringLiteral("frmFind"));
  setWindowTitle(QStringLiteral("Find On This Page"));
  SetHelpContext(this, kHelpFind);

  txtSearch = new QLineEdit(this);
  txtSearch->setObjectName(QStringLiteral("txtSearch"));
  txtSearch->setMinimumWidth(260);
  txtSearch->setText(find_text_);
  txtSearch->selectAll();
  auto make_button = [this](const char* name, const char* caption) {
    auto* button = new QPushButton(QString::fromLatin1(caption), this);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
  };
  cmdSearch = make_button("cmdSearch", "&Find");
  cmdSearch->setDefault(true);
  cmdNext = make_button("cmdNext", "Find &Next");
  cmdCancel = make_button("cmdCancel", "&Cancel");
  cmdHelp = make_button("cmdHelp", "&Help");

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  for (QPushButton* b : {cmdSearch, cmdNext, cmdCancel, cmdHelp}) buttons->addWidget(b);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(txtSearch);
  layout->addLayout(buttons);

  connect(cmdSearch, &QPushButton::clicked, this, [this] { Search(false); });
  connect(cmdNext, &QPushButton::clicked, this, [this] { Search(true); });
  connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(cmdHelp, &QPushButton::clicked, this, [this] { ShowFormHelp(this); });
}

QString frmFind::SearchText() const { return txtSearch->text(); }

void frmFind::Search(bool next) {
  find_text_ = SearchText();
  if (find_text_.isEmpty()) return;
  FindOptions options;
  options.from_top = find_.FromTop(next);
  const bool found = web_.FindInPage(find_text_, options);
  find_.Searched(next, found);
  if (!found) ShowInfo(QString::fromStdString(NotFoundMessage(find_text_.toStdString())));
}

}  // namespace quor
