/*
 * Makes sure a usable profile database is in place before it is needed. An existing file that
 * parses as XML with the expected root is kept; a damaged one is moved to a free name, and the
 * default database is then copied in. Neither the move nor the copy overwrites a file.
 */
#include "app/printer/ProfileDatabaseSetup.h"

#include "app/frameworkqt/PlatformServices.h"

#include <QFile>
#include <QXmlStreamReader>

#include <filesystem>

namespace Printer
{

bool IsReadableProfileDatabase(std::string const& path)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QXmlStreamReader reader(&file);
    // The main program's writer names the root without declaring its prefix.
    reader.setNamespaceProcessing(false);
    bool root = false;
    // Reads on past the root, so that a file cut off further down is found damaged too.
    while (!reader.atEnd())
        if (reader.readNext() == QXmlStreamReader::StartElement && !root)
        {
            // Any prefix, as the build processor's reader takes it.
            QString const name = reader.qualifiedName().toString();
            // Takes the part after the last colon: "p:Root" gives "Root", and a name without a
            // colon stays whole.
            if (name.section(':', -1) != QLatin1String("FabrivoBuildParameterFile"))
                return false;
            root = true;
        }
    return root && !reader.hasError();
}

// For "dir/a.xml" the first choice is "dir/a.damaged.xml", then "dir/a.damaged-2.xml" and so on
// until a name is free.
std::string SetAsideName(std::string const& database)
{
    std::filesystem::path const path(database);
    std::string const stem = (path.parent_path() / path.stem()).string();
    std::string const extension = path.extension().string();
    std::string candidate = stem + ".damaged" + extension;
    for (int n = 2; PlatformServices::FileExists(candidate); ++n)
        candidate = stem + ".damaged-" + std::to_string(n) + extension;
    return candidate;
}

ProvidedProfileDatabase ProvideProfileDatabase(std::string const& database, std::string const& defaultDatabase)
{
    using State = ProvidedProfileDatabase::State;
    // An early return on failure leaves the state at its initial value.
    ProvidedProfileDatabase result;
    bool const present = PlatformServices::FileExists(database);
    if (present && IsReadableProfileDatabase(database))
    {
        result.state = State::Kept;
        return result;
    }
    if (present)
    {
        // Moved without overwriting: a file that appeared under the name meanwhile stays, and so does
        // the damaged database.
        std::string const aside = SetAsideName(database);
        if (!PlatformServices::MoveFile(aside, database, false))
            return result;
        // Recorded before the copy, so the caller learns where the old file went even if the copy
        // fails.
        result.setAside = aside;
    }
    if (!PlatformServices::FileExists(defaultDatabase) || !PlatformServices::CopyFile(database, defaultDatabase, false))
        return result;
    // Here present still describes the situation before the move, which tells a replacement from a
    // first copy.
    result.state = present ? State::SetAside : State::Copied;
    return result;
}

} // namespace Printer
