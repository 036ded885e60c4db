// Edit > Check Spelling: the browser engine underlines misspelt words while a page is edited
// (it checks only editable content, so a page being read shows none) and its context menu
// offers suggestions. The dictionary follows the user's locale, English when there is none for
// it. Switching it off is remembered in the user's configuration ("Settings/SpellCheck").
#ifndef QUOR_EDITOR_SPELL_CHECK_H_
#define QUOR_EDITOR_SPELL_CHECK_H_

#include <QString>
#include <QStringList>

namespace quor {

class Editor;

inline constexpr char kSpellCheckCommand[] = "mnuEditSpelling";
inline constexpr char kSpellCheckSetting[] = "Settings/SpellCheck";

class SpellCheck {
 public:
  explicit SpellCheck(Editor& editor);

  // The dictionaries the engine can load (language tags such as "en-US").
  static QStringList AvailableDictionaries();
  // The one to use for the user's locale; empty when none fits.
  static QString Language();

 private:
  void Apply(bool on);

  Editor& editor_;
};

}  // namespace quor

#endif  // QUOR_EDITOR_SPELL_CHECK_H_
