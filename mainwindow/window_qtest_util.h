// Helpers shared by the Qt tests that drive the whole window: a notebook made in a temporary
// directory, a window started on it offscreen with the real browser engine, every message box
// caught through the message seam, and modal dialogs answered as soon as they are open.
#pragma once

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "mainwindow/core/reminder_files.h"
#include "mainwindow/mainform.h"
#include "mainwindow/quorw.h"
#include "store/quordb.h"
#include "tools/notebook_create.h"

namespace quor::testing {

struct Shown {
  MessageKind kind;
  QString text;
};

inline int32_t StorePage(QuorDB& db, const std::string& title, const std::string& text) {
  db.AddNew();
  db.SetTitle(title);
  db.SetText(text);
  db.Update();
  return db.Key();
}

inline bool WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  return f.write(bytes) == bytes.size();
}

inline QByteArray ReadBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs `answer` on the modal dialog as soon as it is open.
inline void WhenModal(std::function<void(QWidget*)> answer) {
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [answer, poll] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      answer(modal);
    } else {
      QTimer::singleShot(10, *poll);
    }
  };
  QTimer::singleShot(0, *poll);
}

// One notebook and one window per test.
// Starts a window on the notebook that `data_file` names, with the programs of the build
// (quorwd, remind) beside it, offscreen at 900 x 600; `prepare` runs before its start-up (answers
// to password prompts, say). False when the window did not show.
inline bool StartWindow(std::unique_ptr<MainForm>& form, const QString& data_file,
                        const std::function<void(MainForm&)>& prepare = {}) {
  StartOptions options;
  options.program_dir = QUOR_BIN_DIR "/";
  options.data_file_arg = data_file.toStdString();
  form = std::make_unique<MainForm>(options);
  form->on_quit = [] {};
  if (prepare) prepare(*form);
  form->Load();
  form->setWindowState(Qt::WindowNoState);
  form->resize(900, 600);
  form->show();
  return QTest::qWaitForWindowExposed(form.get());
}

class WindowFixture {
 public:
  // Makes the notebook (home page "Contents", then `pages`), its data directory file and a
  // reminder scan of today, and catches every message box.
  void SetUp(const std::function<void(QuorDB&)>& pages) {
    root_ = std::make_unique<QTemporaryDir>();
    shown.clear();
    answer_yes = false;
    SetMessageSink([this](MessageKind kind, const QString& text) {
      shown.append({kind, text});
      return kind == MessageKind::kQuestion && answer_yes;
    });
    const std::string data = DataDir().toStdString();
    CreateNotebook(data);
    QuorDB db;
    db.OpenQuor(data + "quor", true);
    StorePage(db, "Contents", "<P>Contents</P>");
    db.SetHomePage();
    if (pages) pages(db);
    db.CloseQuor();
    data_file_ = root_->filePath("datadir.kzd");
    WriteBytes(data_file_, "231\r\n\"" + DataDir().toUtf8() + "\"\r\n");
    WriteReminders(data, LocalToday(), {});
  }

  void TearDown() {
    if (form) form->close();
    form.reset();
    SetMessageSink({});
    root_.reset();
  }

  QString DataDir() const { return root_->filePath("data dir") + "/"; }

  // Starts the window with the programs of the build (quorwd, remind) beside it.
  MainForm* Start() { return StartWindow(form, data_file_) ? form.get() : nullptr; }

  QStringList Texts(MessageKind kind) const {
    QStringList texts;
    for (const Shown& s : shown) {
      if (s.kind == kind) texts << s.text;
    }
    return texts;
  }

  // Every message shown so far, for failure reports.
  QByteArray Summary() const {
    QStringList all;
    for (const Shown& s : shown) all << s.text;
    return all.join(" | ").toUtf8();
  }

  std::unique_ptr<MainForm> form;
  QList<Shown> shown;
  bool answer_yes = false;

 private:
  std::unique_ptr<QTemporaryDir> root_;
  QString data_file_;
};

}  // namespace quor::testing
