#include "fileio/sax/PreferenceTree.h"

#include "FileHelpers.h"
#include "fileio/sax/MSAXTagWriter.h"
#include "fileio/sax/MSAXWriter.h"
#include "fileio/sax/MXMLWriter.h"

#include <boost/filesystem.hpp>
#include <expat.h>

#include <mutex>
#include <vector>

namespace
{

// The text of the leaf being read; shared by all roots (one load at a time).
std::string g_current_element_data;

CPreferenceRoot& RootOf(void* user)
{
    return *static_cast<CPreferenceRoot*>(user);
}

void Restore(CPreferenceRoot& root, XML_Parser parser)
{
    auto& stack = root.GetLoadStack();
    if (!stack.empty())
        stack.back().item->SetHandlers(parser);
}

void Push(CPreferenceRoot& root, std::string const& name, CPreferenceItem* item, XML_Parser parser)
{
    CStackElement element{name, item};
    TraceStackEl(element);
    root.GetLoadStack().push_back(element);
    item->SetHandlers(parser);
}

// The parser of the load in progress, for the callbacks that switch handlers.
XML_Parser g_load_parser = nullptr;

XML_Parser ParserOf(CPreferenceRoot&)
{
    return g_load_parser;
}

void XMLCALL XMLCharHandlerChapter(void*, XML_Char const*, int) {}

void XMLCALL XMLCharHandlerElement(void*, XML_Char const* text, int length)
{
    g_current_element_data.append(text, static_cast<std::size_t>(length));
}

void XMLCALL XMLStartHandlerChapter(void* user, XML_Char const* name, XML_Char const**)
{
    CPreferenceRoot& root = RootOf(user);
    g_current_element_data.clear();
    auto& stack = root.GetLoadStack();
    if (stack.empty())
        return;
    auto* const chapter = dynamic_cast<CPreferenceChapter*>(stack.back().item);
    if (chapter == nullptr)
        return;
    auto const sub = chapter->m_chapters.find(name);
    if (sub != chapter->m_chapters.end() && sub->second != nullptr)
    {
        Push(root, sub->first, sub->second, ParserOf(root));
        return;
    }
    auto const element = chapter->m_elements.find(name);
    if (element != chapter->m_elements.end() && element->second != nullptr)
    {
        CStackElement entry{element->first, element->second};
        TraceStackEl(entry);
        stack.push_back(entry);
        if (auto* const collection = dynamic_cast<CPreferenceElementCollection*>(element->second))
            collection->OnStartXmlParsing();
        element->second->SetHandlers(ParserOf(root));
    }
}

void PopIfNamed(CPreferenceRoot& root, XML_Char const* name)
{
    auto& stack = root.GetLoadStack();
    if (stack.empty() || stack.back().name != name)
        return;
    stack.pop_back();
    Restore(root, ParserOf(root));
}

void XMLCALL XMLEndHandlerChapter(void* user, XML_Char const* name)
{
    PopIfNamed(RootOf(user), name);
}

void XMLCALL XMLStartHandlerSimple(void*, XML_Char const*, XML_Char const**)
{
    g_current_element_data.clear();
}

void XMLCALL XMLEndHandlerSimple(void* user, XML_Char const* name)
{
    CPreferenceRoot& root = RootOf(user);
    auto& stack = root.GetLoadStack();
    if (!stack.empty())
        stack.back().item->Load(g_current_element_data.c_str());
    g_current_element_data.clear();
    PopIfNamed(root, name);
}

void XMLCALL XMLStartHandlerCollection(void* user, XML_Char const*, XML_Char const**)
{
    CPreferenceRoot& root = RootOf(user);
    g_current_element_data.clear();
    auto& stack = root.GetLoadStack();
    if (stack.empty())
        return;
    auto* const collection = dynamic_cast<CPreferenceElementCollection*>(stack.back().item);
    if (collection == nullptr)
        return;
    CPreferenceItem* const item = collection->CreateItem();
    if (item != nullptr)
        Push(root, item->GetName(), item, ParserOf(root));
}

void XMLCALL XMLEndHandlerCollection(void* user, XML_Char const* name)
{
    PopIfNamed(RootOf(user), name);
}

void XMLCALL XMLStartHandlerComposite(void* user, XML_Char const* name, XML_Char const**)
{
    CPreferenceRoot& root = RootOf(user);
    g_current_element_data.clear();
    auto& stack = root.GetLoadStack();
    if (stack.empty())
        return;
    auto* const composite = dynamic_cast<CPreferenceElementComposite*>(stack.back().item);
    if (composite == nullptr)
        return;
    auto const element = composite->m_elements.find(name);
    if (element != composite->m_elements.end() && element->second != nullptr)
        Push(root, element->first, element->second, ParserOf(root));
}

void XMLCALL XMLEndHandlerComposite(void* user, XML_Char const* name)
{
    PopIfNamed(RootOf(user), name);
}

void Install(XML_Parser parser, XML_StartElementHandler start, XML_EndElementHandler end,
             XML_CharacterDataHandler chars)
{
    if (parser == nullptr)
        return;
    XML_SetElementHandler(parser, start, end);
    XML_SetCharacterDataHandler(parser, chars);
}

} // namespace

void TraceStackEl(CStackElement&) {}

void CPreferenceElementSimpleBase::SetHandlers(XML_ParserStruct* parser)
{
    Install(parser, XMLStartHandlerSimple, XMLEndHandlerSimple, XMLCharHandlerElement);
}

void CPreferenceElementDualBase::SetHandlers(XML_ParserStruct* parser)
{
    Install(parser, XMLStartHandlerSimple, XMLEndHandlerSimple, XMLCharHandlerElement);
}

// --- Collection ----------------------------------------------------------------

bool CPreferenceElementCollection::Save(TrevSAX::MXMLWriterBase& writer)
{
    bool ok = writer.WriteStartTag(m_name.c_str());
    for (CPreferenceItem* item : m_items)
        ok = item->Save(writer) && ok;
    return writer.WriteEndTag(m_name.c_str()) && ok;
}

bool CPreferenceElementCollection::Save(MSAXWriter& writer)
{
    bool ok = writer.WriteStartTag(m_name.c_str());
    for (CPreferenceItem* item : m_items)
        ok = item->Save(writer) && ok;
    return writer.WriteEndTag(m_name.c_str()) && ok;
}

bool CPreferenceElementCollection::Load(char const*)
{
    return true;
}

void CPreferenceElementCollection::Dump(int& depth)
{
    ++depth;
    for (CPreferenceItem* item : m_items)
        item->Dump(depth);
    --depth;
}

void CPreferenceElementCollection::SetHandlers(XML_ParserStruct* parser)
{
    Install(parser, XMLStartHandlerCollection, XMLEndHandlerCollection, XMLCharHandlerElement);
}

// --- Composite -----------------------------------------------------------------

bool CPreferenceElementComposite::Save(TrevSAX::MXMLWriterBase& writer)
{
    bool ok = writer.WriteStartTag(m_name.c_str());
    for (auto const& [name, element] : m_elements)
        ok = element->Save(writer) && ok;
    return writer.WriteEndTag(m_name.c_str()) && ok;
}

bool CPreferenceElementComposite::Save(MSAXWriter& writer)
{
    bool ok = writer.WriteStartTag(m_name.c_str());
    for (auto const& [name, element] : m_elements)
        ok = element->Save(writer) && ok;
    return writer.WriteEndTag(m_name.c_str()) && ok;
}

bool CPreferenceElementComposite::Load(char const*)
{
    return true;
}

void CPreferenceElementComposite::Dump(int& depth)
{
    ++depth;
    for (auto const& [name, element] : m_elements)
        element->Dump(depth);
    --depth;
}

void CPreferenceElementComposite::SetHandlers(XML_ParserStruct* parser)
{
    Install(parser, XMLStartHandlerComposite, XMLEndHandlerComposite, XMLCharHandlerElement);
}

// --- Chapter -------------------------------------------------------------------

bool CPreferenceChapter::Save(TrevSAX::MXMLWriterBase& writer)
{
    bool ok = writer.WriteStartTag(m_name.c_str());
    for (auto const& [name, chapter] : m_chapters)
        ok = chapter->Save(writer) && ok;
    for (auto const& [name, element] : m_elements)
        ok = element->Save(writer) && ok;
    return writer.WriteEndTag(m_name.c_str()) && ok;
}

bool CPreferenceChapter::Save(MSAXWriter& writer)
{
    bool ok = true;
    {
        MSAXTagWriter tag(writer, m_name.c_str());
        for (auto const& [name, chapter] : m_chapters)
            ok = chapter->Save(writer) && ok;
        for (auto const& [name, element] : m_elements)
            ok = element->Save(writer) && ok;
    }
    return ok;
}

bool CPreferenceChapter::Load(char const*)
{
    return false;
}

void CPreferenceChapter::Dump(int& depth)
{
    ++depth;
    for (auto const& [name, chapter] : m_chapters)
        chapter->Dump(depth);
    for (auto const& [name, element] : m_elements)
        element->Dump(depth);
    --depth;
}

void CPreferenceChapter::SetHandlers(XML_ParserStruct* parser)
{
    Install(parser, XMLStartHandlerChapter, XMLEndHandlerChapter, XMLCharHandlerChapter);
}

// --- Root ----------------------------------------------------------------------

bool CPreferenceRoot::Load(char const* path)
{
    if (path == nullptr)
        return false;
    boost::system::error_code error;
    if (!boost::filesystem::exists(path, error) || error)
        return false;
    auto const size = boost::filesystem::file_size(path, error);
    if (error)
        return false;
    std::vector<char> bytes(static_cast<std::size_t>(size));
    {
        TrevSAX::FilePtr file(std::fopen(path, "rb"));
        if (!file || std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size())
            return false;
    }
    // The leaf text and the parser of a load are shared by all roots.
    static std::mutex load_mutex;
    std::lock_guard<std::mutex> const lock(load_mutex);
    XML_Parser const parser = XML_ParserCreate(nullptr);
    if (parser == nullptr)
        return false;
    m_parser = parser;
    XML_Parser const previous = g_load_parser;
    g_load_parser = parser;
    XML_SetUserData(parser, this);
    SetHandlers(parser);
    CStackElement element{m_name, this};
    TraceStackEl(element);
    m_stack.push_back(element);
    bool const ok = XML_Parse(parser, bytes.data(), static_cast<int>(bytes.size()), 1) == XML_STATUS_OK;
    XML_ParserFree(parser);
    m_parser = nullptr;
    g_load_parser = previous;
    return ok;
}

bool CPreferenceRoot::Save(char const* path)
{
    if (path == nullptr)
        return false;
    std::string const target = path;
    std::string const temporary = TrevSAX::MakeSiblingTemporaryPath(target);
    bool ok = false;
    {
        TrevSAX::MXMLWriter writer(TrevSAX::eXMLEncodingUTF16);
        if (!writer.Open(temporary.c_str()))
        {
            TrevSAX::RemoveFileQuietly(temporary);
            return false;
        }
        ok = Save(static_cast<TrevSAX::MXMLWriterBase&>(writer));
        ok = writer.Close() && ok;
    }
    if (!ok || !TrevSAX::ReplaceFile(temporary, target))
    {
        TrevSAX::RemoveFileQuietly(temporary);
        return false;
    }
    return true;
}

void CPreferenceRoot::Dump()
{
    int depth = 0;
    Dump(depth);
}
