// quortool's backups: `quortool backup DIR`, and the backup that comes before a compaction.
#pragma once

#include <string>
#include <vector>

namespace quor {

int RunBackup(const std::vector<std::string>& args);  // backup DIR

// Within `quortool compact DIR`, once the notebook checked sound and with its lock held: makes
// a compaction backup and says where. When it cannot be made, says why and asks on the terminal
// whether to compact anyway (No without a terminal or an answer). Returns whether to go on.
bool BackupBeforeCompaction(const std::string& dir);

}  // namespace quor
