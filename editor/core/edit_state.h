// The window's edit states and what each one enables, as a table the window applies.
//
// State 0: read only (a protected page, a list page, a web page or file); 1: a notebook page
// ready to edit; 2: the page is being edited in place. The window holds kEditNone from start-up
// until its first page is shown, so that the first change of state always takes effect.
#ifndef QUOR_EDITOR_CORE_EDIT_STATE_H_
#define QUOR_EDITOR_CORE_EDIT_STATE_H_

#include <array>
#include <optional>
#include <string_view>

namespace quor {

inline constexpr int kEditReadOnly = 0;
inline constexpr int kEditReady = 1;
inline constexpr int kEditEditing = 2;
inline constexpr int kEditNone = 3;

// The pictures of the toolbar's "Edit" button (numbers of the toolbar's pictures).
inline constexpr int kEditButtonReleasedPicture = 1;
inline constexpr int kEditButtonPressedPicture = 16;

// What one edit state sets. Anything not named here is left as it is.
struct EditStateSettings {
  // Menus File, Page, View, Go and Search; the Home and Back buttons; the search box. (The Back
  // button also needs something to go back to: it follows Go > Back.)
  bool leave_commands;
  // Menus Insert and Format; Edit > Cut, Undo, Redo and Paste.
  bool edit_commands;
  bool here;  // Edit > Here
  bool done;  // Edit > Done
  bool edit_button_enabled;
  bool edit_button_pressed;
  int edit_button_picture;
  // Every toolbar button but "Target" and "Search", which get the opposite.
  bool format_buttons;
  // Next and Previous follow the page's chain (on a notebook page); otherwise they are disabled.
  bool chain_buttons;
  // The title box takes typing.
  bool title_editable;
};

inline constexpr std::array<EditStateSettings, 3> kEditStates = {{
    // leave  edit   here   done   button enabled/pressed/picture          format chain  title
    {true, false, false, false, false, false, kEditButtonReleasedPicture, false, true, false},
    {true, false, true, false, true, false, kEditButtonReleasedPicture, false, true, false},
    {false, true, false, true, true, true, kEditButtonPressedPicture, true, false, true},
}};

// The settings of state 0, 1 or 2; nothing for any other number.
std::optional<EditStateSettings> EditStateTable(int state);

// The controls each group of the table names, by the window's object names.
inline constexpr std::array<std::string_view, 5> kLeaveMenus = {"mnuFile", "mnuPage", "mnuView",
                                                                "mnuGo", "mnuSearch"};
inline constexpr std::array<std::string_view, 2> kEditMenus = {"mnuInsert", "mnuFormat"};
inline constexpr std::array<std::string_view, 4> kEditingCommands = {"mnuEditCut", "EditUndo",
                                                                     "EditRedo", "mnuEditPaste"};
// Edit > Copy and Select All work on any page, also one that is only being read: no state
// disables them.
inline constexpr std::array<std::string_view, 2> kAlwaysEnabledCommands = {"mnuEditCopy",
                                                                           "mnuEditSelectAll"};
// The toolbar keys that the format buttons' switch sets the other way round.
inline constexpr std::array<std::string_view, 2> kViewingButtons = {"Target", "Search"};

inline constexpr char kHereCommand[] = "EditPage";
inline constexpr char kDoneCommand[] = "EditDone";
inline constexpr char kUndoCommand[] = "EditUndo";
inline constexpr char kRedoCommand[] = "EditRedo";
inline constexpr char kEditButtonKey[] = "Edit";

// Whether the toolbar button with this key is enabled in a state with the given format_buttons.
bool ToolbarButtonEnabled(std::string_view key, bool format_buttons);

// Whether Next and Previous follow the chain: only in a state that allows it, and only while a
// notebook page is shown (page_source 2).
bool ChainButtonsFollowChain(const EditStateSettings& settings, int page_source);

}  // namespace quor

#endif  // QUOR_EDITOR_CORE_EDIT_STATE_H_
