// frmDate: the reminder date dialog. It takes the page's reminder as "None" or a date
// ("yyyy-MM-dd") and gives back "None", the chosen date in the same form, or an empty text
// after a cancel. Today, Add Week, Add Month and Add Year select Date and move the picker; a day
// that the target month lacks becomes its last day.
#pragma once

#include <QDate>
#include <QDialog>
#include <QString>

class QDateEdit;
class QGroupBox;
class QPushButton;
class QRadioButton;

namespace quor {

class frmDate : public QDialog {
  Q_OBJECT

 public:
  // reminder: DialogText as the caller sets it.
  explicit frmDate(const QString& reminder, QWidget* parent = nullptr);

  // DialogText after the dialog closed: "None", a date as "yyyy-MM-dd", or empty (cancelled).
  QString Reminder() const;

  // The hand-over form of a date, and back (an invalid QDate for any other text).
  static QString DateText(const QDate& date);
  static QDate ParseDate(const QString& text);

  QGroupBox* fraDate = nullptr;
  QRadioButton* optNone = nullptr;
  QRadioButton* optDate = nullptr;
  QDateEdit* dtDate = nullptr;
  QPushButton* cmdToday = nullptr;
  QPushButton* cmdWeek = nullptr;
  QPushButton* cmdMonth = nullptr;
  QPushButton* cmdYear = nullptr;
  QPushButton* cmdSearch = nullptr;  // OK
  QPushButton* cmdCancel = nullptr;
  QPushButton* cmdHelp = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Selects Date and moves the picker by `months` months and `days` days.
  void MoveOn(int months, int days);
};

}  // namespace quor
