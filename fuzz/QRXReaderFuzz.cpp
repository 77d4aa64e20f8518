// Reads the input as a QRX project file (archive or plain XML) into a fresh build database: header,
// compatibility record, features, meshes, slice stacks, unique parts (part files are looked for beside
// the input, in the fuzzer's scratch folder) and platforms, then the reference resolution.
#include "FuzzSupport.h"

#include "am/qrxdatabase/Database.h"
#include "am/qrxfileio/QRXFileReader.h"

namespace
{

FuzzScratch const gScratch;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string const path = gScratch.WriteInput(data, size, "input.TrevQRX");
    TrevAM::Database database;
    TrevAM::QRXFileReader reader;
    reader.m_database = &database;
    // The reader refuses damaged input with its result code; an exception leaving it is a finding.
    reader.ReadFile(path);
    return 0;
}
