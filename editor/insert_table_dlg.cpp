#include "editor/insert_table_dlg.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "editor/core/table_html.h"
#include "mainwindow/quorw.h"

namespace quor {
namespace {

template <typename T>
T* Named(T* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

}  // namespace

InsertTableDlg::InsertTableDlg(bool labels, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("InsertTableDlg"));
  setWindowTitle(QStringLiteral("Insert A Table"));
  SetHelpContext(this, kHelpTable);

  Rows = Named(new QLineEdit(QStringLiteral("2"), this), "Rows");
  Rows->selectAll();  // a number typed at once replaces it
  Cols = Named(new QLineEdit(QStringLiteral("3"), this), "Cols");
  TableCaption = Named(new QLineEdit(this), "TableCaption");
  chkBorder = Named(new QCheckBox(QStringLiteral("Border?"), this), "chkBorder");
  SetCheck(chkBorder, true);

  fraContent = Named(new QGroupBox(QStringLiteral("Initial Cell Content"), this), "fraContent");
  optLabel = Named(new QRadioButton(QStringLiteral("Row-Column Label"), fraContent), "optLabel");
  optSpace = Named(new QRadioButton(QStringLiteral("Blank Space"), fraContent), "optSpace");
  (labels ? optLabel : optSpace)->setChecked(true);
  auto* content = new QVBoxLayout(fraContent);
  content->addWidget(optLabel);
  content->addWidget(optSpace);

  OkCmd = Named(new QPushButton(QStringLiteral("OK"), this), "OkCmd");
  OkCmd->setDefault(true);
  CancelCmd = Named(new QPushButton(QStringLiteral("Cancel"), this), "CancelCmd");
  cmdHelp = Named(new QPushButton(QStringLiteral("&Help"), this), "cmdHelp");

  auto* fields = new QFormLayout;
  fields->addRow(QStringLiteral("&Rows"), Rows);
  fields->addRow(QStringLiteral("&Columns"), Cols);
  fields->addRow(QStringLiteral("C&aption"), TableCaption);
  fields->addRow(QString(), chkBorder);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(OkCmd);
  buttons->addWidget(CancelCmd);
  buttons->addWidget(cmdHelp);
  buttons->addStretch();
  auto* left = new QVBoxLayout;
  left->addLayout(fields);
  left->addWidget(fraContent);
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(left);
  layout->addLayout(buttons);

  connect(OkCmd, &QPushButton::clicked, this, &InsertTableDlg::OnOk);
  connect(CancelCmd, &QPushButton::clicked, this, &QDialog::reject);
  connect(cmdHelp, &QPushButton::clicked, this, [this] { ShowFormHelp(this); });
}

bool InsertTableDlg::Labels() const { return optLabel->isChecked(); }

void InsertTableDlg::OnOk() {
  const TableSizeCheck check =
      CheckTableSize(Rows->text().toStdString(), Cols->text().toStdString());
  if (!check.ok()) {
    ShowWarning(QString::fromStdString(check.warning));
    QLineEdit* field = check.field == TableField::kColumns ? Cols : Rows;
    field->setFocus();
    field->selectAll();
    return;
  }
  html_ = QString::fromStdString(TableHtml(
      check.rows, check.cols, TableCaption->text().toStdString(), CheckValue(chkBorder), Labels()));
  accept();
}

}  // namespace quor
