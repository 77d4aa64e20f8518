/*
 * Loads a set of input files into a database in a fixed order: part files, project files, QRX
 * files, then property files. A part, project or QRX file that cannot be read ends the parse
 * through _Fail, while a property file that cannot be loaded leaves a warning. Parse clears both
 * message texts at its start, so the getters describe the latest run.
 */
#include "am/qrxfileio/HybridParser.h"

#include "am/common/objects/ExternalProperties.h"
#include "am/qrxdatabase/Database.h"
#include "am/qrxfileio/PelorinFileReader.h"
#include "am/qrxfileio/QRXFileReader.h"

namespace TrevAM
{

bool HybridParser::Parse(Database& database, HybridInputFiles const& files, bool structureOnly)
{
    m_files = files;
    m_error.clear();
    m_warning.clear();
    if (structureOnly)
        meshOptionFlag = true;

    for (auto const* list : {&m_files.GetPartFiles(), &m_files.GetProjectFiles()})
        for (HybridInputFiles::DataFile const& file : *list)
            if (!PelorinFileReader(database, structureOnly).ReadFile(file.path))
                return _Fail(file.path);
    for (HybridInputFiles::DataFile const& file : m_files.GetQRXFiles())
    {
        QRXFileReader reader;
        // Assigning through the base reference copies just the QRXFileContextRead part of this
        // parser into the new reader.
        static_cast<QRXFileContextRead&>(reader) = *this;
        reader.m_database = &database;
        if (!reader.ReadFile(file.path))
            return _Fail(file.path);
    }
    for (HybridInputFiles::DataFile const& file : m_files.GetPropertyFiles())
    {
        DatabaseExternalProperties properties;
        if (properties.Load(file.path))
            properties.MergeWithObjectProperties(true);
        else
            m_warning = "Cannot load configuration file" + file.path + " for preprocessing.";
    }
    // Tested after the last file, so objects still unresolved between two files do not fail the
    // parse.
    if (!database.AllObjectsResolved())
    {
        m_error = "Error parsing data files. Not all objects resolved";
        return false;
    }
    _OnParsed();
    return true;
}

bool HybridParser::GetLastError(std::string& text) const
{
    text = m_error;
    return !text.empty();
}

bool HybridParser::GetLastWarning(std::string& text) const
{
    text = m_warning;
    return !text.empty();
}

bool HybridParser::_Fail(std::string const& path)
{
    m_error = "Cannot load data file" + path + " for preprocessing.";
    return false;
}

} // namespace TrevAM
