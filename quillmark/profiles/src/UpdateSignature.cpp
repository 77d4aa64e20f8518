/*
 * Verifies a DSA signature over a block of bytes, with key and signature given as text. Both are
 * decoded from Base64 to DER, the key is checked, and the signature is converted to the
 * fixed-length form that the Crypto++ verifier takes. Missing input, a Crypto++ exception and a
 * mismatch give the same false.
 */
#include "quillmark/profiles/DatabaseUpdater.h"

#include <cryptopp/base64.h>
#include <cryptopp/dsa.h>
#include <cryptopp/filters.h>
#include <cryptopp/osrng.h>
#include <cryptopp/sha.h>

#include <cctype>

namespace ProfileParameters
{
namespace
{

std::string DecodeBase64(std::string const& text)
{
    std::string clean;
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c)))
            clean += c;
    std::string out;
    // The source owns and deletes the attached filters, and true pumps the whole input at once, so
    // out is complete after this statement.
    CryptoPP::StringSource(clean, true, new CryptoPP::Base64Decoder(new CryptoPP::StringSink(out)));
    return out;
}

// The DER of a key given as PEM ("-----BEGIN PUBLIC KEY-----") or as bare Base64.
std::string KeyDer(std::string const& key)
{
    std::string body;
    std::size_t const begin = key.find("-----BEGIN");
    if (begin == std::string::npos)
        return DecodeBase64(key);
    std::size_t const start = key.find('\n', begin);
    std::size_t const end = key.find("-----END", begin);
    // An incomplete frame gives an empty DER, on which Load throws.
    if (start == std::string::npos || end == std::string::npos || end < start)
        return std::string();
    return DecodeBase64(key.substr(start + 1, end - start - 1));
}

} // namespace

bool DatabaseUpdater::VerifySignature(std::string const& key, std::vector<unsigned char> const& bytes,
                                      std::string const& signature)
{
    if (key.empty() || signature.empty())
        return false;
    try
    {
        std::string const der = KeyDer(key);
        CryptoPP::DSA::PublicKey publicKey;
        CryptoPP::StringSource source(der, true);
        publicKey.Load(source);
        CryptoPP::AutoSeededRandomPool random;
        // Load only parses the structure; the key's numbers are tested here before use.
        if (!publicKey.Validate(random, 2))
            return false;
        std::string const derSignature = DecodeBase64(signature);
        CryptoPP::DSA::Verifier verifier(publicKey);
        // DER stores the two signature integers with varying length, while P1363 pads both to a
        // fixed width.
        std::string p1363(verifier.SignatureLength(), '\0');
        std::size_t const length = CryptoPP::DSAConvertSignatureFormat(
            reinterpret_cast<CryptoPP::byte*>(p1363.data()), p1363.size(), CryptoPP::DSA_P1363,
            reinterpret_cast<CryptoPP::byte const*>(derSignature.data()), derSignature.size(),
            CryptoPP::DSA_DER);
        if (length != p1363.size())
            return false;
        return verifier.VerifyMessage(bytes.data(), bytes.size(),
                                      reinterpret_cast<CryptoPP::byte const*>(p1363.data()), p1363.size());
    }
    catch (CryptoPP::Exception const&)
    {
        return false;
    }
}

} // namespace ProfileParameters
