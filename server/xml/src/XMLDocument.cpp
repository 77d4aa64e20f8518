/*
 * Builds a tree of nodes from parser events and offers lookups and edits on it. Loading starts
 * with one handler for the document element; from there each element gets a child handler that
 * knows the node its children belong under. Text is stored while an element is handled, and its
 * attributes arrive afterwards through the parser's attribute handler. Nodes live on the heap
 * behind unique_ptr, so the references the handlers keep stay valid while the lists of siblings
 * grow. Saving goes through SaveXMLTree.
 */
#include "server/xml/XMLDocument.h"
#include "server/xml/XMLParsing.h"

#include "AtomicXMLFile.h"

#include "fileio/sax/MSAXError.h"

#include <utility>

using Node = IXMLDocument::Node;

IXMLDocument::Node::~Node()
{
    // A flat worklist instead of recursion: a deep tree must not exhaust the stack.
    std::vector<std::unique_ptr<Node>> pending = std::move(children);
    while (!pending.empty())
    {
        std::unique_ptr<Node> node = std::move(pending.back());
        pending.pop_back();
        for (auto& child : node->children)
            pending.push_back(std::move(child));
        // The entries were moved from and are null; left here, the destructor of `node` would take
        // them over as its worklist and dereference them.
        node->children.clear();
    }
}

namespace
{

class XMLDocument final : public IXMLDocument
{
public:
    Node* GetDocumentRoot() override { return _root.get(); }
    // Frees the old tree, so node pointers taken from it dangle afterwards.
    void SetDocumentRoot(std::unique_ptr<Node> root) override { _root = std::move(root); }
    bool SaveToFile(std::string const& path) override { return _root != nullptr && SaveXMLTree(*_root, path); }

private:
    std::unique_ptr<Node> _root;
};

/// Reads the element's text into `node` and sends its attributes there.
void FillNode(IParser& parser, Node& node)
{
    parser.ReadValue(node.value);
    // The lambda runs after HandleTag has returned, so `node` must outlive that call. The next
    // element's FillNode replaces it, which keeps attributes out of another element's node.
    parser.SetAttributeHandler(
        [&node](std::string const&, std::string const& name, std::string const& value)
        {
            node.attributes.emplace_back(name, value);
            return true;
        });
}

/// Adds each child element to its parent node.
class ChildHandler final : public ITagHandler
{
public:
    ChildHandler(Node& parent, std::size_t depth) : _parent(parent), _depth(depth) {}

    bool HandleTag(IParser& parser, std::string const& name) override
    {
        // _depth is the level of the parent, with the root at level 1. With the limit of 1000, a
        // parent at level 999 may still have children (1000 > 1000 is false), while an element
        // under level 1000 throws.
        if (_depth + 1 > kMaxXMLDocumentDepth)
            throw TrevSDK::FileIO::MSAXError::MParse();
        _parent.children.push_back(std::make_unique<Node>(name));
        Node& node = *_parent.children.back();
        FillNode(parser, node);
        std::unique_ptr<ITagHandler> children = std::make_unique<ChildHandler>(node, _depth + 1);
        parser.PushTagHandler(children);
        return true;
    }

private:
    Node& _parent;
    std::size_t _depth;
};

/// Makes the document element the root of the document.
class DocumentRootHandler final : public ITagHandler
{
public:
    explicit DocumentRootHandler(IXMLDocument& document) : _document(document) {}

    bool HandleTag(IParser& parser, std::string const& name) override
    {
        _document.SetDocumentRoot(std::make_unique<Node>(name));
        Node& root = *_document.GetDocumentRoot();
        FillNode(parser, root);
        std::unique_ptr<ITagHandler> children = std::make_unique<ChildHandler>(root, 1);
        parser.PushTagHandler(children);
        return true;
    }

private:
    IXMLDocument& _document;
};

// A parse that answers false (file not opened) gives null. An empty buffer answers true without a
// handler call, so its document has no root. An exception passes through and frees the partial
// tree.
template <class Input, class Parse> std::unique_ptr<IXMLDocument> Load(Input const& input, Parse parse)
{
    std::unique_ptr<IXMLDocument> document = CreateEmptyXMLDocument();
    std::unique_ptr<ITagHandler> handler = std::make_unique<DocumentRootHandler>(*document);
    if (!parse(input, handler))
        return nullptr;
    return document;
}

} // namespace

std::unique_ptr<IXMLDocument> LoadXMLDocument(std::string const& path)
{
    return Load(path, &ParseXML);
}

std::unique_ptr<IXMLDocument> LoadXMLDocument(std::vector<unsigned char> const& data)
{
    return Load(data, &ParseXMLData);
}

std::unique_ptr<IXMLDocument> CreateEmptyXMLDocument()
{
    return std::make_unique<XMLDocument>();
}

Node* GetFirstChildElement(Node& node, std::string const& name)
{
    for (auto const& child : node.children)
        if (child->name == name)
            return child.get();
    return nullptr;
}

Node* GetFirstChildElementWithAttribute(Node& node, std::string const& name, Node::Attribute const& attribute)
{
    Node* const child = GetFirstChildElement(node, name);
    if (child == nullptr)
        return nullptr;
    for (auto const& candidate : child->attributes)
        if (candidate == attribute)
            return child;
    return nullptr;
}

bool GetAttributeValue(Node const& node, std::string const& name, std::string& value)
{
    for (auto const& attribute : node.attributes)
        if (attribute.name == name)
        {
            value = attribute.value;
            return true;
        }
    return false;
}

void AddValueList(Node& node, std::string const& name, std::vector<std::string> const& values)
{
    for (auto const& value : values)
        node.children.push_back(std::make_unique<Node>(name, value));
}

void RemoveAllChildren(Node& node)
{
    while (!node.children.empty())
        node.children.pop_back();
}

Node* AddNode(Node& node, std::string const& name, std::string const& value)
{
    node.children.push_back(std::make_unique<Node>(name, value));
    // The pointer stays valid when more children are added, since the vector moves the owning
    // pointers and not the nodes.
    return node.children.back().get();
}

void AddAttribute(Node& node, std::string const& name, std::string const& value)
{
    node.attributes.emplace_back(name, value);
}
