/*
 * Reads and writes two XML parts of the package: the list of content types and the relationships.
 * For each, _OnRead passes a handler to ReadXmlPart, which fills the object tag by tag, and
 * _OnWrite passes a writer to WriteXmlPart together with the name of the root tag. The handlers
 * keep only a plain pointer to their object and live no longer than that one call. Content also
 * finds the type of a part by its file extension.
 */
#include "am/3mf/Content.h"

#include "XmlPart.h"
#include "am/3mf/Names.h"
#include "fileio/sax/MSAXReader.h"
#include "fileio/sax/MSAXTagWriter.h"
#include "fileio/sax/MSAXWriter.h"

#include <algorithm>
#include <cctype>

namespace Format_3MF
{
namespace
{

// The lambda takes an unsigned char because std::tolower is undefined for negative values, which a
// plain char can hold for bytes above 127.
std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

class ContentWrite : public ISAXPersistHelper
{
public:
    explicit ContentWrite(Content const* content) : _content(content) {}
    bool Write(MSAXWriter& writer) const override
    {
        bool ok = writer.WriteAttribute("xmlns", std::string(Names::NamespaceContentTypes));
        for (Content::Element const& element : _content->GetElements())
        {
            // The field that is filled decides the tag: AddDefaultElement and AddOverrideElement
            // each set one of the two and leave the other empty.
            if (!element.extension.empty())
            {
                MSAXTagWriter tag(writer, "Default");
                ok = writer.WriteAttribute("Extension", element.extension) && ok;
                ok = writer.WriteAttribute("ContentType", element.contentType) && ok;
            }
            if (!element.partName.empty())
            {
                MSAXTagWriter tag(writer, "Override");
                ok = writer.WriteAttribute("PartName", element.partName) && ok;
                ok = writer.WriteAttribute("ContentType", element.contentType) && ok;
            }
        }
        return ok;
    }

private:
    Content const* _content;
};

class ContentRead : public ISAXPersistHelper
{
public:
    explicit ContentRead(Content* content) : _content(content) {}
    bool HandleTag(std::string const& tag, MSAXReader& reader) override
    {
        if (tag == "Types")
            return true;
        // Both kinds of entry share the code below; they differ only in the attribute that holds
        // the key and in the field that receives it.
        bool const isDefault = tag == "Default";
        if (!isDefault && tag != "Override")
            return false;
        std::string const key = reader._GetAttribute(isDefault ? "Extension" : "PartName");
        // An entry without a key or, below, without a type is refused and never reaches the list.
        if (key.empty())
            return false;
        std::string const type = reader._GetAttribute("ContentType");
        if (type.empty())
            return false;
        _content->AppendElement(isDefault ? Content::Element{key, std::string(), type}
                                          : Content::Element{std::string(), key, type});
        return true;
    }

private:
    Content* _content;
};

class RelsFileWrite : public ISAXPersistHelper
{
public:
    explicit RelsFileWrite(RelsFile const* rels) : _rels(rels) {}
    bool Write(MSAXWriter& writer) const override
    {
        bool ok = writer.WriteAttribute("xmlns", std::string(Names::NamespaceRelationships));
        for (RelsFile::Relationship const& relation : _rels->GetRelations())
        {
            MSAXTagWriter tag(writer, "Relationship");
            ok = writer.WriteAttribute("Target", relation.target) && ok;
            ok = writer.WriteAttribute("Id", relation.id) && ok;
            ok = writer.WriteAttribute("Type", relation.type) && ok;
        }
        return ok;
    }

private:
    RelsFile const* _rels;
};

class RelsFileRead : public ISAXPersistHelper
{
public:
    explicit RelsFileRead(RelsFile* rels) : _rels(rels) {}
    bool HandleTag(std::string const& tag, MSAXReader& reader) override
    {
        if (tag == "Relationships")
            return true;
        if (tag != "Relationship")
            return false;
        RelsFile::Relationship relation;
        relation.id = reader._GetAttribute("Id");
        relation.target = reader._GetAttribute("Target");
        relation.type = reader._GetAttribute("Type");
        // Part names are kept without the leading slash: "/3D/a.model" becomes "3D/a.model". Only
        // one slash is removed.
        if (!relation.target.empty() && relation.target.front() == '/')
            relation.target.erase(0, 1);
        _rels->AddRelationship(relation);
        return true;
    }

private:
    RelsFile* _rels;
};

} // namespace

// An extension has one type: adding it again replaces the type in place, so the order of the
// elements stays as it was.
void Content::AddDefaultElement(std::string const& extension, std::string const& contentType)
{
    for (Element& element : _elements)
        if (element.extension == extension && element.partName.empty())
        {
            element.contentType = contentType;
            return;
        }
    _elements.push_back({extension, std::string(), contentType});
}

// Works like AddDefaultElement, but keyed by part name; elements that carry an extension are
// passed over.
void Content::AddOverrideElement(std::string const& partName, std::string const& contentType)
{
    for (Element& element : _elements)
        if (element.extension.empty() && element.partName == partName)
        {
            element.contentType = contentType;
            return;
        }
    _elements.push_back({std::string(), partName, contentType});
}

// Looks the part up by extension alone, ignoring case, and returns the first match in list order
// or null. The pointer leads into _elements, so it is good only while that element stays in place.
Content::Element const* Content::GetElement(PackageFile const& part) const
{
    std::string const& name = part.GetName();
    std::size_t const slash = name.find_last_of('/');
    std::size_t const dot = name.find_last_of('.');
    // A dot counts only in the last path segment: "a.b/c" has its dot at 1 and its slash at 3, so
    // it has no extension, while "_rels/.rels" gives "rels".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return nullptr;
    std::string const extension = Lower(name.substr(dot + 1));
    // Empty extensions are skipped, or a name ending in a dot would match an override element.
    for (Element const& element : _elements)
        if (!element.extension.empty() && Lower(element.extension) == extension)
            return &element;
    return nullptr;
}

void Content::_OnRead(std::string const& path, PackageReadContext*)
{
    ContentRead handler(this);
    ReadXmlPart(path, GetName(), handler);
}

bool Content::_OnWrite(std::string const& path, PackageWriteContext* ctx)
{
    return WriteXmlPart(path, "Types", ContentWrite(this), ctx);
}

void RelsFile::_OnRead(std::string const& path, PackageReadContext*)
{
    RelsFileRead handler(this);
    ReadXmlPart(path, GetName(), handler);
}

bool RelsFile::_OnWrite(std::string const& path, PackageWriteContext* ctx)
{
    return WriteXmlPart(path, "Relationships", RelsFileWrite(this), ctx);
}

} // namespace Format_3MF
