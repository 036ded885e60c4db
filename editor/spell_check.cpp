/*
 * Turns the browser engine's spell checking on or off for the editor and picks its dictionary. The
 * constructor reads the remembered on/off choice from the user's settings, which counts as on when
 * absent. It makes the spelling command a checkable action that stores each toggle and reapplies
 * it, then applies the starting state once. Apply gives the engine either one language tag or an
 * empty list. The tag comes from Language, which matches the system locale against the .bdic files
 * found in the engine's dictionary folders.
 */
#include "editor/spell_check.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QSettings>
#include <string>
#include <vector>

#include "editor/core/spell_language.h"
#include "editor/editor.h"
#include "mainwindow/browser.h"

namespace quor {
namespace {

QSettings UserSettings() { return QSettings(QStringLiteral("Quorvane"), QStringLiteral("Quorvane")); }

// The folders the engine reads dictionaries from, in its own order of preference.
QStringList DictionaryFolders() {
  // When this variable is set, its folder is the only one searched; otherwise the program's own
  // folder comes before the Qt data path.
  const QString variable = qEnvironmentVariable("QTWEBENGINE_DICTIONARIES_PATH");
  if (!variable.isEmpty()) return {variable};
  return {QCoreApplication::applicationDirPath() + QStringLiteral("/qtwebengine_dictionaries"),
          QLibraryInfo::path(QLibraryInfo::DataPath) + QStringLiteral("/qtwebengine_dictionaries")};
}

}  // namespace

QStringList SpellCheck::AvailableDictionaries() {
  QStringList tags;
  for (const QString& folder : DictionaryFolders()) {
    const QFileInfoList files =
        QDir(folder).entryInfoList({QStringLiteral("*.bdic")}, QDir::Files, QDir::Name);
    for (const QFileInfo& file : files) {
      // A tag present in two folders is listed once, in the place of the first folder.
      // completeBaseName drops only the last suffix, so "en-US.bdic" gives "en-US".
      if (!tags.contains(file.completeBaseName())) tags << file.completeBaseName();
    }
  }
  return tags;
}

QString SpellCheck::Language() {
  std::vector<std::string> available;
  for (const QString& tag : AvailableDictionaries()) available.push_back(tag.toStdString());
  // The locale as the environment names it (LC_ALL, LC_MESSAGES, LANG), as QLocale sees it.
  return QString::fromStdString(
      SpellLanguage(QLocale::system().name().toStdString(), available));
}

SpellCheck::SpellCheck(Editor& editor) : editor_(editor) {
  const bool on = UserSettings().value(QString::fromLatin1(kSpellCheckSetting), true).toBool();
  // The command's own handler does nothing; the toggled connection below does the work.
  QAction* action = editor_.Connect(QString::fromLatin1(kSpellCheckCommand), [] {});
  if (action) {
    action->setCheckable(true);
    // Set before the connection exists, so the starting state is not written back to the settings;
    // it is applied at the end instead.
    action->setChecked(on);
    QObject::connect(action, &QAction::toggled, action, [this](bool checked) {
      UserSettings().setValue(QString::fromLatin1(kSpellCheckSetting), checked);
      Apply(checked);
    });
    editor_.Host().EnableCommand(action, true);
  }
  // Runs even when no action was returned, so the engine follows the stored setting either way.
  Apply(on);
}

void SpellCheck::Apply(bool on) {
  const QString language = on ? Language() : QString();
  // Off, or no fitting dictionary, both give the engine an empty list.
  editor_.Web().SetSpellCheck(language.isEmpty() ? QStringList() : QStringList{language});
}

}  // namespace quor
