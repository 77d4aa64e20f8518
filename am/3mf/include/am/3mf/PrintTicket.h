#pragma once

#include "am/3mf/PackageFile.h"

#include <memory>
#include <string>

namespace Format_3MF
{

/// A build ticket attached to a model part: an external file typed by an extension, a content type
/// and a relationship type.
class IPrintTicket : public IPackageFile
{
public:
    virtual void GetContentInfo(std::string& extension, std::string& contentType) const = 0;
    virtual void GetRelationInfo(std::string& relationType) const = 0;
    /// A new ticket of the same kind with the same name and fields; the caller owns it.
    virtual std::unique_ptr<IPrintTicket> CreateInstance() const = 0;
};

/// A build ticket kept as a file on disk: zipped as it is, and on reading kept as the extracted file.
class PrintTicketExternalFile : public IPrintTicket
{
public:
    PrintTicketExternalFile() = default;
    explicit PrintTicketExternalFile(std::string path) : _path(std::move(path)) {}

    std::string const& GetPath() const { return _path; }
    void SetContentInfo(std::string const& extension, std::string const& contentType);
    void SetRelationInfo(std::string const& relationType) { _relationType = relationType; }
    void GetContentInfo(std::string& extension, std::string& contentType) const override;
    void GetRelationInfo(std::string& relationType) const override { relationType = _relationType; }
    std::unique_ptr<IPrintTicket> CreateInstance() const override;

protected:
    bool _OnFileIsExternal(std::string* path) const override;
    void _OnRead(std::string const& path, PackageReadContext* ctx) override;
    bool _OnWrite(std::string const& path, PackageWriteContext* ctx) override;

private:
    std::string _path;
    std::string _extension;
    std::string _contentType;
    std::string _relationType;
};

/// This system's build ticket: extension "tbt", its content type and relationship type.
class PrintTicketTrevalis : public PrintTicketExternalFile
{
public:
    explicit PrintTicketTrevalis(std::string path);
    std::unique_ptr<IPrintTicket> CreateInstance() const override;
};

/// The package thumbnail.
class IThumbnail : public IPackageFile
{
};

/// A PNG image on disk used as the package thumbnail.
class ThumbnailExternalFile : public IThumbnail
{
public:
    ThumbnailExternalFile() = default;
    explicit ThumbnailExternalFile(std::string path) : _path(std::move(path)) {}
    std::string const& GetPath() const { return _path; }

protected:
    bool _OnFileIsExternal(std::string* path) const override;
    void _OnRead(std::string const& path, PackageReadContext* ctx) override;
    bool _OnWrite(std::string const& path, PackageWriteContext* ctx) override;

private:
    std::string _path;
};

} // namespace Format_3MF
