/*
 * Drives one save from the outside: it checks the context and the path, decides which file is
 * really written, and passes the content calls on to a SAXWriterBase. A database save over an
 * existing file goes to a temporary name in the same folder and takes the target's place in Close;
 * other saves write to the target itself. m_written_path, m_file_name and m_pending_move carry
 * that decision from Open to Close or to the destructor. Tag settings belong before Open, content
 * between Open and Close. Close also validates the references collected on the way, and throws if
 * one is missing.
 */
#include "fileio/sax/SAXWriter.h"

#include "FileHelpers.h"
#include "fileio/sax/MSAXBlob.h"
#include "fileio/sax/MSAXError.h"

#include <boost/filesystem.hpp>

namespace TrevSAX
{

SAXWriter::SAXWriter(std::shared_ptr<SAXContexts::ISAXContext> const& context)
    : m_base(std::make_unique<SAXWriterBase>(context))
{
}

SAXWriter::~SAXWriter()
{
    // A database save under a temporary name that never reached Close leaves
    // nothing behind.
    bool const leftover = m_pending_move;
    std::string const path = m_written_path;
    // The base, and the container it owns, goes before the file is removed, because some platforms
    // refuse to delete a file that is still open.
    m_base.reset();
    if (leftover)
        RemoveFileQuietly(path);
}

void SAXWriter::SetXMLEncoding(EXMLEncoding encoding)
{
    if (!m_base->HasImplementation())
        m_base->SetXMLEncoding(encoding);
}
// Ignored without notice once there is an implementation. The opening tag is written during Open
// and the closing tag is built again from the same strings in Close, so a change in between would
// leave the two unmatched. The namespace setters follow the same rule.
void SAXWriter::SetProjectTag(std::string tag)
{
    if (!m_base->HasImplementation())
        m_base->SetProjectTag(std::move(tag));
}
void SAXWriter::SetProjectNamespaceName(std::string name)
{
    if (!m_base->HasImplementation())
        m_base->SetProjectNamespaceName(std::move(name));
}
void SAXWriter::SetProjectNamespaceValue(std::string value)
{
    if (!m_base->HasImplementation())
        m_base->SetProjectNamespaceValue(std::move(value));
}

// Sets both file names for the two Open overloads. A null or empty path, a target that cannot be
// written and a file system error give false; an incremental context throws instead, since it is
// the wrong kind of context for this writer.
bool SAXWriter::_CheckContextAndSetFileName(char const* path)
{
    if (path == nullptr || *path == '\0')
        return false;
    auto const context = m_base->GetSAXContext();
    // Without a context the save counts as a plain one.
    std::uint8_t const kind =
        context ? context->GetType() : static_cast<std::uint8_t>(SAXContexts::eContextPlain);
    // This is a bit test, so a database context that also carries the incremental bit is refused
    // here too.
    if ((kind & SAXContexts::eContextIncremental) != 0)
        throw TrevSDK::FileIO::MSAXError::MWrongContextForSimpleSAXSave();
    std::string const requested = path;
    try
    {
        bool const exists = boost::filesystem::exists(requested);
        if (exists)
        {
            // Append mode tests for write access without cutting off what the file holds.
            FilePtr probe(std::fopen(requested.c_str(), "ab"));
            if (!probe)
                return false;
        }
        m_file_name = requested;
        m_written_path = requested;
        if (kind == SAXContexts::eContextDatabase && exists)
        {
            boost::filesystem::path const folder = boost::filesystem::path(requested).parent_path();
            boost::filesystem::path candidate;
            // Draws random names until one is free. Staying in the target's folder means the later
            // replacement does not have to cross file systems.
            do
                candidate = folder / boost::filesystem::unique_path("%%%%-%%%%");
            while (boost::filesystem::exists(candidate));
            m_written_path = candidate.string();
        }
    }
    catch (boost::filesystem::filesystem_error const&)
    {
        return false;
    }
    return true;
}

bool SAXWriter::Open(char const* path, TrevSDK::FileIO::Encryption::EEncryptionLevel level,
                     ESAXCompressionLevel compression, bool variant_signature)
{
    if (!_CheckContextAndSetFileName(path))
        return false;
    bool const opened = m_base->Open(m_written_path.c_str(), level, compression, variant_signature, nullptr);
    // Set only after a successful open under a temporary name; the destructor relies on it to know
    // that there is a file to remove.
    m_pending_move = opened && m_written_path != m_file_name;
    return opened;
}

bool SAXWriter::Open(char const* path,
                     std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXEncryptor> const& encryptor,
                     ESAXCompressionLevel compression, bool variant_signature)
{
    if (!_CheckContextAndSetFileName(path))
        return false;
    bool const opened =
        m_base->Open(m_written_path.c_str(), encryptor, compression, variant_signature, nullptr);
    m_pending_move = opened && m_written_path != m_file_name;
    return opened;
}

// Skips the context check and the temporary name: the XML form is written straight to the given
// path.
bool SAXWriter::OpenXMLBase64(char const* path)
{
    if (path == nullptr || *path == '\0')
        return false;
    m_file_name = path;
    m_written_path = path;
    m_pending_move = false;
    return m_base->OpenXMLBase64(path);
}

void SAXWriter::SetSAXContext(std::shared_ptr<SAXContexts::ISAXContext> const& context)
{
    m_base->SetSAXContext(context);
}
std::shared_ptr<SAXContexts::ISAXContext> SAXWriter::GetSAXContext()
{
    return m_base->GetSAXContext();
}

bool SAXWriter::Close()
{
    // A file with an unresolved reference is invalid: it must not replace
    // what the target holds, so the check comes before the container closes.
    MReferenceValidation const validation = m_base->GetReferences().Validate();
    if (!validation.valid)
    {
        // Drops the container without closing it. m_pending_move stays set, so a temporary
        // database file is removed by the destructor and the target keeps its old content.
        m_base->Abandon();
        throw TrevSDK::FileIO::MSAXError::MMissingReference(validation.missing);
    }
    // The closing tag has to come before the base closes, because after that the base refuses
    // further writes.
    bool ok = _WriteProjectCloseTag();
    // Close stands first in the expression so that it runs even when the closing tag failed.
    ok = m_base->Close() && ok;
    m_pending_move = false;
    if (!ok)
        return false;
    return ReplaceFile(m_written_path, m_file_name);
}

bool SAXWriter::WriteStartTag(char const* tag)
{
    return m_base->WriteStartTag(tag);
}
bool SAXWriter::WriteEndTag(char const* tag)
{
    return m_base->WriteEndTag(tag);
}

// The formatted number ends in a space, which is why it goes out through the trimmed path.
bool SAXWriter::WriteValue(float value, int precision, bool fixed)
{
    return _WriteTrimmedCharData(SAXWriterBase::FormatNumber(static_cast<double>(value), precision, fixed));
}
bool SAXWriter::WriteValue(double value, int precision, bool fixed)
{
    return _WriteTrimmedCharData(SAXWriterBase::FormatNumber(value, precision, fixed));
}
bool SAXWriter::WriteValue(char const* tag, float value, int precision, bool fixed)
{
    return WriteValue(tag, static_cast<double>(value), precision, fixed);
}
bool SAXWriter::WriteValue(char const* tag, double value, int precision, bool fixed)
{
    return m_base->WriteTextElement(tag, SAXWriterBase::FormatNumber(value, precision, fixed), true);
}
bool SAXWriter::WriteAttribute(char const* name, std::string value)
{
    return m_base->WriteAttribute(name, value.c_str());
}
bool SAXWriter::_WriteTrimmedCharData(std::string value)
{
    return m_base->WriteCharData(value, true);
}
bool SAXWriter::WriteTextElement(char const* tag, std::string_view text)
{
    return m_base->WriteTextElement(tag, text, true);
}

bool SAXWriter::CanWriteMarkup()
{
    return m_base->CanWriteMarkup();
}

bool SAXWriter::WriteMarkup(std::string_view markup)
{
    return m_base->WriteMarkup(markup);
}

// Writes the object's id as the text of the element. The object itself may be registered at
// another point of the save; whether the set is complete is checked in Close.
bool SAXWriter::WriteReference(char const* tag, ISAXReference const* object)
{
    unsigned id = 0;
    m_base->GetReferences().GetReferenceID(object, id);
    return m_base->WriteValue(tag, id);
}

// Takes the object's id, marks the object as registered and writes the id in an element named
// "id".
bool SAXWriter::RegisterReference(ISAXReference const* object)
{
    unsigned id = 0;
    m_base->GetReferences().GetReferenceID(object, id);
    m_base->GetReferences().RegisterReference(object);
    return m_base->WriteValue("id", id);
}

void SAXWriter::GetReferenceID(ISAXReference const* object, unsigned& id)
{
    m_base->GetReferences().GetReferenceID(object, id);
}

ISAXBlobWrite* SAXWriter::GetBlob()
{
    return m_base->GetBlob();
}
ISAXBlobWrite* SAXWriter::GetBlob(std::string name)
{
    return m_base->GetBlob(name);
}
std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXEncryptor> SAXWriter::GetCurrentBlobEncryptor()
{
    return m_base->GetCurrentBlobEncryptor();
}
void SAXWriter::SetCurrentBlobEncryptor(std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXEncryptor> const& e)
{
    m_base->SetCurrentBlobEncryptor(e);
}
bool SAXWriter::WriteValue(std::string value)
{
    return m_base->WriteValue(value);
}
bool SAXWriter::WriteValue(char const* tag, std::string value)
{
    bool ok = WriteStartTag(tag);
    ok = WriteValue(std::move(value)) && ok;
    // The end tag is attempted even after a failed value, so one failure does not leave the
    // element open; the failure still shows in the result.
    return WriteEndTag(tag) && ok;
}
bool SAXWriter::WriteValue(char const* tag, ISAXBlobWrite*& blob)
{
    return m_base->WriteValue(tag, blob);
}
void SAXWriter::SubstituteInvalidXMLChars(char replacement)
{
    // Going through unsigned char prevents sign extension: where char is signed, the byte 0xE9
    // would otherwise become 0xFFFFFFE9 and not 0xE9.
    m_base->SubstituteInvalidXMLChars(static_cast<char32_t>(static_cast<unsigned char>(replacement)));
}
bool SAXWriter::_WriteProjectOpenTag()
{
    return m_base->_WriteProjectOpenTag();
}
bool SAXWriter::_WriteProjectCloseTag()
{
    return m_base->_WriteProjectCloseTag();
}
bool SAXWriter::DoesBlobExist(std::string const& name)
{
    return m_base->DoesBlobExist(name);
}

} // namespace TrevSAX
