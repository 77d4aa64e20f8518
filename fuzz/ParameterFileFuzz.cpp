// Reads the input as a build-parameter file. The first byte picks the reader (its value modulo 2), the rest
// is the file (plain XML or archive): 0 the FDM parameter database ("GenericFDMParameterFile"), 1 the
// printer profile file (".bpprof"), also asked whether it is one. A failed load must leave the database as
// it was.
#include "FuzzSupport.h"

#include "am/buildparams/fabrivo/ParameterDatabase.h"
#include "am/buildparams/fdm/ParameterDatabase.h"

namespace
{

FuzzScratch const gScratch;

// Loads over a database that holds a named profile of each kind; a false load keeps it unchanged.
template <class Database> void LoadOver(Database const& before, std::string const& path)
{
    Database database = before;
    if (!database.Load(path) && !(database == before))
        __builtin_trap();
}

GenericBuildParametersFDM::ParameterDatabase FdmDatabase()
{
    GenericBuildParametersFDM::ParameterDatabase database;
    database.GetProcessAndMaterial().GetProfile("PLA", true);
    database.GetResolution().GetProfile("Fine", true);
    database.GetToolpathPart().GetProfile("Strong", true);
    database.GetSupportAndRaft().GetProfile("Raft", true);
    return database;
}

FabrivoBuildParameters::ParameterDatabase PrinterDatabase()
{
    FabrivoBuildParameters::ParameterDatabase database;
    database.GetSlicing().GetProfile("fine", true);
    database.GetMaterial().GetProfile("PLA", true);
    database.GetStrategy().GetProfile("Strong", true);
    database.GetSupport().GetProfile("Raft", true);
    return database;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    if (size == 0)
        return 0;
    std::string const path = gScratch.WriteInput(data + 1, size - 1, "input.parameters");
    if (data[0] % 2 == 0)
    {
        static GenericBuildParametersFDM::ParameterDatabase const before = FdmDatabase();
        LoadOver(before, path);
    }
    else
    {
        static FabrivoBuildParameters::ParameterDatabase const before = PrinterDatabase();
        FabrivoBuildParameters::ParameterDatabase::IsValidFile(path);
        LoadOver(before, path);
    }
    return 0;
}
