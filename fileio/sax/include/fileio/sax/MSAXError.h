#pragma once

#include <cstdint>
#include <string>

/// The exception family of structured file persistence. Every failure of the
/// readers, writers, containers, the compatibility test and the XML helpers
/// is thrown as one of these classes, by value, and caught by reference at the
/// boundary of the library that reads or writes the file. The classes are
/// plain values without virtual functions; catch clauses select on the class
/// tree: MGeneric is the root, MGenericRead holds failures of reading and
/// MGenericWrite failures of writing (or of opening for writing).
namespace TrevSDK::FileIO::MSAXError
{

/// Root of the family: a text shown to users and a numeric code.
class MGeneric
{
public:
    /// The generic error: text "SAX error", code 0.
    MGeneric();
    /// An error with the given text and code.
    MGeneric(std::string text, std::uint32_t code);

    /// The message shown to users.
    std::string const& GetText() const { return m_text; }
    /// The error code.
    std::uint32_t GetCode() const { return m_code; }

    std::string m_text;
    std::uint32_t m_code;
};

/// Failures while reading a file.
class MGenericRead : public MGeneric
{
public:
    MGenericRead(std::string text, std::uint32_t code);
};

/// Failures while writing a file or opening it for writing.
class MGenericWrite : public MGeneric
{
public:
    MGenericWrite(std::string text, std::uint32_t code);
};

/// Thrown by an object reading itself to end a read early. The readers fill
/// the tag with the innermost element open at that moment before passing it on.
class MStopParsing : public MGenericRead
{
public:
    /// Code 524, empty text, empty tag.
    MStopParsing();
    MStopParsing(std::string text, std::uint32_t code);

    /// The innermost open element when the read stopped (empty until filled).
    std::string m_tag;
};

/// A file could not be opened for reading: code 525.
class MFileOpenRead : public MGenericRead
{
public:
    explicit MFileOpenRead(std::string const& path);
};

/// A file could not be opened for writing: code 526.
class MFileOpenWrite : public MGenericWrite
{
public:
    explicit MFileOpenWrite(std::string const& path);
};

/// The container cannot save incrementally: code 526.
class MIncrementalSaveNotSupported : public MGenericWrite
{
public:
    MIncrementalSaveNotSupported();
};

/// A database file was opened without a database context: code 526.
class MWrongContextForDatabase : public MGenericWrite
{
public:
    MWrongContextForDatabase();
};

/// An incremental save was asked for without an incremental context: code 526.
class MWrongContextForIncrementalSave : public MGenericWrite
{
public:
    MWrongContextForIncrementalSave();
};

/// A simple save was given an incremental context: code 526.
class MWrongContextForSimpleSAXSave : public MGenericWrite
{
public:
    MWrongContextForSimpleSAXSave();
};

/// The archive has no element stream: code 527.
class MNotATrevProjectFile : public MGenericRead
{
public:
    MNotATrevProjectFile();
};

/// Malformed XML or a failed read of the element stream: code 528.
class MParse : public MGenericRead
{
public:
    MParse();

protected:
    MParse(std::string text);
};

/// A document type declaration in a document read with SetRefuseDocumentType: a parse failure
/// (code 528) with its own text.
class MDocumentType : public MParse
{
public:
    MDocumentType();
};

/// A read error of the archive while reading the element stream: code 529.
class MDeflate : public MGenericRead
{
public:
    /// `detail` is the text of the underlying archive error.
    explicit MDeflate(std::string detail);

    std::string m_detail;
};

/// Decryption of the element stream or a blob failed: code 530.
class MDecrypt : public MGenericRead
{
public:
    MDecrypt();
};

/// The file names an encryption level nobody can decrypt: code 531.
class MDecryptUnknownLevel : public MGenericRead
{
public:
    MDecryptUnknownLevel();
};

/// A stream to be encrypted could not be opened: code 532.
class MEncryptOpen : public MGenericWrite
{
public:
    /// `name` is what could not be opened.
    explicit MEncryptOpen(std::string name);

    std::string m_name;
};

/// Closing a writer found an object that was referenced but never written:
/// code 536. The pointer identifies the object; it is never dereferenced.
class MMissingReference : public MGenericWrite
{
public:
    explicit MMissingReference(void const* object);

    void const* m_object;
};

/// The file's compatibility record does not fit the application: code 537
/// (newer), 538 (older) or 539 (unsupported kind).
class MSAXIncompatibleVersion : public MGenericRead
{
public:
    MSAXIncompatibleVersion(std::string text, std::uint32_t code);

    /// Empty when constructed.
    std::string m_tag;
};

/// Adding an entry to an archive failed: code 567.
class MInflate : public MGenericWrite
{
public:
    /// `archive` is the archive path, `name` the entry or file that failed.
    MInflate(std::string archive, std::string name);

    std::string m_archive;
    std::string m_name;
};

/// The content of a file does not match what was expected: code 697.
class MContentMismatch : public MGenericRead
{
public:
    MContentMismatch();
};

/// A text to be written holds a character XML cannot carry: code 820.
class MInvalidXMLChar : public MGenericWrite
{
public:
    MInvalidXMLChar();
};

} // namespace TrevSDK::FileIO::MSAXError
