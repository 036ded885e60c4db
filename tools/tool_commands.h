// The subcommands of quortool: each takes the arguments after its name and returns the exit code
// (see quortool.h); wrong arguments throw UsageError, failures std::runtime_error.
#pragma once

#include <string>
#include <vector>

namespace quor {

int RunCreate(const std::vector<std::string>& args);   // create DIR
int RunCheck(const std::vector<std::string>& args);    // check DIR
int RunCompact(const std::vector<std::string>& args);  // compact DIR
int RunImport(const std::vector<std::string>& args);   // import DIR FILE.html...
int RunExport(const std::vector<std::string>& args);   // export DIR OUTDIR
int RunList(const std::vector<std::string>& args);     // list DIR
int RunShow(const std::vector<std::string>& args);     // show DIR N
int RunRepair(const std::vector<std::string>& args);   // repair DIR

}  // namespace quor
