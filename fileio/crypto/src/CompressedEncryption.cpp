/*
 * Joins the compressed frame to AES-256-GCM: the way out builds a frame and encrypts it, the way
 * back decrypts a message and inflates the frame inside. The whole frame is held in memory between
 * the two steps, even in the stream forms. Each operation calls SelectKey first and discards the
 * result, so that a bad key type throws before any other work is done.
 */
#include "fileio/crypto/AES256GCM.h"

#include "CompressedFrame.h"
#include "GcmPrimitive.h"
#include "StreamHelpers.h"

#include <istream>
#include <ostream>

namespace TrevSDK::FileIO::Crypto
{
namespace
{

int _ZlibLevel(AESEncryptionParameters const& parameters)
{
    return static_cast<int>(parameters.GetZlibCompressionLevel());
}

} // namespace

namespace CompressAndEncrypt
{

void AES_256_GCM(std::string& out, std::string const& in, AESEncryptionParameters const& parameters)
{
    Detail::SelectKey(parameters);
    auto const frame = Detail::BuildFrame(reinterpret_cast<unsigned char const*>(in.data()), in.size(),
                                          _ZlibLevel(parameters));
    Encryption::AES_256_GCM(out, frame, parameters);
}

void AES_256_GCM(std::string& out, std::istream& in, AESEncryptionParameters const& parameters)
{
    Detail::SelectKey(parameters);
    auto const frame = Detail::BuildFrame(in, _ZlibLevel(parameters));
    Encryption::AES_256_GCM(out, frame, parameters);
}

void AES_256_GCM(std::ostream& out, std::istream& in, AESEncryptionParameters const& parameters)
{
    // Without this early call a bad key type would surface only after `in` had been read to its
    // end.
    Detail::SelectKey(parameters);
    auto const frame = Detail::BuildFrame(in, _ZlibLevel(parameters));
    Encryption::AES_256_GCM(out, frame, parameters);
}

void AES_256_GCM(std::ostream& out, unsigned char const* data, std::size_t size,
                 AESEncryptionParameters const& parameters)
{
    Detail::SelectKey(parameters);
    auto const frame = Detail::BuildFrame(data, size, _ZlibLevel(parameters));
    Encryption::AES_256_GCM(out, frame, parameters);
}

} // namespace CompressAndEncrypt

namespace DecryptAndDecompress
{

bool AES_256_GCM(std::string& out, std::string const& in, AESEncryptionParameters const& parameters)
{
    Detail::SelectKey(parameters);
    std::string frame;
    // Decryption fills a local string, and && stops at a wrong tag, so zlib only sees a frame
    // whose tag matched and `out` is not touched before that.
    return Decryption::AES_256_GCM(frame, in, parameters) && Detail::InflateFrame(frame, out);
}

bool AES_256_GCM(std::ostream& out, std::string const& in, AESEncryptionParameters const& parameters)
{
    Detail::SelectKey(parameters);
    std::string frame;
    return Decryption::AES_256_GCM(frame, in, parameters) && Detail::InflateFrame(frame, out);
}

bool AES_256_GCM(std::ostream& out, std::istream& in, AESEncryptionParameters const& parameters)
{
    // Stays outside the try block below; inside it, the exception for a bad key type would be
    // turned into a plain false.
    Detail::SelectKey(parameters);
    std::string message;
    try
    {
        message = Detail::ReadToEnd(in);
    }
    catch (std::exception const&)
    {
        // A failed read is reported in the same way as a wrong tag.
        return false;
    }
    return AES_256_GCM(out, message, parameters);
}

} // namespace DecryptAndDecompress

} // namespace TrevSDK::FileIO::Crypto
