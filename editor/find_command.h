// Search > Find On This Page (F3): the Find dialog over whatever page the view shows.
#ifndef QUOR_EDITOR_FIND_COMMAND_H_
#define QUOR_EDITOR_FIND_COMMAND_H_

namespace quor {

class Editor;

class FindCommand {
 public:
  explicit FindCommand(Editor& editor);

  void EditFind();

 private:
  Editor& editor_;
};

}  // namespace quor

#endif  // QUOR_EDITOR_FIND_COMMAND_H_
