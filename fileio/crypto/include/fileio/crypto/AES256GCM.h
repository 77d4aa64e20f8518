#pragma once

#include "fileio/crypto/EncryptionParameters.h"

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

// AES-256 in Galois/Counter mode, optionally after zlib compression.
//
// Encrypted form of every message:
//   offset 0        16 bytes  initialisation vector, drawn at random for this message
//   offset 16       n bytes   ciphertext (as long as the plaintext)
//   offset 16 + n   16 bytes  GCM authentication tag
// No additional authenticated data is used. The key is chosen by the
// parameters' key type (EKeyType); a key type outside -1..3 makes every
// operation throw std::out_of_range("KeyType error") before it reads input.
//
// Compressed frame (what CompressAndEncrypt encrypts):
//   offset 0  8 bytes  length of the uncompressed data, unsigned little-endian
//   offset 8  rest     one complete zlib stream of the data
//
// Encryption errors of the cipher library propagate as exceptions derived
// from std::exception; decryptions return false on a wrong tag, a wrong key,
// input too short to hold IV and tag, or a frame that does not inflate.

namespace TrevSDK::FileIO::Crypto
{

/// Bytes of the initialisation vector stored in front of every ciphertext.
inline constexpr std::size_t AES_256_GCM_IVSize = 16;
/// Bytes of the authentication tag stored after every ciphertext.
inline constexpr std::size_t AES_256_GCM_TagSize = 16;
/// Bytes an encrypted message is longer than its plaintext.
inline constexpr std::size_t AES_256_GCM_Overhead = AES_256_GCM_IVSize + AES_256_GCM_TagSize;

namespace Encryption
{
/// Appends the encrypted form of `in` to `out`.
void AES_256_GCM(std::string& out, std::string const& in, AESEncryptionParameters const& parameters);
/// Reads `in` to its end and writes the encrypted form to `out`; throws
/// std::runtime_error when `out` fails.
void AES_256_GCM(std::ostream& out, std::istream& in, AESEncryptionParameters const& parameters);
/// Writes the encrypted form of `in` to `out`; throws std::runtime_error when `out` fails.
void AES_256_GCM(std::ostream& out, std::string const& in, AESEncryptionParameters const& parameters);
/// Grows `out` by `size` + AES_256_GCM_Overhead bytes and writes the
/// encrypted form of the `size` bytes at `data` into the new tail.
void AES_256_GCM(std::vector<unsigned char>& out, unsigned char const* data, std::size_t size,
                 AESEncryptionParameters const& parameters);
/// Appends the ciphertext of `in` sealed under `iv`, followed by the 16-byte
/// tag, to `out`, with no IV in front: the form of a file exchanged with a
/// peer that agreed the IV (and the key) beforehand and expects none in the
/// file. Every other use takes the forms above, which draw a fresh IV.
void AES_256_GCM(std::string& out, std::string const& in, AESEncryptionParameters::IV const& iv,
                 AESEncryptionParameters const& parameters);
} // namespace Encryption

namespace Decryption
{
/// Appends the plaintext of `in` to `out`; true when the tag matches.
/// On false `out` is left as it was.
bool AES_256_GCM(std::string& out, std::string const& in, AESEncryptionParameters const& parameters);
/// Reads `in` to its end and writes the plaintext to `out` once the tag has
/// been checked; false on a wrong tag or a failing output stream.
bool AES_256_GCM(std::ostream& out, std::istream& in, AESEncryptionParameters const& parameters);
/// Reads `in` to its end and appends the plaintext to `out`; false (and `out`
/// unchanged) on a wrong tag.
bool AES_256_GCM(std::string& out, std::istream& in, AESEncryptionParameters const& parameters);
/// False at once (and `out` untouched) when `size` is below
/// AES_256_GCM_Overhead; otherwise grows `out` by `size` - AES_256_GCM_Overhead
/// bytes holding the plaintext. On a wrong tag `out` is restored and false returned.
bool AES_256_GCM(std::vector<unsigned char>& out, unsigned char const* data, std::size_t size,
                 AESEncryptionParameters const& parameters);
/// Opens a message of the older form that carries no IV: `in` holds the
/// ciphertext followed by the 16-byte tag, sealed under `iv`. Appends the
/// plaintext to `out` and returns true when the tag matches; false, with `out`
/// unchanged, on a wrong tag or input shorter than the tag. The counterpart
/// of the encryption under an agreed IV above.
bool AES_256_GCM(std::string& out, std::string const& in, AESEncryptionParameters::IV const& iv,
                 AESEncryptionParameters const& parameters);
} // namespace Decryption

namespace CompressAndEncrypt
{
/// Builds the compressed frame of `in` at the parameters' zlib level and
/// appends its encrypted form to `out`. A zlib level outside -1..9 throws
/// std::invalid_argument.
void AES_256_GCM(std::string& out, std::string const& in, AESEncryptionParameters const& parameters);
/// As above for the bytes of `in` from its current position to its end.
void AES_256_GCM(std::string& out, std::istream& in, AESEncryptionParameters const& parameters);
/// As above, writing to `out`; throws std::runtime_error when `out` fails.
void AES_256_GCM(std::ostream& out, std::istream& in, AESEncryptionParameters const& parameters);
/// As above for `size` bytes at `data`.
void AES_256_GCM(std::ostream& out, unsigned char const* data, std::size_t size,
                 AESEncryptionParameters const& parameters);
} // namespace CompressAndEncrypt

namespace DecryptAndDecompress
{
/// Decrypts `in` and sets `out` to the decompressed data. False, with `out`
/// unchanged, when the tag does not match, the frame is too short, its zlib
/// stream is damaged or its length does not match the stored length.
bool AES_256_GCM(std::string& out, std::string const& in, AESEncryptionParameters const& parameters);
/// Decrypts `in` and writes the decompressed data to `out` in pieces as it
/// is inflated; true when the zlib stream reached its end. On false, data
/// already written to `out` must not be used.
bool AES_256_GCM(std::ostream& out, std::string const& in, AESEncryptionParameters const& parameters);
/// As above, reading `in` to its end first.
bool AES_256_GCM(std::ostream& out, std::istream& in, AESEncryptionParameters const& parameters);
} // namespace DecryptAndDecompress

/// Encrypts a message given piece by piece. The constructor draws the IV and
/// writes it to the stream; each Put writes its ciphertext as it is produced;
/// Finish (or the destructor, which ignores errors) writes the tag. The bytes
/// have the same layout as Encryption::AES_256_GCM on the concatenated input.
/// The stream must outlive the object.
class IncrementalEncryptor
{
public:
    /// Chooses the key as the other operations do; throws std::out_of_range
    /// ("KeyType error") for an invalid key type.
    IncrementalEncryptor(std::ostream& out, AESEncryptionParameters const& parameters);
    ~IncrementalEncryptor();
    IncrementalEncryptor(IncrementalEncryptor const&) = delete;
    IncrementalEncryptor& operator=(IncrementalEncryptor const&) = delete;

    /// Encrypts `size` bytes and writes them; throws std::logic_error after Finish
    /// and std::runtime_error when the stream fails.
    void Put(unsigned char const* data, std::size_t size);
    /// Encrypts the bytes of `text` and writes them.
    void Put(std::string const& text);
    /// Ends the message and writes the tag; later calls do nothing. Throws
    /// std::runtime_error when the stream fails.
    void Finish();

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace TrevSDK::FileIO::Crypto
