#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

struct XML_ParserStruct;
class MSAXWriter;

namespace TrevSAX
{
class MXMLWriterBase;
} // namespace TrevSAX

/// A settings file as a tree: chapters hold named chapters and elements;
/// elements are leaves, collections (a repeated child) or composites (a fixed
/// set of named sub-elements). The tree reads itself from XML with expat,
/// switching callbacks as it descends, and writes itself as XML (UTF-16 with a
/// byte-order mark when saved to a path). The tree owns none of its children.
/// Loads share process-wide state and are serialised by a lock.

/// Base of everything in the tree; the name is the item's element name.
class CPreferenceItem
{
public:
    explicit CPreferenceItem(std::string name = {}) : m_name(std::move(name)) {}
    CPreferenceItem(CPreferenceItem const&) = delete;
    CPreferenceItem& operator=(CPreferenceItem const&) = delete;

    /// Writes the item as XML; returns success.
    virtual bool Save(TrevSAX::MXMLWriterBase& writer) = 0;
    /// Writes the item into a structured element stream; returns success.
    virtual bool Save(MSAXWriter& writer) = 0;
    /// Takes the item's value from text (leaves); see the classes for others.
    virtual bool Load(char const* text) = 0;
    /// Diagnostic traversal with the nesting depth.
    virtual void Dump(int& depth) = 0;
    virtual ~CPreferenceItem() = default;
    /// Installs the expat callbacks that read this item's content.
    virtual void SetHandlers(XML_ParserStruct* parser) = 0;

    std::string const& GetName() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }

protected:
    std::string m_name;
};

class CPreferenceElement : public CPreferenceItem
{
public:
    using CPreferenceItem::CPreferenceItem;
};

/// A leaf: one element whose text reaches Load. Save, Load and Dump come
/// from the application's subclasses.
class CPreferenceElementSimpleBase : public CPreferenceElement
{
public:
    using CPreferenceElement::CPreferenceElement;
    void SetHandlers(XML_ParserStruct* parser) override;
};

/// A leaf as well (kept for applications that derive from it).
class CPreferenceElementDualBase : public CPreferenceElement
{
public:
    using CPreferenceElement::CPreferenceElement;
    void SetHandlers(XML_ParserStruct* parser) override;
};

/// A repeated child element: CreateItem makes one item per child in a file.
class CPreferenceElementCollection : public CPreferenceElement
{
public:
    using CPreferenceElement::CPreferenceElement;
    bool Save(TrevSAX::MXMLWriterBase& writer) override;
    bool Save(MSAXWriter& writer) override;
    /// Does nothing; true.
    bool Load(char const* text) override;
    void Dump(int& depth) override;
    void SetHandlers(XML_ParserStruct* parser) override;
    /// A new item for one child element, registered in the items (its name
    /// must be the child's element name); owned by the application.
    virtual CPreferenceItem* CreateItem() = 0;
    /// Called when the collection's element starts in a file being loaded.
    virtual void OnStartXmlParsing() {}

    std::vector<CPreferenceItem*> m_items;
};

/// A fixed set of named sub-elements, saved in name order.
class CPreferenceElementComposite : public CPreferenceElement
{
public:
    using CPreferenceElement::CPreferenceElement;
    bool Save(TrevSAX::MXMLWriterBase& writer) override;
    bool Save(MSAXWriter& writer) override;
    bool Load(char const* text) override;
    void Dump(int& depth) override;
    void SetHandlers(XML_ParserStruct* parser) override;

    std::map<std::string, CPreferenceElement*> m_elements;
};

/// A chapter of named sub-chapters and elements, matched by their keys.
class CPreferenceChapter : public CPreferenceItem
{
public:
    using CPreferenceItem::CPreferenceItem;
    /// Start tag, sub-chapters in key order, elements in key order, end tag.
    bool Save(TrevSAX::MXMLWriterBase& writer) override;
    bool Save(MSAXWriter& writer) override;
    /// Does nothing; false.
    bool Load(char const* text) override;
    void Dump(int& depth) override;
    void SetHandlers(XML_ParserStruct* parser) override;

    std::map<std::string, CPreferenceChapter*> m_chapters;
    std::map<std::string, CPreferenceElement*> m_elements;
};

/// One open level of a load.
struct CStackElement
{
    std::string name;
    CPreferenceItem* item = nullptr;
};

/// The tracing hook of loads; does nothing.
void TraceStackEl(CStackElement& element);

/// The root chapter: the document element of the file.
class CPreferenceRoot : public CPreferenceChapter
{
public:
    using CPreferenceChapter::CPreferenceChapter;
    using CPreferenceChapter::Save;
    /// Loads the whole tree from the file at `path`; false for a missing or
    /// unreadable file, a short read or malformed XML (values already loaded
    /// keep their new values).
    bool Load(char const* path) override;
    /// Writes the tree as UTF-16 XML to `path` (atomically); false when the
    /// file cannot be written.
    virtual bool Save(char const* path);
    virtual void Dump();
    using CPreferenceChapter::Dump;

    std::deque<CStackElement>& GetLoadStack() { return m_stack; }

private:
    std::deque<CStackElement> m_stack;
    XML_ParserStruct* m_parser = nullptr;
};
