#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace TrevAM
{
class Database;
class Platform;
} // namespace TrevAM

/// One build platform exchanged as a folder: an XML description ("Platform" with "Parts" and
/// "Instances") and one binary STL file in millimetres per unique part. The XML file may be encrypted
/// with AES-256-GCM; the STL files never are.
namespace TrevAM::StlPlatformXML
{

using IV = std::array<unsigned char, 16>;
using Key = std::array<unsigned char, 32>;

/// How the XML file is protected. With `ivInFile` an encrypted file is written with a fresh random
/// IV in front of the data; without it, for a peer that agreed the IV beforehand, the data is sealed
/// under `iv` and no IV is written. Reading takes both forms.
struct EncryptOptions
{
    bool encrypt = false;
    bool ivInFile = false;
    IV iv{};
    Key key{};
};
using WriteOptions = EncryptOptions;
using ReadOptions = EncryptOptions;

/// The largest "PartID" an import accepts.
inline constexpr long kMaxPartID = 65536;

/// Writes the platform's unique parts as STL files beside `xmlPath` (safe base names of the parts,
/// made unique) and the description to `xmlPath`. With encryption only the encrypted file reaches
/// the target. False when an STL file, the XML file or the encryption fails.
bool ExportPlatform(Platform const& platform, std::string const& xmlPath, WriteOptions const& options);
/// Adds a platform with its unique parts to the database. False, the database unchanged, when the
/// file does not decrypt or parse, a "PartID" is negative or above kMaxPartID, or an STL file name
/// leaves the folder.
bool ImportPlatform(Database& database, std::string const& xmlPath, ReadOptions const& options);

/// Encrypts the file `in` into `out`, the tag at the end: with `ivInFile` under a fresh IV written in
/// front (and stored in the options), else under the options' IV with none written. False when either
/// file fails.
bool _Encrypt(std::string const& in, std::string const& out, EncryptOptions& options);
/// Decrypts and authenticates `in` into `out`. With `ivInFile` the IV is read from the file (and
/// stored in the options); without it the options' IV is tried first, then an IV in front. False on
/// a wrong key, a damaged file or a file error; `out` then does not exist.
bool _Decrypt(std::string const& in, std::string const& out, EncryptOptions& options);

/// The exchange with encryption always on and a key of its own.
namespace RavorOvo
{

/// The key string (21 characters) and the IV string (16 characters) agreed with the partner.
struct Settings
{
    std::string key = "TrevalisPlatformXML21";
    std::string iv = "TrevalisXMLIV016";
};

/// The key string's characters followed by bytes 0x01 up to 32 bytes.
Key MakeKey(Settings const& settings = {});
/// The IV string's characters, or 16 bytes from a cryptographically secure source.
IV MakeIV(bool random, Settings const& settings = {});
/// Encryption on, IV not in the file, the key and IV of the settings.
void MakeOptions(EncryptOptions& options, Settings const& settings = {});
bool ExportPlatform(Platform const& platform, std::string const& xmlPath, Settings const& settings = {});
bool ImportPlatform(Database& database, std::string const& xmlPath, Settings const& settings = {});

} // namespace RavorOvo
} // namespace TrevAM::StlPlatformXML
