// SavePrintHost: what saving and printing need of the main window, and nothing more.
#ifndef QUOR_EDITOR_SAVE_PRINT_HOST_H_
#define QUOR_EDITOR_SAVE_PRINT_HOST_H_

#include <cstdint>
#include <string>

class QWidget;

namespace quor {

class Browser;

// The notebook page the window shows, as stored.
struct ShownPage {
  int32_t Key = 0;
  std::string Title;  // stored form (Windows-1252, character references)
  std::string Text;   // the clear text of an opened encrypted page
  bool sealed = false;  // encrypted and not opened: Text is not the page's text
};

class SavePrintHost {
 public:
  virtual ~SavePrintHost() = default;

  // True while a notebook page (not a web page, file or list page) is shown.
  virtual bool ShowsNotebookPage() const = 0;
  // The shown notebook page; only asked while ShowsNotebookPage().
  virtual ShownPage ShownNotebookPage() const = 0;
  // Where the print page "print.htm" goes.
  virtual std::string PrintPagePath() const = 0;
  // The STYLE element of the page style settings.
  virtual std::string PageStyleBlock() const = 0;
  // Shows the print page (its special name "##PRINT"), entered in the history.
  virtual void ShowPrintPage() = 0;
  // The Back command: shows the page before the print page again.
  virtual void ReturnFromPrintPage() = 0;
  // The browser view showing the page, and the owner of the dialogs.
  virtual Browser& PageView() = 0;
  virtual QWidget* HostWindow() = 0;
  // The data directory, whose "pictures/" folder the pages' relative picture links name.
  virtual std::string PicturesBase() const { return {}; }
};

}  // namespace quor

#endif  // QUOR_EDITOR_SAVE_PRINT_HOST_H_
