// Reads the input with the profile editor's readers. The first byte picks the reader (its value modulo 2),
// the rest is the document: 0 a profile database file over the shipped description, which is written,
// read and written again, and the second write must give the bytes of the first; 1 a description.
#include "FuzzSupport.h"

#include "fileio/sax/MSAXError.h"
#include "quillmark/profiles/MetaParameters.h"
#include "quillmark/profiles/Preferences.h"
#include "quillmark/profiles/ProfileFile.h"

#include <fstream>
#include <iterator>

namespace
{

FuzzScratch const gScratch;

std::vector<unsigned char> ReadFile(std::string const& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

MetaParameters::Database const& Shipped()
{
    static std::unique_ptr<MetaParameters::Database> const meta =
        MetaParameters::ParseDatabase(ReadXmlFromResource(":/resources/xml/profiles_meta.xml"));
    return *meta;
}

void ReadProfiles(std::vector<unsigned char> const& bytes)
{
    std::unique_ptr<ProfileParameters::Database> database;
    try
    {
        database = ProfileParameters::ParseDatabase(Shipped(), bytes);
    }
    catch (TrevSDK::FileIO::MSAXError::MGeneric const&)
    {
        return;
    }
    if (!database)
        return;
    std::string const first = gScratch.Path("first.bpprof");
    if (!ProfileParameters::ExportDatabase(*database, first))
        return;
    std::vector<unsigned char> const written = ReadFile(first);
    auto const again = ProfileParameters::ParseDatabase(Shipped(), written);
    std::string const second = gScratch.Path("second.bpprof");
    if (!again || !ProfileParameters::ExportDatabase(*again, second) || ReadFile(second) != written)
        __builtin_trap();
}

void ReadDescription(std::vector<unsigned char> const& bytes)
{
    try
    {
        MetaParameters::ParseDatabase(bytes);
    }
    catch (TrevSDK::FileIO::MSAXError::MGeneric const&)
    {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    if (size == 0)
        return 0;
    std::vector<unsigned char> const bytes(data + 1, data + size);
    if (data[0] % 2 == 0)
        ReadProfiles(bytes);
    else
        ReadDescription(bytes);
    return 0;
}
