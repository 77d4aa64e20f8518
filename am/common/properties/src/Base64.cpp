/*
 * Converts between bytes and Base64 text, in memory or from and to a file, using the TrevSAX
 * codec. The file functions read or decode everything into memory first and report failure by
 * exception. The two DecodeBase64 overloads differ only in the constness of the second argument: a
 * non-const string receives the bytes, a const one names the file to write.
 */
#include "am/common/properties/Base64.h"

#include "AtomicFile.h"

#include "fileio/sax/Base64.h"

#include <boost/filesystem.hpp>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace TrevAM
{

void EncodeBase64(std::string& out, std::string const& bytes)
{
    out = TrevSAX::Base64Encoder::Encode(reinterpret_cast<unsigned char const*>(bytes.data()), bytes.size());
}

void DecodeBase64(std::string const& text, std::string& out)
{
    std::vector<unsigned char> const bytes = TrevSAX::Base64Decoder::Decode(text);
    out.assign(bytes.begin(), bytes.end());
}

void EncodeFileBase64(std::string& out, std::string const& path)
{
    boost::system::error_code error;
    if (path.empty() || !boost::filesystem::is_regular_file(path, error) || error)
        throw std::runtime_error("File not found");
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("File not found");
    std::string const bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad())
        throw std::runtime_error("File not found");
    EncodeBase64(out, bytes);
}

void DecodeBase64(std::string const& text, std::string const& path)
{
    if (path.empty())
        throw std::runtime_error("File not found");
    std::string bytes;
    // `bytes` is not const, so this picks the in-memory overload. Decoding comes before any folder
    // or file is made.
    DecodeBase64(text, bytes);
    boost::filesystem::path const parent = boost::filesystem::path(path).parent_path();
    // This form throws filesystem_error, which is also a std::runtime_error.
    if (!parent.empty())
        boost::filesystem::create_directories(parent);
    Detail::AtomicFile file(path);
    if (!file.IsOpen() || !file.Write(bytes.data(), bytes.size()) || !file.Commit())
        throw std::runtime_error("File not found");
}

} // namespace TrevAM
