#include "fileio/sax/SAXIncremental.h"

#include "fileio/sax/SAXReader.h"

#include <pugixml.hpp>

#include <stdexcept>

namespace TrevSAX::Incremental
{

std::string TagUniqueID::GetTagName() const
{
    std::size_t const open = m_tags.rfind('<');
    if (open == std::string::npos || m_tags.size() < open + 2 || m_tags.back() != '>')
        return {};
    return m_tags.substr(open + 1, m_tags.size() - open - 2);
}

class SAXIncrementalReader::SAXIncrementalReaderImpl
{
public:
    explicit SAXIncrementalReaderImpl(MSAXReader& reader) : base(reader, nullptr, nullptr) {}

    SAXReaderBase base;
    std::shared_ptr<SAXContexts::ISAXIncrementalContext> incremental;
    std::vector<signed char> header;
    pugi::xml_document document;
    std::vector<pugi::xml_node> elements;
};

SAXIncrementalReader::SAXIncrementalReader(std::shared_ptr<SAXContexts::ISAXContext> const& context)
    : m_impl(std::make_unique<SAXIncrementalReaderImpl>(*this))
{
    SetSAXContext(context);
}

SAXIncrementalReader::~SAXIncrementalReader() = default;

void SAXIncrementalReader::SetSAXContext(std::shared_ptr<SAXContexts::ISAXContext> const& context)
{
    m_impl->incremental.reset();
    if (auto const own = std::dynamic_pointer_cast<SAXContexts::ISAXIncrementalContext>(context))
        m_impl->incremental = own;
    else if (auto const both =
                 std::dynamic_pointer_cast<SAXContexts::ISAXIncrementalDatabaseContext>(context))
        m_impl->incremental = both->GetSAXIncrementalContext();
    m_impl->base.SetSAXContext(context);
}

void SAXIncrementalReader::Parse(char const* path, ISAXPersistBase* root)
{
    // The document refers into the buffer: drop both together.
    m_impl->document.reset();
    m_impl->elements.clear();
    m_impl->header.clear();
    m_impl->base.Parse(path, root, &m_impl->header);
    if (m_impl->incremental)
    {
        auto const tables = m_impl->incremental->GetIncrementalContext();
        std::map<unsigned int, ISAXReference*> stored;
        if (!tables->GetReferences(stored, path))
            tables->SetReferences(path, m_impl->base.GetReferences());
    }
}

void SAXIncrementalReader::ParseXMLBuffer(std::vector<signed char> const& bytes, ISAXPersistBase* root)
{
    m_impl->base.ParseXMLBuffer(bytes, root);
}

void SAXIncrementalReader::SetHandleIDsOurselves(bool handle)
{
    m_impl->base.SetHandleIDsOurselves(handle);
}

TagUniqueID SAXIncrementalReader::GetTagUniqueID(unsigned long level)
{
    int const levels = GetNumParentTags();
    if (levels < 0 || static_cast<long>(level) > levels)
        return {};
    std::string tags;
    for (int i = levels; i >= static_cast<int>(level); --i)
    {
        if (!tags.empty())
            tags += '.';
        tags += "<" + GetParentTag(i) + ">";
    }
    return TagUniqueID(tags, m_impl->base.GetNumberOfTags(level));
}

std::map<unsigned int, ISAXReference*> SAXIncrementalReader::GetReferences()
{
    return m_impl->base.GetReferences();
}

bool SAXIncrementalReader::CreateTagUniqueIDForXMLHeaderTags()
{
    m_impl->document.reset();
    m_impl->elements.clear();
    if (m_impl->header.empty())
        return false;
    pugi::xml_parse_result const result = m_impl->document.load_buffer_inplace(
        m_impl->header.data(), m_impl->header.size(), pugi::parse_default, pugi::encoding_auto);
    if (!result)
    {
        m_impl->document.reset();
        return false;
    }
    std::vector<pugi::xml_node> stack;
    for (pugi::xml_node child = m_impl->document.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element)
        {
            stack.push_back(child);
            break;
        }
    while (!stack.empty())
    {
        pugi::xml_node const node = stack.back();
        stack.pop_back();
        m_impl->elements.push_back(node);
        std::vector<pugi::xml_node> children;
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
            if (child.type() == pugi::node_element)
                children.push_back(child);
        stack.insert(stack.end(), children.rbegin(), children.rend());
    }
    return !m_impl->elements.empty();
}

namespace
{

struct VectorWriter : pugi::xml_writer
{
    explicit VectorWriter(std::vector<signed char>& out) : bytes(out) {}
    void write(void const* data, std::size_t size) override
    {
        auto const* begin = static_cast<signed char const*>(data);
        bytes.insert(bytes.end(), begin, begin + size);
    }
    std::vector<signed char>& bytes;
};

} // namespace

bool SAXIncrementalReader::GetXMLDataForTagUniqueID(std::vector<signed char>& bytes, TagUniqueID const& id)
{
    std::uint64_t const index = id.GetTags().second;
    if (index == 0 || index > m_impl->elements.size())
        return false;
    bytes.clear();
    VectorWriter writer(bytes);
    m_impl->elements[index - 1].print(writer, "", pugi::format_raw, pugi::encoding_utf8, 0);
    return true;
}

void SAXIncrementalReader::ClearXMLHeaderBuffer()
{
    m_impl->document.reset();
    m_impl->elements.clear();
    m_impl->header.clear();
}

void SAXIncrementalReader::InitHelpersAfterLoading()
{
    m_impl->base.InitHelpersAfterLoading();
}
void SAXIncrementalReader::PushTagHandler(ISAXPersistBase* handler)
{
    m_impl->base.PushTagHandler(handler);
}
void SAXIncrementalReader::PushTagHandlerHelper(ISAXPersistHelper* helper)
{
    m_impl->base.PushTagHandlerHelper(helper);
}
void SAXIncrementalReader::AddToReferenceResolver(ISAXPersistBase* object)
{
    m_impl->base.GetReferenceTable().AddToReferenceResolver(object);
}
void SAXIncrementalReader::SetReferenceForIndex(unsigned id, ISAXReference* object)
{
    m_impl->base.GetReferenceTable().SetReferenceForIndex(id, object);
}
bool SAXIncrementalReader::ReadValue(std::string& value)
{
    value.assign(m_impl->base.GetImplementation().GetCurrentDataView());
    return !value.empty();
}
bool SAXIncrementalReader::ReadValue(ISAXBlobRead*& blob)
{
    return m_impl->base.GetImplementation().ReadValue(blob);
}
std::map<std::string, std::string> SAXIncrementalReader::GetCurrentAttributes()
{
    return m_impl->base.GetImplementation().GetCurrentAttributes();
}
std::string SAXIncrementalReader::GetParentTag(int level)
{
    return m_impl->base.GetImplementation().GetParentTag(level);
}
int SAXIncrementalReader::GetNumParentTags()
{
    return m_impl->base.GetImplementation().GetNumParentTags();
}
bool SAXIncrementalReader::GetFileInfoEncryption(std::string& name)
{
    return m_impl->base.GetFileInfoEncryption(name);
}
TrevSDK::FileIO::Encryption::EEncryptionLevel SAXIncrementalReader::GetFileInfoEncryption()
{
    return m_impl->base.GetImplementation().GetFileInfoEncryption();
}
std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXDecryptor> SAXIncrementalReader::GetCurrentBlobDecryptor()
{
    throw std::logic_error("Not implemented yet");
}
void SAXIncrementalReader::SetCurrentBlobDecryptor(
    std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXDecryptor> const&)
{
    throw std::logic_error("Not implemented yet");
}
std::string SAXIncrementalReader::GetArchiveFileName()
{
    return m_impl->base.GetImplementation().GetArchiveFileName();
}
long SAXIncrementalReader::GetCurrentPosition()
{
    return m_impl->base.GetImplementation().GetCurrentPosition();
}
bool SAXIncrementalReader::_ForceReferenceForIndex(ISAXReference* id, ISAXReference* object)
{
    return m_impl->base.GetReferenceTable().ForceReferenceForIndex(MReadReferences::IdFromPointer(id),
                                                                   object);
}
bool SAXIncrementalReader::_ResolveReference(ISAXReference*& reference)
{
    return m_impl->base.GetReferenceTable().Resolve(reference);
}
bool SAXIncrementalReader::_ResolveReference(ISAXReference*& reference, unsigned id)
{
    return m_impl->base.GetReferenceTable().Resolve(reference, id);
}
std::string SAXIncrementalReader::_GetCurrentData()
{
    return m_impl->base.GetImplementation().GetCurrentData();
}
std::string SAXIncrementalReader::_GetAttribute(std::string const& name)
{
    return m_impl->base.GetImplementation().GetAttribute(name);
}
std::string_view SAXIncrementalReader::_ParentTagView(int level)
{
    return m_impl->base.GetImplementation().GetParentTagView(level);
}
std::string_view SAXIncrementalReader::_CurrentDataView()
{
    return m_impl->base.GetImplementation().GetCurrentDataView();
}
std::string_view SAXIncrementalReader::_AttributeView(std::string_view name)
{
    return m_impl->base.GetImplementation().GetAttributeView(name);
}

} // namespace TrevSAX::Incremental
