#include "am/qrxfileio/FileIO3MF.h"

#include "am/3mf/Package.h"
#include "am/qrxdatabase/Database.h"
#include "am/qrxdatabase/Platform.h"
#include "am/qrxdatabase/UniquePart.h"
#include "am/qrxfileio/FileIO.h"
#include "am/qrxfileio/ModelFileAMPlatform.h"

namespace TrevAM::FileIO
{

bool Write3MF(std::string const& path, Database& database, Format_3MF::PackageWriteOptions const& options,
              std::vector<Format_3MF::Message>* errors)
{
    Platform* platform = !database.m_platforms.empty() ? database.m_platforms.front().get() : nullptr;
    if (platform == nullptr)
    {
        std::vector<std::shared_ptr<UniquePart>> parts;
        database.GetAllUniqueParts(parts);
        platform = database.AddPlatform().get();
        for (auto const& part : parts)
            platform->AddPartInstance(part);
    }
    Format_3MF::ModelFileAMPlatform model(platform, &database);
    Format_3MF::PackageWrite writer(&model, options);
    bool const written = writer.Write(path);
    if (errors != nullptr)
        *errors = writer.GetErrors();
    return written;
}

Reader3MF::Reader3MF() = default;
Reader3MF::~Reader3MF() = default;

bool Reader3MF::Read(std::string const& path, Database& database)
{
    _reader.reset();
    _model = std::make_unique<Format_3MF::ModelFileAMPlatform>(nullptr, &database);
    _reader = std::make_unique<Format_3MF::PackageRead>(_model.get(), Format_3MF::PackageReadOptions());
    return _reader->Read(path);
}

std::vector<Format_3MF::Message> const& Reader3MF::GetErrors() const
{
    static std::vector<Format_3MF::Message> const none;
    return _reader ? _reader->GetContext().errors : none;
}

std::vector<Format_3MF::Message> const& Reader3MF::GetWarnings() const
{
    static std::vector<Format_3MF::Message> const none;
    return _reader ? _reader->GetContext().warnings : none;
}

bool Convert3MFToQRX(std::string const& source, std::string const& target)
{
    Database database;
    Reader3MF reader;
    if (!reader.Read(source, database))
        return false;
    return WriteTrevQRX(target, database);
}

bool ConvertQRXTo3MF(std::string const& source, std::string const& target)
{
    Database database;
    if (!ReadTrevQRX(source, database))
        return false;
    return Write3MF(target, database, Format_3MF::PackageWriteOptions());
}

} // namespace TrevAM::FileIO
