/*
 * Handles a start that only writes the default profiles to a file. HandleArguments echoes the
 * arguments and looks for an output path; a true result means the export was attempted and
 * exitCode is set, while on false exitCode is left as it was.
 */
#include "quillmark/ui/CommandLine.h"

#include "quillmark/profiles/Preferences.h"
#include "quillmark/profiles/ProfileFile.h"

#include <iostream>

bool ExportDefaultDatabase(std::string const& path)
{
    std::unique_ptr<MetaParameters::Database> meta =
        MetaParameters::ParseDatabase(ReadXmlFromResource(":/resources/xml/profiles_meta.xml"));
    if (!meta)
        return false;
    std::unique_ptr<ProfileParameters::Database> database = ProfileParameters::CreateDefaultDatabase(*meta, "");
    // A group that gives no profile here is skipped.
    for (auto const& group : database->m_groups)
        if (ProfileParameters::Profile* profile = group->AddDefaultProfile())
            profile->m_name = "Default";
    return ProfileParameters::ExportDatabase(*database, path);
}

bool HandleArguments(int argc, char** argv, int& exitCode)
{
    std::cout << "Number of arguments found equals " << argc << "." << std::endl;
    if (argc < 2)
        return false;
    std::string output;
    for (int i = 0; i < argc; ++i)
    {
        std::string const entry = argv[i] ? argv[i] : "";
        std::cout << "argv[" << i << "] = " << entry << std::endl;
        std::size_t const at = entry.find("out:");
        // Argument 0 is left out because the program's own path may contain the marker. The marker
        // may stand anywhere: "xyout:/tmp/p" gives at = 2 and substr(6), which is "/tmp/p". The
        // last match wins, and a bare "out:" leaves output empty.
        if (i >= 1 && at != std::string::npos)
            output = entry.substr(at + 4);
    }
    if (output.empty())
        return false;
    if (ExportDefaultDatabase(output))
        exitCode = 0;
    else
    {
        std::cerr << "The default profiles could not be written to " << output << std::endl;
        exitCode = 1;
    }
    return true;
}
