#pragma once

#include "fileio/sax/SAXEncryption.h"
#include "fileio/sax/SAXTypes.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class MSAXStreamBinaryOut;
class MSAXStreamBinaryIn;
class MSAXReader;
class MSAXWriter;

namespace TrevSAX
{
class MXMLWriterBase;
} // namespace TrevSAX

namespace TrevSDK::Common
{
class IProgressDelegate;
} // namespace TrevSDK::Common

/// Operations on whole structured files and small helpers the containers share.
namespace TrevSAXUtilities
{

/// Thrown by ChangeProjectEncryption when the progress asks to stop:
/// "Canceled by user.".
class user_cancelled : public std::runtime_error
{
public:
    user_cancelled() : std::runtime_error("Canceled by user.") {}
};

/// True when the file begins with "PK" or the variant signature prefix "QX"
/// (a zip container); false when it cannot be read or is shorter.
bool IsSAXFileAnArchive(std::string const& path);
/// True when the file begins with the 16-byte SQLite header "SQLite format 3\0".
bool IsSAXFileADatabase(std::string const& path);
/// With `trim`, a text ending in one blank loses that blank; otherwise unchanged.
std::string TrimCharacterData(std::string const& text, bool trim);
/// The same trimmed text as a view into `text`.
std::string_view TrimCharacterData(std::string_view text);
/// Writes TrimCharacterData(text, trim) as character data; the writer's result.
bool WriteCharacterData(TrevSAX::MXMLWriterBase& writer, std::string const& text, bool trim);
/// The current element's text without leading and trailing blanks
/// (space, tab, line feed, carriage return).
std::string TrimmedElementText(MSAXReader& reader);
/// Reads the current element as a flag: "true" or "1", "false" or "0"
/// (blanks around it ignored); false, `value` unchanged, for anything else.
bool ReadFlagElement(MSAXReader& reader, bool& value);
/// Writes the whole element `tag` holding "true" or "false".
bool WriteFlagElement(MSAXWriter& writer, char const* tag, bool value);
/// True for a non-empty tag starting with a letter, "_" or ":" and holding
/// none of "<", ">" and blank.
bool IsValidTag(std::string const& tag);

/// Copies a file to a blob stream in chunks of 1024 bytes; -1 when the file
/// cannot be opened, else the sum of the counts the stream reported.
int CopyFileToStream(std::string const& path, MSAXStreamBinaryOut& out);
/// Copies a blob stream to a new file until a chunk comes short; -1 when the
/// file cannot be created, else the number of bytes written.
int CopyStreamToFile(MSAXStreamBinaryIn& in, std::string const& path);

/// Writes the decrypted element stream of a zip container to `output`. Uses
/// `decryptor` when given, else the one the archive names. Throws
/// MFileOpenRead when the archive cannot be opened and
/// MZipArchiveError::MFileNotFound without "header.xml"; false when the output
/// cannot be written or decryption fails.
bool ExtractXMLHeader(std::string const& archive, std::string const& output,
                      std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXDecryptor> decryptor);

/// Replaces the element stream of a zip container by the XML file at
/// `new_header`, encrypted at the container's level with a new encryptor.
/// The new archive is complete before it replaces the old one, which stays
/// untouched on any failure. False when the archive cannot be read, an entry
/// cannot be copied or the replacement fails; MEncryptOpen when the new header
/// cannot be read; MInflate when an entry cannot be added.
bool ReplaceHeaderFile(std::string const& archive, std::string const& new_header);

/// Writes a copy of the zip container `source` to `target` with the element
/// stream and settings re-encrypted for `encryptor`'s level, and the blobs
/// decrypted and encrypted as the flags ask. `new_header` (may be null)
/// replaces the element stream. Throws MFileOpenRead / MFileOpenWrite,
/// MDecrypt and user_cancelled; false when `new_header` cannot be read.
/// Progress: one step per blob entry, the settings and the element stream.
bool ChangeProjectEncryption(std::string const& source, std::string const& target,
                             std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXDecryptor> const& decryptor,
                             std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXEncryptor> const& encryptor,
                             char const* new_header, ESAXCompressionLevel level, bool decrypt_blobs,
                             bool encrypt_blobs,
                             std::shared_ptr<TrevSDK::Common::IProgressDelegate> const& progress);

/// One-call access to a blob database; each call uses a connection of its
/// own and passes on FileIO::SQLite::SQLiteError.
namespace Database
{
/// Opens (with `create`: creates when missing, with its schema) the database.
void CreateDatabase(std::string const& path, bool create);
/// Stores `data` as blob `name` of an existing database at the deflate level;
/// without `overwrite` an existing blob of that name is an error.
void WriteBlob(std::string const& path, std::string const& name, std::vector<signed char> const& data,
               ESAXCompressionLevel level, bool overwrite);
/// The bytes of blob `name`.
std::vector<signed char> ReadBlob(std::string const& path, std::string const& name);
/// The size in bytes of blob `name`.
std::uint64_t GetBlobSize(std::string const& path, std::string const& name);
/// The names of the stored blobs, ascending.
std::vector<std::string> GetBlobList(std::string const& path);
/// Removes blob `name`.
void DeleteBlob(std::string const& path, std::string const& name);
} // namespace Database

} // namespace TrevSAXUtilities
