#include "editor/core/edit_state.h"

#include <algorithm>

namespace quor {

namespace {
constexpr int kPageSourceDatabase = 2;
}  // namespace

std::optional<EditStateSettings> EditStateTable(int state) {
  if (state < 0 || state >= static_cast<int>(kEditStates.size())) return std::nullopt;
  return kEditStates[static_cast<size_t>(state)];
}

bool ToolbarButtonEnabled(std::string_view key, bool format_buttons) {
  const bool viewing =
      std::find(kViewingButtons.begin(), kViewingButtons.end(), key) != kViewingButtons.end();
  return viewing ? !format_buttons : format_buttons;
}

bool ChainButtonsFollowChain(const EditStateSettings& settings, int page_source) {
  return settings.chain_buttons && page_source == kPageSourceDatabase;
}

}  // namespace quor
