/*
 * Checks a DER-encoded DSA signature over SHA-256 against a PEM public key. The key goes from
 * armoured text to DER bytes to a loaded and validated key object; the signature goes from DER to
 * the fixed-width pair of numbers the verifier takes. Malformed input at either step ends in
 * false, just as a mismatch does.
 */
#include "fileio/crypto/DSASignature.h"

#include "CryptoPP.h"

#include <vector>

namespace TrevSDK::FileIO::Crypto
{
namespace
{

// The DER bytes between the PEM armour lines of a public key; empty when there are none.
std::string _PemBody(std::string const& pem)
{
    static std::string const begin = "-----BEGIN PUBLIC KEY-----";
    static std::string const end = "-----END PUBLIC KEY-----";
    auto const first = pem.find(begin);
    auto const last = pem.find(end);
    if (first == std::string::npos || last == std::string::npos || last < first)
        return {};
    std::string const text = pem.substr(first + begin.size(), last - first - begin.size());
    std::string der;
    // The source pumps the whole text at construction and owns the attached filters; the decoder
    // skips line breaks, so the wrapped body needs no preparation.
    CryptoPP::StringSource source(text, true, new CryptoPP::Base64Decoder(new CryptoPP::StringSink(der)));
    return der;
}

} // namespace

bool VerifyDSASignature(unsigned char const* data, std::size_t size, std::string const& signature,
                        std::string const& publicKeyPem)
{
    try
    {
        std::string const der = _PemBody(publicKeyPem);
        if (der.empty() || signature.empty())
            return false;
        CryptoPP::DSA::PublicKey key;
        CryptoPP::StringSource keySource(der, true);
        key.Load(keySource);
        CryptoPP::AutoSeededRandomPool random;
        if (!key.Validate(random, 2))
            return false;
        CryptoPP::DSA2<CryptoPP::SHA256>::Verifier verifier(key);
        // Sized for both numbers at full width: with a 256-bit subgroup order that is 2 * 32 = 64
        // bytes, while the DER form varies in length.
        std::vector<unsigned char> raw(verifier.SignatureLength());
        auto const length = CryptoPP::DSAConvertSignatureFormat(
            raw.data(), raw.size(), CryptoPP::DSA_P1363, reinterpret_cast<unsigned char const*>(signature.data()),
            signature.size(), CryptoPP::DSA_DER);
        if (length != raw.size())
            return false;
        return verifier.VerifyMessage(data, size, raw.data(), raw.size());
    }
    catch (std::exception const&)
    {
        return false;
    }
}

} // namespace TrevSDK::FileIO::Crypto
