// Reads the input as a machine-family parameter file. The first byte picks the family: 240 the internal SLA
// family, 241 Arcam (themes root: an empty scratch folder), any other value modulo 7: 0 EOS, 1 metal, 2 SLM,
// 3 Michelin, 4 Objet, 5 Baoyan, 6 managed (the sample layout, also validated with level limits 1 and 8); the
// rest is the file (plain XML or archive),
// loaded into a fresh database and given to the family's file-type check. A failed load must leave the
// database as it was; a database that loads is saved and loaded again and must compare equal (the sets
// of kinds a family does not use are read but never written).
#include "FuzzSupport.h"

#include "am/buildparams/Documents.h"
#include "am/buildparams/arcam/ArcamBuildParameters.h"
#include "am/buildparams/baoyan/ParameterDatabase.h"
#include "am/buildparams/eos/ParameterDatabase.h"
#include "am/buildparams/internalsla/ParameterDatabase.h"
#include "am/buildparams/managed/ParameterFiles.h"
#include "am/buildparams/managed/sample/SampleParameters.h"
#include "am/buildparams/metal/ParameterDatabase.h"
#include "am/buildparams/michelin/ParameterDatabase.h"
#include "am/buildparams/objet/ObjetBuildParameters.h"
#include "am/buildparams/slm/ParameterDatabase.h"

#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>

namespace
{

FuzzScratch const gScratch;

template <class Database> Database AsWritten(Database db)
{
    GenericBuildParameters::Options const options = db.GetOptions();
    if (!options.slicing)
        db.GetSlicing().GetProfiles().clear();
    if (!options.hatching)
        db.GetHatching().GetProfiles().clear();
    if (!options.scanning)
        db.GetScanning().GetProfiles().clear();
    return db;
}

template <class Database> void LoadFresh(std::string const& path)
{
    Database const before;
    Database db;
    if (!db.Load(path))
    {
        if (!(db == before))
            __builtin_trap();
        return;
    }
    std::string const again = gScratch.Path("again.xml");
    if (!db.Save(again, false))
        __builtin_trap();
    Database reloaded;
    if (!reloaded.Load(again) || !(AsWritten(db) == reloaded))
        __builtin_trap();
}

void LoadSlm(std::string const& path)
{
    SLMBuildParameters::ParameterDatabase::IsValidFile(path);
    auto handler = [](SLMBuildParameters::ParameterDatabase& d) {
        return [&d] {
            return new SLMBuildParameters::ParameterDatabaseSax(&d, GenericBuildParameters::Units::Millimeter,
                                                                nullptr);
        };
    };
    SLMBuildParameters::ParameterDatabase db;
    if (!GenericBuildParameters::LoadDocument(path, db.RootTag, handler(db)))
        return;
    std::string const again = gScratch.Path("again.xml");
    if (!GenericBuildParameters::SaveDocument(again, false, db.RootTag, handler(db)))
        __builtin_trap();
    SLMBuildParameters::ParameterDatabase reloaded;
    if (!GenericBuildParameters::LoadDocument(again, db.RootTag, handler(reloaded)) || !(db == reloaded))
        __builtin_trap();
}

// The database equality leaves out the default strategy, which the file keeps too: it is compared
// on its own.
void LoadBaoyan(std::string const& path)
{
    using BaoyanBuildParameters::ParameterDatabase;
    ParameterDatabase::IsValidFile(path);
    ParameterDatabase const before;
    ParameterDatabase db;
    if (!db.Load(path))
    {
        if (!(db == before))
            __builtin_trap();
        return;
    }
    std::string const again = gScratch.Path("again.xml");
    if (!db.Save(again, false))
        __builtin_trap();
    ParameterDatabase reloaded;
    if (!reloaded.Load(again) || !(db == reloaded) ||
        !(db.Strategies.GetDefaultProfile() == reloaded.Strategies.GetDefaultProfile()))
        __builtin_trap();
}

void LoadInternalSla(std::string const& path)
{
    using Database = TrevInternalSLABuildParameters::ParameterDatabase;
    Database::IsValidFile(path);
    Database const before;
    Database db;
    if (!db.Load(path))
    {
        if (!(db.Categories == before.Categories) || !(db.General == before.General) ||
            !db.ScanAreas.ScanAreas.SplitX.empty() || !db.ScanAreas.ScanAreas.SplitY.empty() ||
            !db.Categories.GetProfiles().empty())
            __builtin_trap();
        return;
    }
    std::string const again = gScratch.Path("again.xml");
    if (!db.Save(again))
        __builtin_trap();
    Database reloaded;
    if (!reloaded.Load(again) || !(db.Categories == reloaded.Categories) ||
        db.ScanAreas.ScanAreas.SplitX.size() != reloaded.ScanAreas.ScanAreas.SplitX.size())
        __builtin_trap();
}

void LoadArcam(std::string const& path)
{
    using Database = ArcamBuildParameters::ParameterDatabase;
    Database::IsValidFile(path);
    Database const before;
    std::string const themesRoot = gScratch.Path("themes-root");
    ::mkdir(themesRoot.c_str(), 0700);
    Database db;
    db.SetFileLocation(themesRoot);
    if (!db.Load(path))
    {
        if (!(db == before) || db.categories.GetDefaultProfile().GetParametersGeneral() != db.GetParametersGeneral())
            __builtin_trap();
        return;
    }
    std::string const again = gScratch.Path("again.xml");
    if (!db.Save(again, false))
        __builtin_trap();
    Database reloaded;
    reloaded.SetFileLocation(themesRoot);
    if (!reloaded.Load(again) || !(db == reloaded))
        __builtin_trap();
}

std::string ReadAll(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A managed file that loads is written and read again into a fresh database; both writes must give
// the same bytes (value-wise equality would trip over NaN texts).
void LoadManaged(std::string const& path)
{
    using namespace ManagedBPParameters;
    static Sample::ParameterLayout const layout(2);
    for (std::uint64_t limit : {1u, 8u})
    {
        ParameterFileValidityResult result;
        IsValidParameterFile(layout, path, ParameterFileValidityOptions(limit), &result);
    }
    Sample::ParameterDatabase const before(&layout);
    Sample::ParameterDatabase db(&layout);
    if (!ReadFile(db, path))
    {
        if (!db.IsEqual(before))
            __builtin_trap();
        return;
    }
    std::string const once = gScratch.Path("once.xml");
    std::string const twice = gScratch.Path("twice.xml");
    Sample::ParameterDatabase reloaded(&layout);
    if (!WriteFile(db, once) || !ReadFile(reloaded, once) || !WriteFile(reloaded, twice))
        __builtin_trap();
    if (ReadAll(once) != ReadAll(twice))
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    if (size == 0)
        return 0;
    std::string const path = gScratch.WriteInput(data + 1, size - 1, "input.parameters");
    if (data[0] == 240)
    {
        LoadInternalSla(path);
        return 0;
    }
    if (data[0] == 241)
    {
        LoadArcam(path);
        return 0;
    }
    switch (data[0] % 7)
    {
    case 0:
        EOSBuildParameters::ParameterDatabase::IsValidFile(path);
        LoadFresh<EOSBuildParameters::ParameterDatabase>(path);
        break;
    case 1:
        MetalBuildParameters::ParameterDatabase::IsValidFile(path);
        LoadFresh<MetalBuildParameters::ParameterDatabase>(path);
        break;
    case 2:
        LoadSlm(path);
        break;
    case 3:
        MichelinBuildParameters::ParameterDatabase::IsValidFile(path);
        LoadFresh<MichelinBuildParameters::ParameterDatabase>(path);
        break;
    case 4:
        LoadFresh<ObjetBuildParameters::ObjetParameterDatabase>(path);
        break;
    case 5:
        LoadBaoyan(path);
        break;
    default:
        LoadManaged(path);
        break;
    }
    return 0;
}
