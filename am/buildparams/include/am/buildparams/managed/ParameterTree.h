/*
 * Holds the values that belong to a layout. ParameterDatabase keeps one root property set, and
 * ParameterNode is a light handle pairing a layout node with a property set, so navigation hands
 * out new handles while the data stays in place. CreateContentList flattens a subtree into a
 * ContentList, whose leaves are found by name. A handle stores plain pointers to both sides, so
 * the layout has to outlive it as well as the database.
 */
#pragma once

#include "am/buildparams/managed/ParameterLayout.h"

#include "am/common/properties/FileContent.h"
#include "am/common/properties/PersistentProperties.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace ManagedBPParameters
{

// A const at namespace scope has internal linkage by default; extern lets all users share one
// definition.
extern char const* const _PropQuillmark;
extern char const* const _PropDefaultProfile;
extern char const* const _PropValue;
extern char const* const _PropReadOnly;
extern char const* const _PropNameReadOnly;
extern char const* const _PropNameCanBeDeleted;
extern char const* const _PropNameDisableAddRemove;

/// A subtree flattened into leaves, ordered and unique by name.
class ContentList
{
public:
    struct Node
    {
        // The union does not record which member is set, so a reader has to know the kind from
        // elsewhere before reading it. m_text only points to a string, which must outlive the
        // list.
        union LeafValue {
            bool m_bool;
            double m_double;
            std::string const* m_text;
        };

        std::string m_name;
        LayoutNode const* m_layoutNode = nullptr;
        PersistentProperties* m_set = nullptr;
        // Empty braces initialise the first union member, so a new node starts with m_bool false.
        LeafValue m_value{};
    };

    struct ByName
    {
        using is_transparent = void;
        // Names compare character by character, so "Item10" comes before "Item2".
        bool operator()(Node const& a, Node const& b) const { return a.m_name < b.m_name; }
        // Together with is_transparent, the mixed overloads let Find search with a plain string
        // instead of building a Node for the lookup.
        bool operator()(Node const& a, std::string const& b) const { return a.m_name < b; }
        bool operator()(std::string const& a, Node const& b) const { return a < b.m_name; }
    };

    using Nodes = std::set<Node, ByName>;

    /// False when a node of that name is already held; the list then stays as it was.
    bool Insert(Node node) { return m_nodes.insert(std::move(node)).second; }
    void Clear() { m_nodes.clear(); }
    std::size_t Size() const { return m_nodes.size(); }
    Node const* Find(std::string const& name) const
    {
        auto it = m_nodes.find(name);
        // The pointer leads into the set itself: inserting other nodes leaves it valid, Clear()
        // does not.
        return it == m_nodes.end() ? nullptr : &*it;
    }
    Nodes const& GetNodes() const { return m_nodes; }

private:
    Nodes m_nodes;
};

/// Handle on one node of a parameter tree: its layout node and the property set holding its values.
/// The sets belong to the database; a handle must not outlive it.
class ParameterNode
{
public:
    ParameterNode() = default;
    ParameterNode(LayoutNode const* layoutNode, PersistentProperties* set, bool isContainer,
                  PersistentProperties* parentSet);

    void Format();
    ParameterNode Get(LayoutNode const* node) const;
    ParameterNode Get(char const* name) const;
    // Looks only at the property set; the layout node plays no part in the answer.
    bool IsValid() const { return m_set != nullptr; }
    bool IsEqual(ParameterNode const& other) const;

    // A const method can return a writable reference because const covers the handle, not the
    // values in the set it points to.
    template <class T> T& _GetReference() const;
    void _SetValue(std::string const& text);

    ParameterNode AddProfile(char const* name, bool copyDefault);
    ParameterNode GetProfile(char const* name) const;
    void GetProfiles(std::vector<std::string>& names) const;
    ParameterNode GetDefault() const;
    ParameterNode AddListNode(bool copyDefault) const;
    ParameterNode GetListNode(std::uint64_t index) const;
    std::uint64_t GetSize() const;
    void Clear();

    void SetReadOnly(bool flag);
    bool GetReadOnly() const;
    void SetNameReadOnly(bool flag);
    bool GetNameReadOnly() const;
    void SetCanBeDeleted(bool flag);
    bool GetCanBeDeleted() const;
    void SetDisableAddRemove(bool flag);
    bool GetDisableAddRemove() const;

    void CreateContentList(ContentList& list) const;
    void _CreateContentList(ContentList* list) const;
    std::shared_ptr<ContentList> GetContentList() const { return m_contentList; }
    ParameterNode Query(char const* name) const;

    LayoutNode const* GetLayoutNode() const { return m_layoutNode; }
    PersistentProperties* GetSet() const { return m_set; }
    bool IsContainer() const { return m_isContainer; }

private:
    void _RequireValid() const;
    void _FormatContent() const;
    void _AddToMap(ContentList& list, std::string const& prefix) const;
    bool _IsProfileHandle() const;

    LayoutNode const* m_layoutNode = nullptr;
    PersistentProperties* m_set = nullptr;
    // Kept in the handle rather than asked from the layout node, so two handles on the same layout
    // node can differ in it.
    bool m_isContainer = false;
    PersistentProperties* m_parentSet = nullptr;
    // Mutable so that const methods can fill it. Copying a handle shares the list it has at that
    // moment; a handle copied earlier does not see a list assigned later.
    mutable std::shared_ptr<ContentList> m_contentList;
};

template <> bool& ParameterNode::_GetReference<bool>() const;
template <> long& ParameterNode::_GetReference<long>() const;
template <> double& ParameterNode::_GetReference<double>() const;
template <> std::string& ParameterNode::_GetReference<std::string>() const;
template <> TrevAM::FileContent& ParameterNode::_GetReference<TrevAM::FileContent>() const;

/// The values of a layout's Quillmark subtree, formatted from the layout on construction.
class ParameterDatabase
{
public:
    explicit ParameterDatabase(ParameterLayout const* layout);

    void Format();
    ParameterNode GetRoot() const;
    ParameterNode GetQuillmark() const;
    bool IsEqual(ParameterDatabase const& other) const;
    ParameterLayout const* GetLayout() const { return m_layout; }

private:
    // Not owned, so the layout has to stay alive as long as the database.
    ParameterLayout const* m_layout;
    PersistentProperties m_root;
};

} // namespace ManagedBPParameters
