#pragma once

#include "quillmark/profiles/ProfileDatabase.h"

namespace ProfileParameters
{

/// How a named profile of the source whose name the target already has is merged.
enum EMergeOption
{
    KeepBoth = 0,   ///< added as "<name> - (imported copy)" (" (2)", ... while taken)
    Replace = 1,    ///< takes the place of the target's profile of that name
    DontImport = 2, ///< not imported
};

/// Merges `source` into `target`, group by group of the target (groups of the
/// source the target lacks are ignored). Machine settings (single-profile
/// groups) are replaced when `importMachineSettings`; named profiles are
/// merged by `option` when `importPrintingSettings`. Copies get fresh ids.
/// Calls no Validate() and no listener.
void MergeDatabase(Database& target, Database const& source, EMergeOption option, bool importMachineSettings,
                   bool importPrintingSettings);

/// True when some named profile of `source` has the name of a named profile
/// of the same group of `target`.
bool HasConflicts(Database const& target, Database const& source);

} // namespace ProfileParameters
