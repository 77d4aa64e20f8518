#pragma once

#include <memory>
#include <string>
#include <vector>

/// A small XML document tree.
class IXMLDocument
{
public:
    /// One element; owns its subtree.
    struct Node
    {
        struct Attribute
        {
            Attribute() = default;
            Attribute(std::string name_, std::string value_) : name(std::move(name_)), value(std::move(value_)) {}
            bool operator==(Attribute const& other) const { return name == other.name && value == other.value; }

            std::string name;  ///< the attribute's name
            std::string value; ///< its value
        };

        Node() = default;
        explicit Node(std::string name_) : name(std::move(name_)) {}
        Node(std::string name_, std::string value_) : name(std::move(name_)), value(std::move(value_)) {}
        Node(Node const&) = delete;
        Node& operator=(Node const&) = delete;
        /// Frees the subtree without recursion, so any depth is safe.
        ~Node();

        std::string name;                          ///< the element's name
        std::string value;                         ///< its text
        std::vector<std::unique_ptr<Node>> children; ///< child elements in order
        std::vector<Attribute> attributes;         ///< in the order added
    };

    /// The root, or null when there is none.
    virtual Node* GetDocumentRoot() = 0;
    /// Replaces (and frees) the root.
    virtual void SetDocumentRoot(std::unique_ptr<Node> root) = 0;
    /// Writes the document as UTF-16 XML with its declaration, atomically: a
    /// temporary file beside `path` is renamed over it once complete. A node
    /// is written as start tag, attributes (in order), text, children, end tag.
    /// False, leaving an existing file as it was, when there is no root or the
    /// file cannot be written.
    virtual bool SaveToFile(std::string const& path) = 0;
    virtual ~IXMLDocument() = default;
};
