/*
 * Builds the Search dialog with its controls at fixed twip positions converted to pixels: a
 * wrapping hint, an editable box listing the search history, the "Show results for each word"
 * check box and Search, Cancel and Help buttons. The Search button runs OnSearch, which checks the
 * typed text first and warns and refocuses the box on a problem; otherwise it calls the given
 * search function and accepts only when that returns true. SearchText and ShowEachWord read the
 * controls directly, so the caller can still read them after exec returns.
 */
#include "search/frmsearch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "mainwindow/qt_text.h"
#include "mainwindow/quorw.h"
#include "mainwindow/twips.h"
#include "search/core/search_text.h"

namespace quor {
namespace {

constexpr double kFontPoints = 9.75;
// The dialog's inside and its controls, in twips: left, top, width, height.
constexpr int kClientWidth = 6105;
constexpr int kClientHeight = 3045;
struct Place {
  int left, top, width, height;
};
constexpr Place kLabel1{360, 360, 3495, 975};
constexpr Place kLabel2{360, 1800, 3495, 240};
constexpr Place kSearchBox{360, 2040, 5415, 360};
constexpr Place kVerbose{360, 2760, 2655, 255};
constexpr Place kSearchButton{4560, 360, 1215, 375};
constexpr Place kCancelButton{4560, 840, 1215, 375};
constexpr Place kHelpButton{4560, 1320, 1215, 375};

}  // namespace

frmSearch::frmSearch(const QStringList& history, bool verbose, SearchFunction search,
                     QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      search_(std::move(search)) {
  setObjectName(QStringLiteral("frmSearch"));
  setWindowTitle(QStringLiteral("Search"));
  SetHelpContext(this, kHelpSearch);
  QFont font(QStringLiteral("Arial"));
  font.setPointSizeF(kFontPoints);
  setFont(font);

  // Converts each value on its own axis: left and width with the X conversion, top and height with
  // the Y one.
  auto place = [this](QWidget* w, const Place& p) {
    w->setGeometry(TwipsToPixelsX(this, p.left), TwipsToPixelsY(this, p.top),
                   TwipsToPixelsX(this, p.width), TwipsToPixelsY(this, p.height));
  };
  Label1 = new QLabel(QString::fromUtf8(kWildcardHint), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setWordWrap(true);
  Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  place(Label1, kLabel1);
  Label2 = new QLabel(QStringLiteral("Search for:"), this);
  Label2->setObjectName(QStringLiteral("Label2"));
  place(Label2, kLabel2);
  // Keeps the placed position but shrinks the label to its text.
  Label2->adjustSize();
  cboSearch = new QComboBox(this);
  cboSearch->setObjectName(QStringLiteral("cboSearch"));
  cboSearch->setEditable(true);
  // The typed text is not added to the list on Enter; the list is only the history given.
  cboSearch->setInsertPolicy(QComboBox::NoInsert);
  cboSearch->addItems(history);
  // No item selected and the edit text cleared, so the dialog opens with an empty box rather than
  // the latest search.
  cboSearch->setCurrentIndex(-1);
  cboSearch->clearEditText();
  place(cboSearch, kSearchBox);
  Label2->setBuddy(cboSearch);
  chkVerbose = new QCheckBox(QStringLiteral("Show results for each word"), this);
  chkVerbose->setObjectName(QStringLiteral("chkVerbose"));
  SetCheck(chkVerbose, verbose);
  place(chkVerbose, kVerbose);
  chkVerbose->adjustSize();
  cmdSearch = new QPushButton(QStringLiteral("&Search"), this);
  cmdSearch->setObjectName(QStringLiteral("cmdSearch"));
  // Enter in the box presses Search.
  cmdSearch->setDefault(true);
  place(cmdSearch, kSearchButton);
  cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
  cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
  place(cmdCancel, kCancelButton);
  cmdHelp = new QPushButton(QStringLiteral("&Help"), this);
  cmdHelp->setObjectName(QStringLiteral("cmdHelp"));
  place(cmdHelp, kHelpButton);
  setFixedSize(TwipsToPixelsX(this, kClientWidth), TwipsToPixelsY(this, kClientHeight));
  setSizeGripEnabled(false);

  connect(cmdSearch, &QPushButton::clicked, this, &frmSearch::OnSearch);
  connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(cmdHelp, &QPushButton::clicked, this, [this] { ShowFormHelp(this); });
  cboSearch->setFocus();
}

QString frmSearch::SearchText() const { return cboSearch->currentText(); }

bool frmSearch::ShowEachWord() const { return CheckValue(chkVerbose); }

void frmSearch::OnSearch() {
  // The text is checked in its Windows-1252 form as typed into the dialog; the problem text is
  // shown as a warning and nothing is searched.
  if (const auto problem = SearchTextProblem(ToCp1252(SearchText()), SearchFrom::kDialog)) {
    ShowWarning(FromCp1252(*problem));
    cboSearch->setFocus();
    return;
  }
  // With no search function, or when it returns false, the dialog stays open with the typed text.
  if (search_ && search_(SearchText(), ShowEachWord())) accept();
}

}  // namespace quor
