/*
 * Reads a file by first finding out whether it is an archive, a database or plain XML, then
 * handing the work to the matching implementation. The base class owns that implementation
 * together with the reference table and the settings, and the front class forwards to it. Because
 * the implementation can be replaced on each parse, settings are stored in the base and applied
 * again before parsing starts. XML can also arrive in pieces, which must be framed by BeginPieces
 * and EndPieces.
 */
#include "fileio/sax/SAXReader.h"

#include "DatabaseContainer.h"
#include "FileHelpers.h"
#include "XMLContainer.h"
#include "ZipContainer.h"
#include "fileio/sax/MSAXError.h"
#include "fileio/sax/SAXUtilities.h"

namespace TrevSAX
{

SAXReaderBase::SAXReaderBase(MSAXReader& reader, std::shared_ptr<SAXContexts::ISAXContext> context,
                             std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXDecryptor> decryptor)
    : m_context(std::move(context)), m_decryptor(std::move(decryptor)), m_reader(reader)
{
    // Built at once so that the forwarding methods have an object to call before the first Parse,
    // which may replace it.
    m_implementation = m_decryptor ? std::make_unique<MSAXReaderImp>(m_reader, m_references, m_decryptor)
                                   : std::make_unique<MSAXReaderImp>(m_reader, m_references);
}

SAXReaderBase::~SAXReaderBase() = default;

// Probes the file, selects the implementation and runs it. An implementation that already fits is
// reused for archives and XML, while a database gets a new one each time because the context is
// looked up afresh. A file that is neither archive nor database is parsed as XML.
void SAXReaderBase::Parse(char const* path, ISAXPersistBase* root, std::vector<signed char>* header)
{
    // A null path becomes an empty name, which cannot be opened and so ends in the same exception
    // as a missing file.
    std::string const file = path != nullptr ? path : "";
    {
        // Opened only to report an unreadable file early. The inner scope ends the probe before
        // the real reading begins.
        FilePtr probe(std::fopen(file.c_str(), "rb"));
        if (!probe)
            throw TrevSDK::FileIO::MSAXError::MFileOpenRead(file);
    }
    if (TrevSAXUtilities::IsSAXFileAnArchive(file))
    {
        if (m_kind != EKind::Zip)
        {
            m_implementation = m_decryptor
                                   ? std::make_unique<MSAXReaderImp>(m_reader, m_references, m_decryptor)
                                   : std::make_unique<MSAXReaderImp>(m_reader, m_references);
            m_kind = EKind::Zip;
        }
    }
    else if (TrevSAXUtilities::IsSAXFileADatabase(file))
    {
        // The database may come from a plain database context or from inside a combined
        // incremental one. If the context is neither, the pointer stays null and is passed on like
        // that.
        std::shared_ptr<Database::IDatabaseContext> database;
        if (auto const direct = std::dynamic_pointer_cast<SAXContexts::ISAXDatabaseContext>(m_context))
            database = direct->GetDatabaseContext();
        else if (auto const both =
                     std::dynamic_pointer_cast<SAXContexts::ISAXIncrementalDatabaseContext>(m_context))
            database = both->GetSAXDatabaseContext()->GetDatabaseContext();
        m_implementation =
            std::make_unique<Database::MSAXReaderDBImp>(m_reader, m_references, database, m_decryptor);
        m_kind = EKind::Database;
    }
    else if (m_kind != EKind::Xml)
    {
        m_implementation = std::make_unique<MSAXReaderXMLImp>(m_reader, m_references);
        m_kind = EKind::Xml;
    }
    if (m_kind == EKind::Xml)
    {
        // The cast is unchecked and relies on m_kind naming the type of m_implementation. Code
        // that replaces one must update the other in the same step.
        auto& xml = static_cast<MSAXReaderXMLImp&>(*m_implementation);
        // Applied on each XML parse, also to a reused implementation, so that changes made since
        // the last parse take effect.
        xml.SetParallelElements(m_parallel, m_parallel_converter);
        xml.SetRefuseDocumentType(m_refuse_doctype);
    }
    // A newly built implementation does not know the stored choice, so it is repeated here for all
    // three kinds.
    m_implementation->SetHandleIDsOurselves(m_handle_ids);
    m_implementation->Parse(file.c_str(), root, header);
}

// Pieces have no file to probe, so XML is assumed and the XML implementation is put in place if
// another kind is active.
void SAXReaderBase::BeginPieces(ISAXPersistBase* root)
{
    if (m_kind != EKind::Xml)
    {
        m_implementation = std::make_unique<MSAXReaderXMLImp>(m_reader, m_references);
        m_kind = EKind::Xml;
    }
    m_implementation->SetHandleIDsOurselves(m_handle_ids);
    auto& xml = static_cast<MSAXReaderXMLImp&>(*m_implementation);
    xml.SetParallelElements(m_parallel, m_parallel_converter);
    xml.SetRefuseDocumentType(m_refuse_doctype);
    xml.BeginPieces(root);
}

void SAXReaderBase::ParsePiece(char const* data, std::size_t size)
{
    // This guards the cast below, not the order of calls: it rejects archive and database
    // implementations but does not record whether BeginPieces has run.
    if (m_kind != EKind::Xml)
        throw TrevSDK::FileIO::MSAXError::MParse();
    static_cast<MSAXReaderXMLImp&>(*m_implementation).ParsePiece(data, size);
}

void SAXReaderBase::EndPieces()
{
    if (m_kind != EKind::Xml)
        throw TrevSDK::FileIO::MSAXError::MParse();
    static_cast<MSAXReaderXMLImp&>(*m_implementation).EndPieces();
}

// Uses whatever implementation is active, without probing and without applying the XML settings
// again. The incremental code relies on such a call to parse a single stored element.
void SAXReaderBase::ParseXMLBuffer(std::vector<signed char> const& bytes, ISAXPersistBase* root)
{
    m_implementation->ParseXMLBuffer(bytes, root);
}

void SAXReaderBase::PushTagHandler(ISAXPersistBase* handler)
{
    m_implementation->PushTagHandler(handler);
}
void SAXReaderBase::PushTagHandlerHelper(ISAXPersistHelper* helper)
{
    m_implementation->PushTagHandlerHelper(helper);
}
bool SAXReaderBase::GetFileInfoEncryption(std::string& name)
{
    return m_implementation->GetFileInfoEncryption(name);
}
void SAXReaderBase::InitHelpersAfterLoading()
{
    m_implementation->InitializeHelpersAfterLoading();
}
std::string SAXReaderBase::GetCurrentTag()
{
    return m_implementation->GetCurrentTag();
}
std::uint64_t SAXReaderBase::GetNumberOfTags(unsigned long level)
{
    return m_implementation->GetNumberOfTags(level);
}

void SAXReaderBase::SetHandleIDsOurselves(bool handle)
{
    // Stored as well as forwarded, because Parse and BeginPieces may replace the implementation
    // and have to repeat the choice.
    m_handle_ids = handle;
    m_implementation->SetHandleIDsOurselves(handle);
}

// --- Front ---------------------------------------------------------------------

SAXReader::SAXReader(std::shared_ptr<SAXContexts::ISAXContext> const& context)
    : m_base(std::make_unique<SAXReaderBase>(*this, context, nullptr))
{
}

SAXReader::SAXReader(std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXDecryptor> const& decryptor,
                     std::shared_ptr<SAXContexts::ISAXContext> const& context)
    : m_base(std::make_unique<SAXReaderBase>(*this, context, decryptor))
{
}

SAXReader::~SAXReader() = default;

void SAXReader::Parse(char const* path, ISAXPersistBase* root)
{
    // The null argument means that no header bytes are collected for the caller.
    m_base->Parse(path, root, nullptr);
}
void SAXReader::BeginPieces(ISAXPersistBase* root)
{
    m_base->BeginPieces(root);
}
void SAXReader::ParsePiece(char const* data, std::size_t size)
{
    m_base->ParsePiece(data, size);
}
void SAXReader::EndPieces()
{
    m_base->EndPieces();
}
void SAXReader::SetParallelElements(std::vector<std::string> names,
                                    std::shared_ptr<IXMLLeafConverter const> converter)
{
    m_base->SetParallelElements(std::move(names), std::move(converter));
}
void SAXReader::SetRefuseDocumentType(bool refuse)
{
    m_base->SetRefuseDocumentType(refuse);
}
void SAXReader::InitHelpersAfterLoading()
{
    m_base->InitHelpersAfterLoading();
}
void SAXReader::SetSAXContext(std::shared_ptr<SAXContexts::ISAXContext> const& context)
{
    m_base->SetSAXContext(context);
}
void SAXReader::PushTagHandler(ISAXPersistBase* handler)
{
    m_base->PushTagHandler(handler);
}
void SAXReader::PushTagHandlerHelper(ISAXPersistHelper* helper)
{
    m_base->PushTagHandlerHelper(helper);
}
void SAXReader::AddToReferenceResolver(ISAXPersistBase* object)
{
    // Queues the object so that its references can be resolved later, when the objects they point
    // to have been loaded.
    m_base->GetReferenceTable().AddToReferenceResolver(object);
}
void SAXReader::SetReferenceForIndex(unsigned id, ISAXReference* object)
{
    m_base->GetReferenceTable().SetReferenceForIndex(id, object);
}

bool SAXReader::ReadValue(std::string& value)
{
    // Into the storage `value` has: a reader handing over many texts reuses one string.
    value.assign(m_base->GetImplementation().GetCurrentDataView());
    // False means empty text, and value is then empty too, since the old content was overwritten.
    // A caller cannot tell an element without text from one with empty text.
    return !value.empty();
}

bool SAXReader::ReadValue(ISAXBlobRead*& blob)
{
    return m_base->GetImplementation().ReadValue(blob);
}
std::map<std::string, std::string> SAXReader::GetCurrentAttributes()
{
    return m_base->GetImplementation().GetCurrentAttributes();
}
std::string SAXReader::GetParentTag(int level)
{
    return m_base->GetImplementation().GetParentTag(level);
}
int SAXReader::GetNumParentTags()
{
    return m_base->GetImplementation().GetNumParentTags();
}
bool SAXReader::GetFileInfoEncryption(std::string& name)
{
    return m_base->GetFileInfoEncryption(name);
}
TrevSDK::FileIO::Encryption::EEncryptionLevel SAXReader::GetFileInfoEncryption()
{
    return m_base->GetImplementation().GetFileInfoEncryption();
}
std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXDecryptor> SAXReader::GetCurrentBlobDecryptor()
{
    return m_base->GetImplementation().GetCurrentBlobDecryptor();
}
void SAXReader::SetCurrentBlobDecryptor(std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXDecryptor> const& d)
{
    m_base->GetImplementation().SetCurrentBlobDecryptor(d);
}
std::string SAXReader::GetArchiveFileName()
{
    return m_base->GetImplementation().GetArchiveFileName();
}
long SAXReader::GetCurrentPosition()
{
    return m_base->GetImplementation().GetCurrentPosition();
}

bool SAXReader::_ForceReferenceForIndex(ISAXReference* id, ISAXReference* object)
{
    // The id arrives disguised as a pointer and is turned back into a number first: a pointer
    // holding 17 means id 17. It fails if that id is not in the table yet.
    return m_base->GetReferenceTable().ForceReferenceForIndex(MReadReferences::IdFromPointer(id), object);
}
bool SAXReader::_ResolveReference(ISAXReference*& reference)
{
    // On entry the pointer carries an id, on return the object itself, or null with a false result
    // if the id is unknown.
    return m_base->GetReferenceTable().Resolve(reference);
}
bool SAXReader::_ResolveReference(ISAXReference*& reference, unsigned id)
{
    // The id is given separately here, so the pointer's incoming value is ignored and simply
    // overwritten.
    return m_base->GetReferenceTable().Resolve(reference, id);
}
std::string SAXReader::_GetCurrentData()
{
    return m_base->GetImplementation().GetCurrentData();
}
std::string SAXReader::_GetAttribute(std::string const& name)
{
    return m_base->GetImplementation().GetAttribute(name);
}
std::string_view SAXReader::_ParentTagView(int level)
{
    // This and the two views below do not own their characters. Copy the text if it is needed
    // after the reader has moved on.
    return m_base->GetImplementation().GetParentTagView(level);
}
std::string_view SAXReader::_CurrentDataView()
{
    return m_base->GetImplementation().GetCurrentDataView();
}
std::string_view SAXReader::_AttributeView(std::string_view name)
{
    return m_base->GetImplementation().GetAttributeView(name);
}

bool SAXReader::ExtractXMLHeader(std::string const& archive, std::string const& output)
{
    // Works on the archive directly and leaves the current implementation and its parse state
    // alone.
    return TrevSAXUtilities::ExtractXMLHeader(archive, output, nullptr);
}

} // namespace TrevSAX
