// Cleaning of directory values: the data directory from a command line, "datadir.kzd" or the
// settings store, and the program's own directory. A directory value ends with "/", so a file's
// path is the directory value followed by the file's name.
#ifndef QUOR_MAINWINDOW_CORE_NORMALIZE_DIR_H_
#define QUOR_MAINWINDOW_CORE_NORMALIZE_DIR_H_

#include <string>
#include <string_view>

namespace quor {

// The window's form: removes blanks at both ends, then every double quote, then adds a final "/"
// when the result does not end in one. An empty text (or one of blanks and quotes only) gives
// "/". Example: `  "/home/me/Notes"  ` gives "/home/me/Notes/".
std::string NormalizeDir(std::string_view path);

namespace remind {

// The reminder scanner's form: the same, except that a text that is empty after cleaning stays
// empty, so a missing command line is recognised as such.
std::string NormalizeDir(std::string_view path);

}  // namespace remind
}  // namespace quor

#endif  // QUOR_MAINWINDOW_CORE_NORMALIZE_DIR_H_
