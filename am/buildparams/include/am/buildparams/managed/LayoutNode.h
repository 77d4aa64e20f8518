/*
 * Describes the shape of a parameter file as a tree of nodes carrying names, types, defaults and
 * editor hints. A LayoutNode owns its children through LayoutNodes and points back to its parent
 * and owning layout with plain pointers. Defaults and source conditions are kept as text:
 * FormatValue turns a typed value into that text, and GetValue turns text into a typed value.
 * Nodes are added by copy, so callers go on with the pointer that AddNode returns, not with the
 * node they passed in.
 */
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace ManagedBPParameters
{

// The numbers are written out, so adding a type between two others does not shift the rest.
enum eTypeLayoutNode : std::int32_t
{
    eGroup = 0,
    eInteger = 1,
    eDouble = 2,
    eDistance = 3,
    eBool = 4,
    eString = 5,
    eOptions = 6,
    eOptionsFromProfiles = 7,
    eOptionsFromProcessor = 8,
    eFileAbsolute = 9,
    eFileAttachment = 10
};

// LayoutNodes holds pointers to LayoutNode before that class is defined, and ParameterLayout
// derives from LayoutNode, so both names have to be declared first.
class LayoutNode;
class ParameterLayout;

/// Owned children in the order of adding, with an index from name to the child added last under that name.
class LayoutNodes
{
public:
    LayoutNodes() = default;
    LayoutNodes(LayoutNodes const& other) = delete;
    // The source is const and its unique_ptrs cannot be copied, so an assignment has to create
    // nodes of its own.
    LayoutNodes& operator=(LayoutNodes const& other);
    ~LayoutNodes() = default;

    void Clear();
    std::size_t Size() const { return m_list.size(); }
    // Throws std::out_of_range when the index is not below Size().
    LayoutNode* At(std::size_t index) { return m_list.at(index).get(); }
    LayoutNode const* At(std::size_t index) const { return m_list.at(index).get(); }
    // After adding A, B and A, Size() is 3 and Find("A") gives the node at index 2; the first A
    // can then be reached only by its index 0.
    LayoutNode* Find(std::string const& name) const;
    LayoutNode* Append(std::unique_ptr<LayoutNode> node);

private:
    std::vector<std::unique_ptr<LayoutNode>> m_list;
    // Plain pointers to nodes owned by m_list. They survive growth of the vector, because only the
    // unique_ptrs move, but they dangle once a node is destroyed, so both members have to be
    // emptied together.
    std::map<std::string, LayoutNode*> m_index;
};

/// One node of a parameter layout: element name, value type, default value and editor appearance.
class LayoutNode
{
public:
    // Default, minimum and maximum are text whatever type the node has, so they need converting
    // before a numeric comparison: as text, "10" sorts before "9".
    struct Value
    {
        std::string m_default;
        std::string m_minimum;
        std::string m_maximum;
        std::string m_profileName;
        std::string m_processorRequest;
        std::string m_triggerPropertyName;
        std::vector<std::string> m_options;
        bool m_allowNull = false;
    };

    struct Container
    {
        bool m_isList = false;
        bool m_isProfileList = false;
        bool m_isCategoryList = false;
        bool m_canUserAddRemove = true;
        bool m_canUserSort = false;
        std::string m_itemName = "ListItem";
        std::string m_displayName;
        std::uint64_t m_multiplicity = 0;
        std::uint64_t m_multiplicityLimit = 0;
        std::uint64_t m_multiplicityMinLimit = 0;
        std::string m_multiplicityLimitMessage;
        std::string m_multiplicityMinLimitMessage;
    };

    struct String
    {
        bool m_enableMultiLine = false;
        std::string m_regex;
        std::string m_regexUserFriendly;
        std::uint64_t m_maxLength = 0;
    };

    struct Appearance
    {
        // The node another node depends on, with the text form of the value that counts. The
        // pointer does not own the node and is null until a source is set.
        struct SourceInfo
        {
            LayoutNode const* m_node = nullptr;
            std::string m_value;
        };

        bool m_visible = true;
        bool m_readOnly = false;
        bool m_expanded = false;
        bool m_hideParameterName = false;
        std::int32_t m_precision = 4;
        std::string m_displayName;
        std::string m_prefix;
        std::string m_postfix;
        std::string m_description;
        SourceInfo m_visibilitySource;
        SourceInfo m_editabilitySource;
    };

    struct Validity
    {
        bool m_mandatory = true;
        bool m_childrenMandatory = true;
    };

    LayoutNode(char const* name, eTypeLayoutNode type, char const* defaultValue = nullptr);
    // Written by hand because LayoutNodes has no copy constructor, so a defaulted one would be
    // deleted.
    LayoutNode(LayoutNode const& other);
    LayoutNode& operator=(LayoutNode const& other) = delete;
    virtual ~LayoutNode();

    LayoutNode* AddNode(char const* name);
    LayoutNode* AddNode(LayoutNode const& node);
    template <class T> LayoutNode* AddNode(char const* name, eTypeLayoutNode type, T const& value)
    {
        LayoutNode* child = AddNode(LayoutNode(name, type));
        // The temporary above is gone by now, so the default goes to the stored child.
        // AddNode("Count", eInteger, 5) leaves "5" in its m_default.
        child->m_value.m_default = child->FormatValue(value);
        return child;
    }

    std::size_t Size() const { return m_children.Size(); }
    LayoutNode* At(std::size_t index) { return m_children.At(index); }
    LayoutNode const* At(std::size_t index) const { return m_children.At(index); }
    // Size() is unsigned, so without the zero test an empty node would ask At for the largest
    // possible index and raise an exception.
    LayoutNode* Back() { return Size() == 0 ? nullptr : At(Size() - 1); }
    LayoutNode* GetNode(char const* name) const;
    LayoutNode* GetNode(std::string const& name) const { return m_children.Find(name); }

    void SetList(bool flag, char const* itemName);
    void SetProfile(bool flag, char const* itemName);
    void SetCategoryList(bool flag, char const* itemName);
    void SetTypeFromProfiles(char const* profileListName);

    template <class T> void SetVisibilitySource(LayoutNode* source, T const& value)
    {
        // This node formats the value, not the source, so its own _FormatDouble decides the text
        // of a floating-point value.
        _SetSource(m_appearance.m_visibilitySource, source, FormatValue(value));
    }
    template <class T> void SetEditabilitySource(LayoutNode* source, T const& value)
    {
        _SetSource(m_appearance.m_editabilitySource, source, FormatValue(value));
    }

    template <class T> T GetValue(std::string const& text) const;

    template <class T> std::string FormatValue(T const& value) const
    {
        // bool is tested before the integral types because it is one of them and would otherwise
        // come out as "1" or "0". A string literal deduces T as a char array, which decays to
        // char* and so reaches the pointer branch, where null gives an empty string.
        if constexpr (std::is_same_v<T, bool>)
            return value ? "True" : "False";
        else if constexpr (std::is_floating_point_v<T>)
            return _FormatDouble(static_cast<double>(value));
        else if constexpr (std::is_integral_v<T>)
            return std::to_string(value);
        else if constexpr (std::is_same_v<std::decay_t<T>, char const*> ||
                           std::is_same_v<std::decay_t<T>, char*>)
            return value == nullptr ? std::string() : std::string(value);
        else
            return std::string(value);
    }

    std::string GetQueryName(LayoutNode const* ancestor) const;
    bool GetQueryPath(LayoutNode const* ancestor, std::deque<LayoutNode const*>& path) const;

    bool IsContainer() const
    {
        // One flag is enough, so a category list is a container even when IsList() and
        // IsProfileList() are both false.
        return m_container.m_isList || m_container.m_isProfileList || m_container.m_isCategoryList;
    }
    bool IsList() const { return m_container.m_isList; }
    bool IsProfileList() const { return m_container.m_isProfileList; }

    ParameterLayout* GetOwningLayout() const { return m_owningLayout; }
    LayoutNode const* GetParent() const { return m_parent; }
    eTypeLayoutNode GetType() const { return m_type; }
    void SetType(eTypeLayoutNode type) { m_type = type; }
    std::string const& GetName() const { return m_name; }
    // A null name is stored as the empty string, since assigning a null pointer to std::string is
    // undefined.
    void SetName(char const* name) { m_name = name == nullptr ? "" : name; }
    std::string const& GetSourceIdentifier() const { return m_sourceIdentifier; }

protected:
    void _SetOwningLayout(ParameterLayout* layout);

private:
    std::string _FormatDouble(double value) const;
    void _SetSource(Appearance::SourceInfo& info, LayoutNode* source, std::string value);

    // This pointer and m_parent own nothing; ownership runs only downwards, through m_children.
    ParameterLayout* m_owningLayout = nullptr;
    LayoutNode* m_parent = nullptr;
    LayoutNodes m_children;
    // Has no initial value here, so the constructors have to set it.
    eTypeLayoutNode m_type;
    std::string m_name;
    std::string m_sourceIdentifier;

public:
    Value m_value;
    Container m_container;
    String m_string;
    Appearance m_appearance;
    Validity m_validity;
    std::string m_propertyName;
};

// These declarations have to come before the first call with their types, because a specialisation
// declared after an implicit instantiation is ill-formed.
template <> bool LayoutNode::GetValue<bool>(std::string const& text) const;
template <> double LayoutNode::GetValue<double>(std::string const& text) const;
template <> std::int64_t LayoutNode::GetValue<std::int64_t>(std::string const& text) const;
template <> std::string LayoutNode::GetValue<std::string>(std::string const& text) const;

} // namespace ManagedBPParameters
