#include "editor/core/edit_state.h"

#include <gtest/gtest.h>

namespace quor {
namespace {

// One row per state: every item of the table, as the user sees it.
struct StateRow {
  int state;
  bool leave, edit, here, done, button_enabled, button_pressed;
  int picture;
  bool format, chain, title;
};

constexpr StateRow kRows[] = {
    {kEditReadOnly, true, false, false, false, false, false, 1, false, true, false},
    {kEditReady, true, false, true, false, true, false, 1, false, true, false},
    {kEditEditing, false, true, false, true, true, true, 16, true, false, true},
};

TEST(EditStateTest, EachStateSetsItsItems) {
  for (const StateRow& row : kRows) {
    SCOPED_TRACE(row.state);
    const std::optional<EditStateSettings> s = EditStateTable(row.state);
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->leave_commands, row.leave);
    EXPECT_EQ(s->edit_commands, row.edit);
    EXPECT_EQ(s->here, row.here);
    EXPECT_EQ(s->done, row.done);
    EXPECT_EQ(s->edit_button_enabled, row.button_enabled);
    EXPECT_EQ(s->edit_button_pressed, row.button_pressed);
    EXPECT_EQ(s->edit_button_picture, row.picture);
    EXPECT_EQ(s->format_buttons, row.format);
    EXPECT_EQ(s->chain_buttons, row.chain);
    EXPECT_EQ(s->title_editable, row.title);
  }
}

TEST(EditStateTest, NoSettingsOutsideTheThreeStates) {
  for (int state : {-1, kEditNone, 4, 100}) EXPECT_FALSE(EditStateTable(state)) << state;
}

TEST(EditStateTest, TargetAndSearchGoTheOtherWay) {
  struct Row {
    const char* key;
    bool format_buttons;
    bool enabled;
  };
  constexpr Row kButtons[] = {
      {"Bold", true, true},     {"Bold", false, false},  {"Edit", true, true},
      {"Unlink", false, false}, {"Target", true, false}, {"Target", false, true},
      {"Search", true, false},  {"Search", false, true},
  };
  for (const Row& row : kButtons) {
    EXPECT_EQ(ToolbarButtonEnabled(row.key, row.format_buttons), row.enabled)
        << row.key << " " << row.format_buttons;
  }
}

TEST(EditStateTest, NextAndPreviousFollowTheChainOnlyOnNotebookPages) {
  struct Row {
    int state, page_source;
    bool follow;
  };
  constexpr Row kChain[] = {
      {kEditReadOnly, 2, true},  {kEditReady, 2, true},     {kEditEditing, 2, false},
      {kEditReadOnly, 1, false}, {kEditReadOnly, 3, false}, {kEditReady, 0, false},
  };
  for (const Row& row : kChain) {
    EXPECT_EQ(ChainButtonsFollowChain(*EditStateTable(row.state), row.page_source), row.follow)
        << row.state << " " << row.page_source;
  }
}

TEST(EditStateTest, CopyAndSelectAllAreInNoSwitchedGroup) {
  for (std::string_view always : kAlwaysEnabledCommands) {
    for (std::string_view name : kEditingCommands) EXPECT_NE(always, name);
  }
}

}  // namespace
}  // namespace quor
