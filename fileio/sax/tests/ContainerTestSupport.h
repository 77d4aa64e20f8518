#pragma once

// Helpers for the container tests: writing and reading the scene fixture
// through the real reader and writer fronts.

#include "fileio/sax/MSAXError.h"
#include "fileio/sax/SAXContexts.h"
#include "fileio/sax/SAXReader.h"
#include "fileio/sax/SAXWriter.h"

#include "common/zip/MZipArchive.h"

#include "SAXTestSupport.h"
#include "SceneFixture.h"

#include <string>
#include <vector>

namespace SAXTest
{

/// Writes the scene as a zip container; returns Close's result.
inline bool WriteSceneZip(std::string const& path, Scene const& scene, int level, bool variant = false,
                          ESAXCompressionLevel compression = eSAXCompressionDefault)
{
    TrevSAX::SAXWriter writer(nullptr);
    if (!writer.Open(path.c_str(), static_cast<TrevSDK::FileIO::Encryption::EEncryptionLevel>(level),
                     compression, variant))
        return false;
    bool const written = scene.Write(writer);
    return writer.Close() && written;
}

/// Writes the scene as a blob database (a database context unless one is given); returns Close's result.
inline bool WriteSceneDatabase(std::string const& path, Scene const& scene, int level,
                               std::shared_ptr<TrevSAX::SAXContexts::ISAXContext> context = nullptr)
{
    if (!context)
        context = std::make_shared<TrevSAX::SAXContexts::SAXDatabaseContext>();
    TrevSAX::SAXWriter writer(context);
    if (!writer.Open(path.c_str(), static_cast<TrevSDK::FileIO::Encryption::EEncryptionLevel>(level),
                     eSAXCompressionDefault, false))
        return false;
    bool const written = scene.Write(writer);
    return writer.Close() && written;
}

/// ASCII text as the UTF-16 (little-endian) bytes the writers produce by default.
inline std::string Utf16(std::string const& ascii)
{
    std::string bytes;
    for (char c : ascii)
    {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

/// Root element of the scene's file: the scene itself is the project element's handler.
struct SceneRoot : ISAXPersistHelper
{
    explicit SceneRoot(Scene& target) : scene(target) {}
    Scene& scene;
    bool HandleTag(std::string const& tag, MSAXReader& reader) override
    {
        if (tag == "trev:ProjectFile" || tag == "ProjectFile")
        {
            reader.PushTagHandler(&scene);
            return true;
        }
        return false;
    }
};

/// Reads a file of any container into a new scene.
inline void ReadScene(std::string const& path, Scene& scene, TrevSAX::SAXReader* reader = nullptr)
{
    TrevSAX::SAXReader own(nullptr);
    TrevSAX::SAXReader& use = reader != nullptr ? *reader : own;
    SceneRoot root(scene);
    use.Parse(path.c_str(), &root);
    use.InitHelpersAfterLoading();
}

/// The entry names of a zip archive in archive order.
inline std::vector<std::string> EntryNames(std::string const& path)
{
    MZipArchive archive(false);
    std::vector<std::string> names;
    if (!archive.OpenArchiveRead(path.c_str()))
        return names;
    for (auto const& info : archive.GetDirectory())
        names.push_back(info.name);
    return names;
}

/// The bytes of one entry.
inline std::string EntryBytes(std::string const& path, std::string const& name)
{
    MZipArchive archive(false);
    std::string bytes;
    if (!archive.OpenArchiveRead(path.c_str()))
        return bytes;
    MZipFile entry = archive.FileOpenRead(name.c_str());
    unsigned char chunk[4096];
    while (unsigned long n = archive.FileExtractBuffer(entry, chunk, sizeof chunk))
        bytes.append(reinterpret_cast<char const*>(chunk), n);
    archive.FileCloseRead(entry);
    return bytes;
}

} // namespace SAXTest
