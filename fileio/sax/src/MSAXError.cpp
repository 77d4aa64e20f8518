/*
 * Gives each SAX error its message text and numeric code, which the constructors hand down through
 * MGenericRead or MGenericWrite to MGeneric, where both are stored. The codes are not unique, so
 * code that must tell errors apart has to go by type. Some types keep further detail in members of
 * their own, outside the message.
 */
#include "fileio/sax/MSAXError.h"

#include <utility>

namespace TrevSDK::FileIO::MSAXError
{

MGeneric::MGeneric() : m_text("SAX error"), m_code(0) {}

MGeneric::MGeneric(std::string text, std::uint32_t code) : m_text(std::move(text)), m_code(code) {}

MGenericRead::MGenericRead(std::string text, std::uint32_t code) : MGeneric(std::move(text), code) {}

MGenericWrite::MGenericWrite(std::string text, std::uint32_t code) : MGeneric(std::move(text), code) {}

// Carries no text, since it ends a parse early rather than reporting damage; MSAXReaderImp
// resolves the references read so far and passes it on.
MStopParsing::MStopParsing() : MGenericRead("", 524) {}

MStopParsing::MStopParsing(std::string text, std::uint32_t code) : MGenericRead(std::move(text), code) {}

MFileOpenRead::MFileOpenRead(std::string const& path)
    : MGenericRead("Failed to open file for reading " + path, 525)
{
}

MFileOpenWrite::MFileOpenWrite(std::string const& path)
    : MGenericWrite("Failed to open file for writing " + path, 526)
{
}

// Shares code 526 with MFileOpenWrite and the three context errors below; the type and the text
// distinguish them.
MIncrementalSaveNotSupported::MIncrementalSaveNotSupported()
    : MGenericWrite("Current file format doesn't support incremental API", 526)
{
}

MWrongContextForDatabase::MWrongContextForDatabase()
    : MGenericWrite("You should specify context for open database file format", 526)
{
}

MWrongContextForIncrementalSave::MWrongContextForIncrementalSave()
    : MGenericWrite("You should specify context which supports incremental save", 526)
{
}

MWrongContextForSimpleSAXSave::MWrongContextForSimpleSAXSave()
    : MGenericWrite("Incorrect SAX context for simple save", 526)
{
}

MNotATrevProjectFile::MNotATrevProjectFile() : MGenericRead("Not a valid project file", 527) {}

MParse::MParse() : MGenericRead("Internal Parsing Error", 528) {}

MParse::MParse(std::string text) : MGenericRead(std::move(text), 528) {}

// Built on MParse, so it has code 528 too and a handler for MParse also catches it.
MDocumentType::MDocumentType() : MParse("The document holds a document type declaration") {}

// The detail stays out of the text, which reads "Deflating Error" whatever the cause.
MDeflate::MDeflate(std::string detail) : MGenericRead("Deflating Error", 529), m_detail(std::move(detail)) {}

MDecrypt::MDecrypt() : MGenericRead("Decryption Error", 530) {}

MDecryptUnknownLevel::MDecryptUnknownLevel() : MGenericRead("Unknown Encryption level", 531) {}

MEncryptOpen::MEncryptOpen(std::string name)
    : MGenericWrite("Couldn't open file for encrypting", 532), m_name(std::move(name))
{
}

// Keeps just the address of the object, which is not accessed here.
MMissingReference::MMissingReference(void const* object)
    : MGenericWrite("An object referenced in the file hasn't been resolved. The resulting file is invalid.",
                    536),
      m_object(object)
{
}

// The caller supplies the code; the compatibility check uses 537, 538 and 539.
MSAXIncompatibleVersion::MSAXIncompatibleVersion(std::string text, std::uint32_t code)
    : MGenericRead(std::move(text), code)
{
}

MInflate::MInflate(std::string archive, std::string name)
    : MGenericWrite("Inflating Error", 567), m_archive(std::move(archive)), m_name(std::move(name))
{
}

MContentMismatch::MContentMismatch() : MGenericRead("The content of the file mismatch", 697) {}

MInvalidXMLChar::MInvalidXMLChar() : MGenericWrite("Invalid XML char in string ", 820) {}

} // namespace TrevSDK::FileIO::MSAXError
