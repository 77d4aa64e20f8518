/*
 * Implements the commands that QML invokes by name, and the file helpers they share with the
 * command line. RegisterMainCommands binds each name to a function that gets the
 * ApplicationContext at call time and works on its databases, preferences and project state, so
 * nothing is stored here. Imports of projects and automatic placement are handed to the operation
 * database as operations, while removals and exports are carried out directly in the command.
 * Parameters that name nothing usable end a command without a change.
 */
#include "app/coreqt/MainCommands.h"

#include "app/core/ApplicationContext.h"
#include "app/core/ICommandManager.h"
#include "app/core/IQuillmarkStub.h"
#include "app/core/OperationDatabase.h"
#include "app/core/OperationFileSaved.h"
#include "app/core/ProjectState.h"
#include "app/coreqt/ApplicationProperties.h"
#include "app/coreqt/OperationAutoplacement.h"
#include "app/coreqt/OperationProjectImport.h"
#include "app/coreqt/Preferences.h"
#include "app/frameworkqt/UINotificationService.h"
#include "app/operations/OperationStlImport.h"
#include "app/operations/QRXProjectIO.h"
#include "common/logging/ILogger.h"

#include <boost/filesystem/path.hpp>

#include <climits>
#include <cctype>
#include <cstdlib>

namespace
{

using Parameters = ICommandManager::Parameters;

/// The title of a project save's row.
constexpr char const* SavingProject = "Saving project";

// With `selectedOnly` false the predicate holds for every part, so the list is emptied.
void RemoveParts(ApplicationContext& context, bool selectedOnly)
{
    context.GetPartDatabase().RemoveItems(
        [selectedOnly](Part const& part) { return !selectedOnly || part.GetIsSelected(); });
}

void PartListImport(ApplicationContext& context, JsonTree const& parameters)
{
    auto& logger = context.GetLogger();
    logger.Trace("Import parts");
    // Empty when "file_names" does not yield an array; single entries that are not strings come
    // back as null pointers and are skipped in the loop.
    auto const names = parameters.GetMember("file_names").GetStringArray();
    if (!names)
    {
        logger.Trace("no filenames found");
        return;
    }
    // The section may be absent; imported meshes are then not repaired.
    FixingPreferences* fixing = context.GetPreferences().GetOperationPreferences().GetFixingPreferences();
    bool const autofix = fixing != nullptr && fixing->autofix_on_import.Get();
    for (char const* name : *names)
    {
        // An entry that is not a string names no file.
        if (name == nullptr)
            continue;
        StlImporter(context.GetPartDatabase(), context.GetOperationDatabase(), logger, autofix).ImportStl(name);
    }
    // Placement is considered once after the loop, so a single operation covers all files of this
    // import rather than one for each file.
    AutoplacementPreferences* autoplacement =
        context.GetPreferences().GetOperationPreferences().GetAutoplacementPreferences();
    if (autoplacement == nullptr || !autoplacement->autoplace_on_import.Get())
        return;
    IPropertyBool& busy = context.GetApplicationProperties().GetBlockActions();
    // Set before the operation is added, so the actions are already blocked when it can first run.
    // The operation gets the same property by reference.
    busy.SetValue(true);
    context.GetOperationDatabase().AddOperation(std::make_shared<OperationAutoplacement>(
        busy, context.GetSelectedPlatform(), context.GetPartDatabase(), true, 10.0, 15.0,
        &context.GetNotificationService()));
}

void ProjectImport(ApplicationContext& context, JsonTree const& parameters)
{
    JsonTree const name = parameters.GetMember("file_name");
    // A missing or non-string name ends the command silently, and the remembered folder stays as
    // it was.
    if (name.IsString())
        ProjectImportFromPath(context, name.GetString());
}

void ProjectExport(ApplicationContext& context, JsonTree const& parameters)
{
    JsonTree const name = parameters.GetMember("file_name");
    if (!name.IsString())
        return;
    std::string const path = name.GetString();
    auto& logger = context.GetLogger();
    // Remembered before the export is tried, so a failed save changes the folder too.
    context.GetPreferences().GetFolderPreferences().project_save.Set(_GetContainingFolder(path));
    if (TrevQRXIO::Export(path, context.GetPartDatabase(), logger, false))
    {
        logger.Trace("ProjectImport: saved file <<" + path + ">>");
        // Cleared only after a successful export; on the failure path below the flag is left
        // alone.
        context.GetProjectState().SetProjectState(false);
        // The empty third argument is the reason for a failure: empty here, filled in for the row
        // of a failed save.
        context.GetOperationDatabase().AddOperation(
            std::make_shared<OperationFileSaved>(SavingProject, path, ""));
        return;
    }
    // The changes stay unsaved, so that closing still asks for them; the row and the warning say why.
    logger.Warning("Could not export project to file.");
    std::string const reason = "The project was not saved to " + path + ". " + DescribeUnwritableFile(path);
    context.GetOperationDatabase().AddOperation(
        std::make_shared<OperationFileSaved>(SavingProject, path, reason));
    context.GetNotificationService().ShowWarningDetail(EWarningCode::OutputFileNotCreated, reason);
}

} // namespace

void RegisterMainCommands(ICommandManager& commands)
{
    commands.RegisterCommand("PartList.DeleteSelected", [](ApplicationContext& context, Parameters const&) {
        context.GetLogger().Trace("delete parts");
        RemoveParts(context, true);
    });
    commands.RegisterCommand("PartList.DeleteByID", [](ApplicationContext& context, Parameters const& parameters) {
        context.GetLogger().Trace("delete part by ID");
        auto const found = parameters.find("partID");
        // Without an identifier no part is meant.
        if (found == parameters.end())
            return;
        // Widened with its sign before it becomes unsigned: "42" gives 42, and "-1" gives
        // 18446744073709551615.
        auto const id = static_cast<std::uint64_t>(static_cast<std::int64_t>(ParseInt(found->second)));
        context.GetPartDatabase().RemoveItems([id](Part const& part) { return part.GetID() == id; });
    });
    commands.RegisterCommand("PartList.DeleteAll", [](ApplicationContext& context, Parameters const&) {
        context.GetLogger().Trace("delete parts");
        RemoveParts(context, false);
    });
    commands.RegisterJsonCommand("PartList.Import", PartListImport);
    commands.RegisterCommand("Project.Create", [](ApplicationContext& context, Parameters const&) {
        context.GetLogger().Trace("new project");
        RemoveParts(context, false);
        context.GetOperationDatabase().RemoveItems([](IOperation const&) { return true; });
        // Comes after both removals, so a change mark set while they run does not survive into the
        // new project.
        context.GetProjectState().SetProjectState(false);
    });
    commands.RegisterJsonCommand("Project.Import", ProjectImport);
    commands.RegisterJsonCommand("Project.Export", ProjectExport);
    commands.RegisterCommand("Printing.EditProfiles", [](ApplicationContext& context, Parameters const&) {
        context.GetLogger().Trace("Start profile editor");
        // Without the printer client (its build processor did not start) there is no editor to show.
        if (!context._GetMembers().profileEditor)
        {
            context.GetLogger().Warning("No profile editor: the build processor is not running.");
            return;
        }
        context.GetProfileEditor().ShowEditor(context.GetPreferences().GetPrinterPreferences().selected_printer.Get());
    });
}

// Reads leading white space, one optional sign and then digits, and stops at the first other
// character: " -12abc" gives -12, while "abc", "+-5" and an empty text give 0. Numbers outside the
// range of int are clamped to its nearest end, so it never throws.
int ParseInt(std::string const& text)
{
    std::size_t i = 0;
    // The cast matters because std::isspace and std::isdigit are undefined for negative values,
    // which a plain char can hold for non-ASCII bytes.
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i])))
        return 0;
    long long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
    {
        value = value * 10 + (text[i] - '0');
        // Capping in every round keeps the next multiplication far from overflow however many
        // digits follow. The cap is 2147483648, one above INT_MAX, so that "-2147483648" can still
        // be represented once the sign is applied.
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        value = -value;
    // For "3000000000" the loop leaves 2147483648, which becomes 2147483647 here; with a minus
    // sign it is already exactly INT_MIN.
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

// "/home/parts/a.stl" gives "/home/parts"; a bare file name gives an empty string, as does a path
// that makes the library throw.
std::string _GetContainingFolder(std::string const& path)
{
    try
    {
        return boost::filesystem::path(path).parent_path().string();
    }
    catch (std::exception const&)
    {
        return {};
    }
}

// Unlike the PartList.Import command it passes false for the automatic repair whatever the
// preference says, and it adds no placement. The result is a constant and does not tell how the
// import went.
bool STLImportFromPath(ApplicationContext& context, std::string const& path)
{
    StlImporter(context.GetPartDatabase(), context.GetOperationDatabase(), context.GetLogger(), false).ImportStl(path);
    return true;
}

// Shared by the Project.Import command and the command line. It remembers the folder, blocks the
// actions and queues the operation, in that order; true means that the operation was added, not
// that the project has been read.
bool ProjectImportFromPath(ApplicationContext& context, std::string const& path)
{
    context.GetPreferences().GetFolderPreferences().project_open.Set(_GetContainingFolder(path));
    IPropertyBool& busy = context.GetApplicationProperties().GetBlockActions();
    busy.SetValue(true);
    context.GetOperationDatabase().AddOperation(
        std::make_shared<OperationProjectImport>(busy, path, context.GetPartDatabase(), context.GetProjectState()));
    return true;
}
