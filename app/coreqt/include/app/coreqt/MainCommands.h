#pragma once
// The commands through which the user interface changes the part list, creates, opens and saves projects,
// and the calls through which `main` opens a file named on the command line.

#include <string>

class ApplicationContext;
class ICommandManager;

/// Registers "PartList.DeleteSelected", "PartList.DeleteByID", "PartList.DeleteAll", "PartList.Import",
/// "Project.Create", "Project.Import", "Project.Export" and "Printing.EditProfiles"; the handlers work on the members of the context
/// the manager hands them.
void RegisterMainCommands(ICommandManager& commands);

/// A decimal int read from the start of `text` as a stream reads it (white space, an optional sign, the
/// digits up to the first other character); 0 when none can be read; values beyond the range give the
/// nearest limit.
int ParseInt(std::string const& text);

/// The folder part of a path; empty when it has none.
std::string _GetContainingFolder(std::string const& path);

/// Imports one STL file without automatic repair and without autoplacement; returns true.
bool STLImportFromPath(ApplicationContext& context, std::string const& path);

/// Queues the opening of one project file (the user's actions are blocked until it completed); returns true.
bool ProjectImportFromPath(ApplicationContext& context, std::string const& path);
