// Pictures kept in the notebook: Insert > Picture may copy a picture into the data directory's
// "pictures/" folder and link the copy, so that a page keeps its pictures when the original
// file moves or the notebook folder goes to another machine.
//
// A copy is named after its content (the same picture inserted twice is one file), and the
// page links it relative to the data directory: src="pictures/NAME". The view shows stored
// pages inside the data directory's blank page, so the browser resolves that link there;
// exports copy the pictures beside the pages they write.
#ifndef QUOR_PICTURES_CORE_PICTURE_STORE_H_
#define QUOR_PICTURES_CORE_PICTURE_STORE_H_

#include <string>
#include <string_view>
#include <vector>

namespace quor {

// The folder of the copies, in the data directory, and the start of their links.
inline constexpr char kPicturesFolder[] = "pictures/";
// The picture dialog's check box, and the user setting that remembers it (on at first).
inline constexpr char kCopyPictureCaption[] = "Copy the picture into the notebook";
inline constexpr char kCopyPicturesSetting[] = "Settings/CopyPictures";
// Before the reason when the copy could not be made (nothing is put in the page then).
inline constexpr char kPictureNotCopied[] = "The picture could not be copied into the notebook:\r\n";

// The name of the copy of a picture with these bytes: 32 lower-case hexadecimal digits of
// their BLAKE2b hash (16 bytes), then the original's extension in lower case when it is one to
// eight ASCII letters and digits (".png", ".jpeg"), else nothing.
std::string PictureFileName(std::string_view bytes, std::string_view original_path);

// Copies the picture at source_path into data_dir + "pictures/" (made when missing) and gives
// its link, "pictures/" + PictureFileName. A copy already there of the same size is the same
// picture and is kept as it is. A new copy is written under a temporary name, synced and then
// renamed, so no half-written picture ever carries the name. Throws std::runtime_error with
// the reason ("cannot read ...", "cannot write ...").
std::string StorePicture(const std::string& data_dir, const std::string& source_path);

// The file name of the notebook picture a link refers to, or empty when it refers to none:
// the relative form "pictures/NAME", or a "file:" URL of data_dir + "pictures/NAME" (percent
// escapes read; the view gives such URLs for pictures copied and pasted within a page). NAME
// is a plain file name: no "/", "\", "?", "#", and not "." or "..".
std::string NotebookPictureName(std::string_view link, std::string_view data_dir);

// The page's HTML with every address that is a "file:" URL of a notebook picture written in
// the relative form instead; every other byte stays as it is. Keeps a page's pictures relative
// when it is edited and stored again.
std::string RelativePictureLinks(std::string_view html, std::string_view data_dir);

// The names of the notebook pictures the page links in the relative form, each once, in page
// order.
std::vector<std::string> PictureReferences(std::string_view html);

}  // namespace quor

#endif  // QUOR_PICTURES_CORE_PICTURE_STORE_H_
