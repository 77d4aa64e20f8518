#include "am/qrxfileio/FileIO.h"

#include "am/qrxfileio/QRXFileReader.h"
#include "am/qrxfileio/QRXFileWriter.h"

namespace TrevAM::FileIO
{

bool WriteTrevQRX(std::string const& path, Database& database)
{
    QRXFileWriter writer;
    writer.m_database = &database;
    return writer.WriteFile(path);
}

bool ReadTrevQRX(std::string const& path, Database& database, std::int32_t* result)
{
    QRXFileReader reader;
    reader.m_database = &database;
    bool const read = reader.ReadFile(path);
    if (result != nullptr)
        *result = reader.GetResult();
    return read;
}

} // namespace TrevAM::FileIO
