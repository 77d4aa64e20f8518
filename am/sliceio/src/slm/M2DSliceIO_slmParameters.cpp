/*
 * Turns the material database from XML into a property tree and writes from it the build
 * strategies that the models use. Expat callbacks fill the tree; _WriteGeneratingParametersSection
 * then picks the categories of the used material and hands each strategy named by a model to a
 * recursive writer. That writer gives a node with children a section 41 and a leaf a section 43.
 * An ill-formed database, or one without the expected nodes, fails the write before a byte of the
 * section goes out.
 */
#include "am/sliceio/M2DSliceIO_slm.h"

#include "common/string/StringConversion.h"

#include <boost/property_tree/ptree.hpp>

#include <expat.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using boost::property_tree::ptree;

// Builds the tree of a document as expat streams it: no recursion, so the depth cap is the only bound.
struct TreeBuilder
{
    // Not owned: the callbacks write straight into the caller's tree.
    ptree* root = nullptr;
    std::vector<ptree*> open; // the element nodes from the outermost in
    bool tooDeep = false;
    XML_Parser parser = nullptr;

    // Outside all elements the root is current, which is how the document element and the comments
    // around it get into the tree.
    ptree& Current() { return open.empty() ? *root : *open.back(); }

    static void OnStart(void* data, XML_Char const* name, XML_Char const** attributes)
    {
        auto* self = static_cast<TreeBuilder*>(data);
        // Tested before the push, so open never holds more than MaxDatabaseDepth nodes. This also
        // bounds the recursion of _WriteGeneratingParametersSectionTag, which later walks the same
        // tree.
        if (static_cast<int>(self->open.size()) >= M2DSliceIO_slm::MaxDatabaseDepth)
        {
            self->tooDeep = true;
            XML_StopParser(self->parser, XML_FALSE);
            return;
        }
        ptree& node = self->Current().push_back(ptree::value_type(name, ptree()))->second;
        if (attributes[0] != nullptr)
        {
            // Attributes go into a child named "<xmlattr>", as in Boost's own XML reader; the
            // lookups of "<xmlattr>.Name" rely on it.
            ptree& list = node.push_back(ptree::value_type("<xmlattr>", ptree()))->second;
            // Expat passes names and values in turn and ends the list with a null name.
            for (int i = 0; attributes[i] != nullptr; i += 2)
                list.push_back(ptree::value_type(attributes[i], ptree(attributes[i + 1])));
        }
        // Only the innermost open node gains children, so the stored pointers to it and to its
        // ancestors stay valid.
        self->open.push_back(&node);
    }

    static void OnEnd(void* data, XML_Char const*) { static_cast<TreeBuilder*>(data)->open.pop_back(); }

    static void OnText(void* data, XML_Char const* text, int length)
    {
        auto* self = static_cast<TreeBuilder*>(data);
        // Expat may deliver one text in several pieces, hence append and not assign.
        if (!self->open.empty())
            self->Current().data().append(text, static_cast<std::size_t>(length));
    }

    static void OnComment(void* data, XML_Char const* text)
    {
        static_cast<TreeBuilder*>(data)->Current().push_back(ptree::value_type("<xmlcomment>", ptree(text)));
    }
};

struct ParserDeleter
{
    void operator()(XML_ParserStruct* p) const { XML_ParserFree(p); }
};
} // namespace

bool M2DSliceIO_slm::_ParseMaterialDatabase(std::string const& xml, ptree& tree, std::string& error)
{
    tree.clear();
    // An encoding given here overrides the one that the document declares.
    std::unique_ptr<XML_ParserStruct, ParserDeleter> parser(XML_ParserCreate("UTF-8"));
    if (!parser)
    {
        error = "no XML parser";
        return false;
    }
    TreeBuilder builder;
    builder.root = &tree;
    builder.parser = parser.get();
    XML_SetUserData(parser.get(), &builder);
    XML_SetElementHandler(parser.get(), &TreeBuilder::OnStart, &TreeBuilder::OnEnd);
    XML_SetCharacterDataHandler(parser.get(), &TreeBuilder::OnText);
    XML_SetCommentHandler(parser.get(), &TreeBuilder::OnComment);
    bool ok = true;
    for (std::size_t done = 0; ok && done < xml.size();)
    {
        // XML_Parse takes its length as an int, so the text goes in pieces of at most 1 MiB: 2.5
        // MiB need three calls. Expat itself carries over a token that is split between two
        // pieces.
        std::size_t const n = std::min<std::size_t>(xml.size() - done, 1u << 20);
        ok = XML_Parse(parser.get(), xml.data() + done, static_cast<int>(n), XML_FALSE) == XML_STATUS_OK;
        done += n;
    }
    // The closing call is what reports elements left open, or a document with no element at all.
    ok = ok && XML_Parse(parser.get(), nullptr, 0, XML_TRUE) == XML_STATUS_OK;
    // Tested before ok, because stopping the parser for depth also makes ok false and would then
    // be reported as malformed XML.
    if (builder.tooDeep)
    {
        error = "the material database nests deeper than " + std::to_string(MaxDatabaseDepth) + " elements";
        tree.clear();
        return false;
    }
    if (!ok)
    {
        error = std::string("the material database is not well-formed XML (") +
                XML_ErrorString(XML_GetErrorCode(parser.get())) + ", line " +
                std::to_string(XML_GetCurrentLineNumber(parser.get())) + ")";
        tree.clear();
        return false;
    }
    return true;
}

bool M2DSliceIO_slm::_isNamedStrategyUsed(std::string const& name) const
{
    for (ModelInfoMap const& m : m_models)
        if (m.strategyName == name)
            return true;
    return false;
}

// The value comes before the name in the parameters, but the name is written first. The size
// covers exactly the three texts and is written ahead of them, so it has to follow any change to
// what is written.
bool M2DSliceIO_slm::_writeGeneratingParameterSectionValue(std::u16string const& value,
                                                           std::u16string const& name,
                                                           std::u16string const& third, long long& count)
{
    long long const size = _Utf16Size(name) + _Utf16Size(value) + _Utf16Size(third);
    return _WriteSectionID(43, _GetEncodedSize(43), count, false) &&
           _WriteSectionSize(size, 8, count, true) && _WriteUtf16Text(name, count) &&
           _WriteUtf16Text(value, count) && _WriteUtf16Text(third, count);
}

bool M2DSliceIO_slm::_WriteGeneratingParametersSectionTag(std::string const& name, ptree const& node,
                                                          long long& count)
{
    if (name == "<xmlattr>")
        return true; // attributes are never written
    std::u16string const units = StringConversion::ConvertUTF8ToUTF16DroppingInvalid(name);
    // A node without children becomes one value section, with its text as the value and an empty
    // third text.
    if (node.empty())
        return _writeGeneratingParameterSectionValue(
            StringConversion::ConvertUTF8ToUTF16DroppingInvalid(node.data()), units, u"", count);
    // The size of the section is known only after its children are written. They are counted in
    // content, which goes to _CloseSection together with the position from _OpenSection and is
    // also added to the caller's count.
    long long sizePosition = 0, content = 0;
    bool ok = _OpenSection(41, sizePosition, count) &&
              _WriteHeaderInfoSection(42, _Utf16Size(units), content) && _WriteUtf16Text(units, content);
    for (auto const& child : node)
        ok = ok && _WriteGeneratingParametersSectionTag(child.first, child.second, content);
    count += content;
    return ok && _CloseSection(sizePosition, content);
}

bool M2DSliceIO_slm::_WriteGeneratingParametersSection(long long& count)
{
    // Having no database is not an error; the section is simply left out.
    if (m_texts.materialDatabase.empty())
        return true;
    ptree tree;
    std::string error;
    if (!_ParseMaterialDatabase(m_texts.materialDatabase, tree, error))
    {
        _SetWriteError(error);
        return false;
    }
    if (tree.empty())
        return true;
    ptree const* categories = nullptr;
    if (auto const found = tree.get_child_optional("SLMMaterialDatabase.Categories"))
        categories = &*found;
    if (categories == nullptr)
    {
        _SetWriteError("the material database has no \"SLMMaterialDatabase.Categories\"");
        return false;
    }
    // Both names are compared as UTF-16 with invalid bytes dropped, so a stray byte on either side
    // does not prevent a match.
    std::u16string const material =
        StringConversion::ConvertUTF8ToUTF16DroppingInvalid(m_texts.usedMaterialName);
    // Every matching category needs its shortcuts; checked before anything is written.
    std::vector<ptree const*> shortcuts;
    for (auto const& category : *categories)
    {
        if (category.first != "Category")
            continue;
        auto const name = category.second.get_optional<std::string>("<xmlattr>.Name");
        if (!name || StringConversion::ConvertUTF8ToUTF16DroppingInvalid(*name) != material)
            continue;
        auto const list = category.second.get_child_optional("Shortcuts");
        if (!list)
        {
            _SetWriteError("the material database's category \"" + *name + "\" has no \"Shortcuts\"");
            return false;
        }
        // These pointers lead into tree, which has to stay alive and unchanged until the
        // strategies are written.
        shortcuts.push_back(&*list);
    }
    long long sizePosition = 0, content = 0;
    std::u16string const outer = u"BuildStrategies";
    // The outer section is written even when no category matched or no strategy is used; it then
    // holds just its name.
    bool ok = _OpenSection(41, sizePosition, count) &&
              _WriteHeaderInfoSection(42, _Utf16Size(outer), content) && _WriteUtf16Text(outer, content);
    for (ptree const* list : shortcuts)
        for (auto const& strategy : *list)
        {
            if (strategy.first != "BuildStrategy")
                continue;
            auto const name = strategy.second.get_optional<std::string>("<xmlattr>.Name");
            if (!name)
                continue;
            std::string const clean = StringConversion::DropInvalidUTF8(*name);
            // The name is cleaned before the lookup, and the strategy's section is named after it
            // and not after the "BuildStrategy" tag.
            if (_isNamedStrategyUsed(clean))
                ok = ok && _WriteGeneratingParametersSectionTag(clean, strategy.second, content);
        }
    count += content;
    return ok && _CloseSection(sizePosition, content);
}
