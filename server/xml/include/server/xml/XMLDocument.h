#pragma once

#include "server/xml/IXMLDocument.h"

#include <memory>
#include <string>
#include <vector>

/// The deepest element nesting LoadXMLDocument accepts.
inline constexpr std::size_t kMaxXMLDocumentDepth = 1000;

/// Loads the file at `path` into a tree: every element a node, the text only
/// on elements without children, attributes ordered by name. Null when the
/// file cannot be opened. Malformed XML, an empty file and nesting deeper
/// than kMaxXMLDocumentDepth throw TrevSDK::FileIO::MSAXError::MParse.
std::unique_ptr<IXMLDocument> LoadXMLDocument(std::string const& path);
/// The same from a byte buffer (an empty buffer gives a document without root).
std::unique_ptr<IXMLDocument> LoadXMLDocument(std::vector<unsigned char> const& data);
/// A document without root.
std::unique_ptr<IXMLDocument> CreateEmptyXMLDocument();

/// The first child named exactly `name`, or null.
IXMLDocument::Node* GetFirstChildElement(IXMLDocument::Node& node, std::string const& name);
/// The first child named `name` when it carries `attribute` (name and value);
/// null otherwise (later children of that name are not looked at).
IXMLDocument::Node* GetFirstChildElementWithAttribute(IXMLDocument::Node& node, std::string const& name,
                                                      IXMLDocument::Node::Attribute const& attribute);
/// Copies the value of the first attribute named `name`; false (value
/// unchanged) when there is none.
bool GetAttributeValue(IXMLDocument::Node const& node, std::string const& name, std::string& value);
/// Appends one child named `name` per string, with the string as its text.
void AddValueList(IXMLDocument::Node& node, std::string const& name, std::vector<std::string> const& values);
/// Destroys all children, last first.
void RemoveAllChildren(IXMLDocument::Node& node);
/// Appends a child with `name` and text `value`; returns it.
IXMLDocument::Node* AddNode(IXMLDocument::Node& node, std::string const& name, std::string const& value);
/// Appends an attribute (no check for one of the same name).
void AddAttribute(IXMLDocument::Node& node, std::string const& name, std::string const& value);
