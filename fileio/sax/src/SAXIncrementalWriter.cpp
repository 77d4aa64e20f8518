/*
 * Saves incrementally: new elements go straight to the base writer, while unchanged ones are
 * copied out of the previously stored file. SkipTag asks the rewriter for a stored element, and
 * the rewriter parses it and replays its tags and values through this same writer. The stack of
 * open tag names and the running element count are kept in step with everything written, because
 * together they form an element's identifier. Open resets that state, and Close checks references,
 * finishes the container and only then hands the new identifiers to the callers.
 */
#include "fileio/sax/SAXIncremental.h"

#include "fileio/sax/MSAXBlob.h"
#include "fileio/sax/MSAXError.h"
#include "fileio/sax/SAXWriter.h"

#include "common/string/StringConversion.h"

#include <regex>

namespace TrevSAX::Incremental
{

// --- Copying stored elements ------------------------------------------------------

void ProcessCopiedValue(MSAXWriter& writer, std::string const& text)
{
    // Without text there is nothing to write, so an element that merely holds children stays free
    // of character data.
    if (text.empty())
        return;
    writer.WriteValue(text);
    // A blob-referring value is exactly two numbers and a name.
    static std::regex const blob_value(R"(\d+\s+\d+\s+(\S+))");
    // The whole text has to fit the pattern: "12 345 data.bin" yields the name data.bin, while "12
    // 345" or a name containing a space does not match and is copied as plain text.
    std::smatch match;
    if (std::regex_match(text, match, blob_value))
    {
        // The copied text still refers to a blob by name, so the incremental writer is told to
        // keep it. A writer without that interface receives the text only.
        if (auto* const incremental = dynamic_cast<ISAXIncrementalWriter*>(&writer))
            incremental->KeepBlob(StringConversion::ConvertTrevStringToMultiByteString(match[1].str()));
    }
}

bool SAXRewriteTagsParserHelper::HandleTag(std::string const& tag, MSAXReader& reader)
{
    // The end tag comes later through HandleEndTag, so children handled in between nest correctly
    // in the output.
    m_writer.WriteStartTag(tag.c_str());
    std::string text;
    reader.ReadValue(text);
    ProcessCopiedValue(m_writer, text);
    return true;
}

void SAXRewriteTagsParserHelper::HandleEndTag(std::string const& tag)
{
    m_writer.WriteEndTag(tag.c_str());
}

TagsRewriter::TagsRewriter(MSAXWriter& writer, std::shared_ptr<MSAXReader> reader)
    : m_writer(writer), m_reader(std::move(reader))
{
}

// Copies one stored element to the writer, by its stored bytes if the reader can supply them,
// otherwise by parsing the whole file at path and picking the element out. Returns false if the
// reader is not an incremental one or the element is not found. Parser exceptions pass through to
// the caller.
bool TagsRewriter::ReWriteTag(TagUniqueID const& id, std::string const& path)
{
    m_target = id;
    m_found = false;
    auto* const reader = dynamic_cast<SAXIncrementalReader*>(m_reader.get());
    if (reader == nullptr)
        return false;
    reader->SetHandleIDsOurselves(false);
    std::vector<signed char> bytes;
    // The bytes hold just the wanted fragment, so the helper can copy every tag it is given
    // without comparing names or ordinals.
    if (reader->GetXMLDataForTagUniqueID(bytes, id))
    {
        SAXRewriteTagsParserHelper helper(m_writer);
        reader->ParseXMLBuffer(bytes, &helper);
        m_found = true;
        return true;
    }
    m_target_name = id.GetTagName();
    // Starts as true so that end tags of the same name seen before the match write nothing;
    // HandleTag clears it once the start tag is out.
    m_end_written = true;
    // This object is the root handler here, so HandleTag and HandleEndTag below see the file's
    // tags and set m_found.
    reader->Parse(path.c_str(), this);
    reader->CreateTagUniqueIDForXMLHeaderTags();
    return m_found;
}

bool TagsRewriter::HandleTag(std::string const& tag, MSAXReader& reader)
{
    // One element is copied per request, so tags arriving here after the match are refused.
    if (m_found)
        return false;
    auto* const incremental = dynamic_cast<SAXIncrementalReader*>(&reader);
    // Many elements can share a name, so the ordinal in the second part of the identifier decides.
    // Tags that do not match return true, which lets the search go on.
    if (tag != m_target_name || incremental == nullptr ||
        incremental->GetTagUniqueID(0).GetTags().second != m_target.GetTags().second)
        return true;
    m_writer.WriteStartTag(tag.c_str());
    m_end_written = false;
    std::string text;
    reader.ReadValue(text);
    if (!text.empty())
        ProcessCopiedValue(m_writer, text);
    else
        reader.PushTagHandlerHelper(new SAXRewriteTagsParserHelper(m_writer));
    m_found = true;
    return true;
}

void TagsRewriter::HandleEndTag(std::string const& tag)
{
    // The name alone would also fit later elements with the same tag; the flag limits this to one
    // end tag for each start tag written.
    if (tag == m_target_name && !m_end_written)
    {
        m_writer.WriteEndTag(tag.c_str());
        m_end_written = true;
    }
}

void TagsRewriter::FinishRewriteTags()
{
    if (auto* const reader = dynamic_cast<SAXIncrementalReader*>(m_reader.get()))
        reader->ClearXMLHeaderBuffer();
}

// --- Writer -------------------------------------------------------------------------

SAXIncrementalWriter::SAXIncrementalWriter(std::shared_ptr<SAXContexts::ISAXContext> const& context,
                                           std::shared_ptr<MSAXReader> const& reader)
    : m_base(std::make_unique<SAXWriterBase>(nullptr)),
      m_rewriter(std::make_unique<TagsRewriter>(*this, reader))
{
    // The base was built with a null context, so this call supplies the database context before
    // Open can be used.
    SetSAXContext(context);
}

SAXIncrementalWriter::~SAXIncrementalWriter() = default;

// Accepts just a combined incremental and database context. Any other kind leaves m_context null,
// which Open answers with an exception rather than here.
void SAXIncrementalWriter::SetSAXContext(std::shared_ptr<SAXContexts::ISAXContext> const& context)
{
    m_context = std::dynamic_pointer_cast<SAXContexts::ISAXIncrementalDatabaseContext>(context);
    m_base->SetSAXContext(m_context ? m_context->GetSAXDatabaseContext() : nullptr);
}

std::shared_ptr<SAXContexts::ISAXContext> SAXIncrementalWriter::GetSAXContext()
{
    return m_context;
}

void SAXIncrementalWriter::SetXMLEncoding(EXMLEncoding encoding)
{
    // Header settings are taken only while the base has no implementation; a later call is dropped
    // without an error. The three setters below follow the same rule.
    if (!m_base->HasImplementation())
        m_base->SetXMLEncoding(encoding);
}
void SAXIncrementalWriter::SetProjectTag(std::string tag)
{
    if (!m_base->HasImplementation())
        m_base->SetProjectTag(std::move(tag));
}
void SAXIncrementalWriter::SetProjectNamespaceName(std::string name)
{
    if (!m_base->HasImplementation())
        m_base->SetProjectNamespaceName(std::move(name));
}
void SAXIncrementalWriter::SetProjectNamespaceValue(std::string value)
{
    if (!m_base->HasImplementation())
        m_base->SetProjectNamespaceValue(std::move(value));
}

bool SAXIncrementalWriter::Open(char const* path, TrevSDK::FileIO::Encryption::EEncryptionLevel level,
                                ESAXCompressionLevel compression, bool variant_signature)
{
    std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXEncryptor> encryptor(
        TrevSDK::FileIO::Encryption::CreateNewEncryptor(level));
    if (!encryptor)
        return false;
    return Open(path, encryptor, compression, variant_signature);
}

// Two kinds of failure are kept apart: a wrong context or a container without incremental support
// throws, while a null path, a null encryptor or a failed base open returns false. The context is
// tested first, so a null path with a wrong context still throws.
bool SAXIncrementalWriter::Open(char const* path,
                                std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXEncryptor> const& encryptor,
                                ESAXCompressionLevel compression, bool variant_signature)
{
    if (!m_context || (m_context->GetType() & SAXContexts::eContextIncremental) == 0)
        throw TrevSDK::FileIO::MSAXError::MWrongContextForIncrementalSave();
    if (!m_base->DoesSupportIncremetalSave())
        throw TrevSDK::FileIO::MSAXError::MIncrementalSaveNotSupported();
    if (path == nullptr || !encryptor)
        return false;
    // Kept because SkipTag may have to parse the file at this path again.
    m_path = path;
    std::map<unsigned int, ISAXReference*> references;
    // Collects the objects already known for this path with their ids, so that the base can be
    // opened with the existing numbering.
    m_context->GetSAXIncrementalContext()->GetIncrementalContext()->GetReferences(references, m_path);
    m_tags.clear();
    m_count = 0;
    // Drops identifiers left over from an earlier save that did not complete; they must not be
    // assigned by this one.
    m_recorded.clear();
    m_open = m_base->Open(path, encryptor, compression, variant_signature, &references);
    if (m_open)
    {
        // The project tag does not pass through WriteStartTag, so it is entered by hand. It takes
        // ordinal 1, and the first element written afterwards gets 2.
        m_tags.push_back(m_base->GetProjectTagData().tag);
        ++m_count;
    }
    return m_open;
}

bool SAXIncrementalWriter::OpenXMLBase64(char const*)
{
    throw TrevSDK::FileIO::MSAXError::MIncrementalSaveNotSupported();
}

bool SAXIncrementalWriter::Close()
{
    if (!m_open)
        return false;
    // Cleared before anything can fail, so a second Close returns false even if this one throws.
    m_open = false;
    // An object that was referred to but never registered would leave a dangling id in the file.
    // The check runs before the closing tag, while the save can still be abandoned.
    MReferenceValidation const validation = m_base->GetReferences().Validate();
    if (!validation.valid)
    {
        m_base->Abandon();
        throw TrevSDK::FileIO::MSAXError::MMissingReference(validation.missing);
    }
    bool ok = m_base->_WriteProjectCloseTag();
    // The base is closed even if the closing tag failed, hence the call stands to the left of the
    // && operator.
    ok = m_base->Close() && ok;
    if (!ok)
        return false;
    // The callers' identifiers change only after a successful close. Until then they still name
    // elements of the old file, so a failed save leaves them usable. The list holds references, so
    // each id passed to SkipTag must stay alive until this point.
    for (auto& [target, identifier] : m_recorded)
        target.get() = identifier;
    m_recorded.clear();
    m_rewriter->FinishRewriteTags();
    if (!m_tags.empty())
        m_tags.pop_back();
    return true;
}

bool SAXIncrementalWriter::WriteStartTag(char const* tag)
{
    // A null tag is stored as an empty name, since a std::string cannot be built from a null
    // pointer; the base still receives the original pointer.
    m_tags.emplace_back(tag != nullptr ? tag : "");
    ++m_count;
    return m_base->WriteStartTag(tag);
}

bool SAXIncrementalWriter::WriteEndTag(char const* tag)
{
    // The innermost name is removed without comparing it with tag, so start and end calls must
    // nest. The count stays as it is, because ordinals are not reused.
    if (!m_tags.empty())
        m_tags.pop_back();
    return m_base->WriteEndTag(tag);
}

// Copies the stored element named by id instead of having the caller write it again. False means
// that it was not found or that reading or writing raised a library error; the caller's id is then
// unchanged. On success the new identifier is only recorded, and id itself changes in Close.
bool SAXIncrementalWriter::SkipTag(TagUniqueID& id)
{
    // Taken before the copy because nested elements raise the count too. With 5 elements written
    // and a copied element that has two children, the count ends at 8, but the element itself is
    // number 6.
    std::uint64_t const before = m_count;
    try
    {
        if (!m_rewriter->ReWriteTag(id, m_path))
            return false;
    }
    catch (TrevSDK::FileIO::MSAXError::MGeneric const&)
    {
        return false;
    }
    // The copied element is identified by its own ordinal in the new header.
    m_tags.push_back(id.GetTagName());
    // Its own end tag has already removed the name from the stack, so it was pushed again to make
    // the path complete.
    TagUniqueID current = GetCurrentTagUniqueID();
    current.SetTags(current.GetTags().first, before + 1);
    m_recorded.emplace_back(std::ref(id), current);
    m_tags.pop_back();
    return true;
}

// Joins the open tags into a path and pairs it with the count: ProjectFile and Data at count 7
// give "<ProjectFile>.<Data>" and 7. The count belongs to the element started last, so ask right
// after WriteStartTag, before any child is written. With no open tag the result is a default
// identifier.
TagUniqueID SAXIncrementalWriter::GetCurrentTagUniqueID()
{
    if (m_tags.empty())
        return {};
    std::string tags;
    for (auto const& tag : m_tags)
    {
        if (!tags.empty())
            tags += '.';
        tags += "<" + tag + ">";
    }
    return TagUniqueID(tags, m_count);
}

bool SAXIncrementalWriter::DoesBlobExist(std::string const& name)
{
    return m_base->DoesBlobExist(name);
}
bool SAXIncrementalWriter::KeepBlob(std::string const& name)
{
    return m_base->KeepBlob(name);
}

bool SAXIncrementalWriter::WriteValue(float value, int precision, bool fixed)
{
    return _WriteTrimmedCharData(SAXWriterBase::FormatNumber(static_cast<double>(value), precision, fixed));
}
bool SAXIncrementalWriter::WriteValue(double value, int precision, bool fixed)
{
    return _WriteTrimmedCharData(SAXWriterBase::FormatNumber(value, precision, fixed));
}
bool SAXIncrementalWriter::WriteAttribute(char const* name, std::string value)
{
    return m_base->WriteAttribute(name, value.c_str());
}
bool SAXIncrementalWriter::_WriteTrimmedCharData(std::string value)
{
    return m_base->WriteCharData(value, true);
}

// The end tag is written even if the data failed, which keeps the tag stack balanced; the result
// is true only if all three steps succeeded.
bool SAXIncrementalWriter::_WriteId(char const* tag, unsigned id)
{
    MStreamTextOut out;
    out << id;
    bool ok = WriteStartTag(tag);
    ok = m_base->WriteCharData(out.str(), true) && ok;
    return WriteEndTag(tag) && ok;
}

// Writes the object's id, assigning one on first use, but does not mark the object as stored.
// Unless RegisterReference is called for it before Close, or it was known from the existing file,
// Close throws. A null object is written as 0.
bool SAXIncrementalWriter::WriteReference(char const* tag, ISAXReference const* object)
{
    unsigned id = 0;
    m_base->GetReferences().GetReferenceID(object, id);
    return _WriteId(tag, id);
}

// Marks the object as present in the file and writes its id element. It may come before or after
// references to the object, since both calls get the same id.
bool SAXIncrementalWriter::RegisterReference(ISAXReference const* object)
{
    unsigned id = 0;
    m_base->GetReferences().GetReferenceID(object, id);
    m_base->GetReferences().RegisterReference(object);
    return _WriteId("id", id);
}

void SAXIncrementalWriter::GetReferenceID(ISAXReference const* object, unsigned& id)
{
    m_base->GetReferences().GetReferenceID(object, id);
}

ISAXBlobWrite* SAXIncrementalWriter::GetBlob()
{
    return m_base->GetBlob();
}
ISAXBlobWrite* SAXIncrementalWriter::GetBlob(std::string name)
{
    return m_base->GetBlob(name);
}
std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXEncryptor> SAXIncrementalWriter::GetCurrentBlobEncryptor()
{
    return m_base->GetCurrentBlobEncryptor();
}
void SAXIncrementalWriter::SetCurrentBlobEncryptor(
    std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXEncryptor> const& e)
{
    m_base->SetCurrentBlobEncryptor(e);
}
bool SAXIncrementalWriter::WriteValue(std::string value)
{
    return m_base->WriteValue(value);
}
bool SAXIncrementalWriter::WriteValue(char const* tag, std::string value)
{
    // Goes through this class's own start and end methods so that the element is counted; calling
    // the base directly would shift the ordinals of all later elements.
    bool ok = WriteStartTag(tag);
    ok = m_base->WriteValue(value) && ok;
    return WriteEndTag(tag) && ok;
}

bool SAXIncrementalWriter::WriteValue(char const* tag, ISAXBlobWrite*& blob)
{
    // The container writes the element itself; count it like every other.
    ++m_count;
    return m_base->WriteValue(tag, blob);
}

void SAXIncrementalWriter::SubstituteInvalidXMLChars(char replacement)
{
    // The step through unsigned char prevents sign extension where char is signed: byte 0xE9
    // becomes 0x000000E9, not 0xFFFFFFE9.
    m_base->SubstituteInvalidXMLChars(static_cast<char32_t>(static_cast<unsigned char>(replacement)));
}

} // namespace TrevSAX::Incremental
