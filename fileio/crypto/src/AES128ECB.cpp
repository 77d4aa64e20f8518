/*
 * Runs AES-128 over a caller's buffer in place through Crypto++, with both key schedules prepared
 * at construction and one shared helper checking the length for either direction.
 */
#include "fileio/crypto/AES128ECB.h"

#include "CryptoPP.h"

namespace TrevSDK::FileIO::Crypto
{

struct TREV_CRYPTOPP_LOCAL AES128ECB::Impl
{
    explicit Impl(Key const& key)
    {
        encryption.SetKey(key.data(), key.size());
        decryption.SetKey(key.data(), key.size());
    }

    CryptoPP::AES::Encryption encryption;
    CryptoPP::AES::Decryption decryption;
};

namespace
{
bool _Process(CryptoPP::BlockTransformation const& cipher, unsigned char* data, std::size_t size)
{
    // Checked before any byte changes: 32 bytes pass as two blocks, 20 are refused whole.
    if (size % AES128BlockSize != 0)
        return false;
    if (size > 0)
        cipher.AdvancedProcessBlocks(data, nullptr, data, size, 0);
    return true;
}
} // namespace

AES128ECB::AES128ECB(Key const& key) : _impl(std::make_unique<Impl>(key)) {}

// Defined here because unique_ptr needs the complete Impl to delete it.
AES128ECB::~AES128ECB() = default;

bool AES128ECB::Encrypt(unsigned char* data, std::size_t size) const
{
    return _Process(_impl->encryption, data, size);
}

bool AES128ECB::Decrypt(unsigned char* data, std::size_t size) const
{
    return _Process(_impl->decryption, data, size);
}

} // namespace TrevSDK::FileIO::Crypto
