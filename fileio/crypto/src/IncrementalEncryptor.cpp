/*
 * Encrypts data piece by piece to an output stream without knowing its length in advance. The
 * constructor writes the IV, each non-empty Put writes as many ciphertext bytes as it was given,
 * and Finish writes the tag. The result has the layout of a message sealed in one go, so the
 * Decryption overloads without an IV argument can open it.
 */
#include "fileio/crypto/AES256GCM.h"

#include "GcmPrimitive.h"
#include "StreamHelpers.h"

#include "CryptoPP.h"

#include <ostream>
#include <stdexcept>
#include <vector>

namespace TrevSDK::FileIO::Crypto
{

// Hidden like the Crypto++ cipher it holds, where that is hidden.
struct TREV_CRYPTOPP_LOCAL IncrementalEncryptor::Impl
{
    // A reference, so the stream must outlive the encryptor, whose destructor may still write the
    // tag.
    std::ostream& out;
    CryptoPP::GCM<CryptoPP::AES, CryptoPP::GCM_64K_Tables>::Encryption gcm;
    std::vector<unsigned char> buffer;
    bool finished = false;

    explicit Impl(std::ostream& stream) : out(stream) {}
};

IncrementalEncryptor::IncrementalEncryptor(std::ostream& out, AESEncryptionParameters const& parameters)
    : _impl(std::make_unique<Impl>(out))
{
    auto const key = Detail::SelectKey(parameters);
    unsigned char iv[AES_256_GCM_IVSize];
    Detail::DrawRandomIV(iv);
    _impl->gcm.SetKeyWithIV(key.data(), key.size(), iv, sizeof(iv));
    Detail::WriteAll(out, reinterpret_cast<char const*>(iv), sizeof(iv));
}

IncrementalEncryptor::~IncrementalEncryptor()
{
    try
    {
        Finish();
    }
    catch (...)
    {
        // A destructor cannot report; callers that need to know call Finish.
    }
}

void IncrementalEncryptor::Put(unsigned char const* data, std::size_t size)
{
    if (_impl->finished)
        throw std::logic_error("IncrementalEncryptor: Put after Finish");
    if (size == 0)
        return;
    // Reused between calls; GCM works as a stream cipher, so 5 bytes in give 5 bytes out without
    // padding.
    _impl->buffer.resize(size);
    _impl->gcm.ProcessData(_impl->buffer.data(), data, size);
    Detail::WriteAll(_impl->out, reinterpret_cast<char const*>(_impl->buffer.data()), size);
}

void IncrementalEncryptor::Put(std::string const& text)
{
    Put(reinterpret_cast<unsigned char const*>(text.data()), text.size());
}

void IncrementalEncryptor::Finish()
{
    if (_impl->finished)
        return;
    // Set before the write: if that throws, the destructor's own Finish returns at once and does
    // not finalise the cipher a second time.
    _impl->finished = true;
    unsigned char tag[AES_256_GCM_TagSize];
    _impl->gcm.TruncatedFinal(tag, sizeof(tag));
    Detail::WriteAll(_impl->out, reinterpret_cast<char const*>(tag), sizeof(tag));
}

} // namespace TrevSDK::FileIO::Crypto
