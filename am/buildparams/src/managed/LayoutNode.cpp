/*
 * Builds and copies the tree of nodes that describes parameters, and turns default texts into
 * values. LayoutNodes owns the children in order and keeps a name index of raw pointers to them,
 * while each child points back to its parent and to the owning layout. Copying a node copies its
 * whole subtree, so those back pointers have to be set again, which the copy constructor and
 * AddNode do. The query methods walk the parent pointers upwards.
 */
#include "am/buildparams/managed/LayoutNode.h"
#include "am/buildparams/managed/ParameterLayout.h"

#include <charconv>
#include <cmath>
#include <iomanip>
#include <limits>
#include <locale>
#include <sstream>
#include <stdexcept>
#include <type_traits>

namespace ManagedBPParameters
{

LayoutNodes& LayoutNodes::operator=(LayoutNodes const& other)
{
    if (this == &other)
        return *this;
    // The children are copied into a local object first, so an exception while copying leaves this
    // one unchanged. Moving the list does not move the nodes it owns, so the pointers in the index
    // stay good.
    LayoutNodes copy;
    for (auto const& child : other.m_list)
        copy.Append(std::make_unique<LayoutNode>(*child));
    m_list = std::move(copy.m_list);
    m_index = std::move(copy.m_index);
    return *this;
}

void LayoutNodes::Clear()
{
    m_index.clear();
    m_list.clear();
}

LayoutNode* LayoutNodes::Find(std::string const& name) const
{
    auto it = m_index.find(name);
    return it == m_index.end() ? nullptr : it->second;
}

LayoutNode* LayoutNodes::Append(std::unique_ptr<LayoutNode> node)
{
    LayoutNode* raw = node.get();
    m_list.push_back(std::move(node));
    // A second node of the same name stays in the list beside the first, but Find gives the later
    // one from then on.
    m_index[raw->GetName()] = raw;
    return raw;
}

LayoutNode::LayoutNode(char const* name, eTypeLayoutNode type, char const* defaultValue)
    : m_type(type), m_name(name == nullptr ? "" : name)
{
    if (defaultValue != nullptr)
        m_value.m_default = defaultValue;
    if (type == eDistance)
        m_appearance.m_postfix = "mm";
}

LayoutNode::LayoutNode(LayoutNode const& other)
    : m_owningLayout(other.m_owningLayout), m_parent(other.m_parent), m_type(other.m_type),
      m_name(other.m_name), m_sourceIdentifier(other.m_sourceIdentifier), m_value(other.m_value),
      m_container(other.m_container), m_string(other.m_string), m_appearance(other.m_appearance),
      m_validity(other.m_validity), m_propertyName(other.m_propertyName)
{
    m_children = other.m_children;
    // The copied children still name the parent of their originals. Deeper levels are already
    // right, since each child was made by this same constructor.
    for (std::size_t i = 0; i < m_children.Size(); ++i)
        m_children.At(i)->m_parent = this;
}

LayoutNode::~LayoutNode() = default;

LayoutNode* LayoutNode::AddNode(char const* name)
{
    return AddNode(LayoutNode(name, eGroup));
}

// Stores a copy, so later changes must go through the returned pointer. The copy's own mandatory
// flag is replaced by m_childrenMandatory of this node.
LayoutNode* LayoutNode::AddNode(LayoutNode const& node)
{
    LayoutNode* child = m_children.Append(std::make_unique<LayoutNode>(node));
    child->_SetOwningLayout(m_owningLayout);
    child->m_parent = this;
    child->m_validity.m_mandatory = m_validity.m_childrenMandatory;
    return child;
}

void LayoutNode::_SetOwningLayout(ParameterLayout* layout)
{
    m_owningLayout = layout;
    for (std::size_t i = 0; i < m_children.Size(); ++i)
        m_children.At(i)->_SetOwningLayout(layout);
}

LayoutNode* LayoutNode::GetNode(char const* name) const
{
    return name == nullptr ? nullptr : m_children.Find(name);
}

void LayoutNode::SetList(bool flag, char const* itemName)
{
    m_container.m_isList = flag;
    m_container.m_itemName = itemName == nullptr ? "" : itemName;
}

void LayoutNode::SetProfile(bool flag, char const* itemName)
{
    m_container.m_isProfileList = flag;
    m_container.m_itemName = itemName == nullptr ? "" : itemName;
}

void LayoutNode::SetCategoryList(bool flag, char const* itemName)
{
    m_container.m_isCategoryList = flag;
    // A category list is also a profile list; turning the flag off leaves m_isProfileList as it
    // is.
    if (flag)
        m_container.m_isProfileList = true;
    m_container.m_itemName = itemName == nullptr ? "" : itemName;
}

void LayoutNode::SetTypeFromProfiles(char const* profileListName)
{
    m_type = eOptionsFromProfiles;
    m_value.m_profileName = profileListName == nullptr ? "" : profileListName;
}

void LayoutNode::_SetSource(Appearance::SourceInfo& info, LayoutNode* source, std::string value)
{
    if (source == nullptr || source->m_owningLayout == nullptr)
        throw std::runtime_error("source node must belong to a layout");
    // The identifier is made when a node first serves as a source and then kept, so all nodes
    // depending on it refer to the same one.
    if (source->m_sourceIdentifier.empty())
        source->m_sourceIdentifier = source->m_owningLayout->_GenerateNewSourceIdentifier();
    info.m_node = source;
    info.m_value = std::move(value);
}

std::string LayoutNode::_FormatDouble(double value) const
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    // With precision 3, 2.5 becomes "2.500"; with precision 0, showpoint keeps the point and 3
    // becomes "3.". The classic locale fixes the decimal point whatever the global locale is.
    out << std::fixed << std::showpoint << std::setprecision(m_appearance.m_precision) << value;
    return out.str();
}

template <> bool LayoutNode::GetValue<bool>(std::string const& text) const
{
    return text == "True";
}

/// A plain decimal number, whole text, read by from_chars: the value the stream gives for it.
template <class T> static bool ParsePlainNumber(std::string const& text, T& value)
{
    // Keeps out "inf" and "nan", which from_chars would accept, and leaves blanks, a plus sign or
    // a unit to the stream.
    if (text.empty() || text.find_first_not_of("0123456789.eE-") != std::string::npos)
        return false;
    char const* end = text.data() + text.size();
    auto const [stop, error] = std::from_chars(text.data(), end, value);
    // For an integer, "12.7" stops at the point and is refused here; the stream then reads 12.
    if (error != std::errc() || stop != end)
        return false;
    // The stream refuses a value below the normal range; leave such text to it.
    if constexpr (std::is_floating_point_v<T>)
        return value == 0 || std::fabs(value) >= std::numeric_limits<T>::min();
    return true;
}

template <class T> static T ParseNumber(std::string const& text)
{
    if (text.empty())
        return T{};
    // Defaults are parsed each time a node is formatted; most are plain numbers, which need no stream.
    T plain{};
    if (ParsePlainNumber(text, plain))
        return plain;
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    T value{};
    // An integer too large for T fails here and gives 0, not the limit the stream stores in value.
    // Text after a number is ignored: "12mm" gives 12.
    if (!(in >> value))
        return T{};
    return value;
}

template <> double LayoutNode::GetValue<double>(std::string const& text) const
{
    return ParseNumber<double>(text);
}

template <> std::int64_t LayoutNode::GetValue<std::int64_t>(std::string const& text) const
{
    return ParseNumber<std::int64_t>(text);
}

template <> std::string LayoutNode::GetValue<std::string>(std::string const& text) const
{
    return text;
}

std::string LayoutNode::GetQueryName(LayoutNode const* ancestor) const
{
    std::string name;
    // Names are put in front while walking up, without the ancestor's own: for a root with child A
    // and grandchild B, B gives "A_B" relative to the root. An ancestor that is null or not above
    // this node brings in every name up to the root.
    for (LayoutNode const* node = this; node != nullptr && node != ancestor; node = node->m_parent)
        name = name.empty() ? node->m_name : node->m_name + "_" + name;
    return name;
}

bool LayoutNode::GetQueryPath(LayoutNode const* ancestor, std::deque<LayoutNode const*>& path) const
{
    path.clear();
    for (LayoutNode const* node = this; node != nullptr; node = node->m_parent)
    {
        // The ancestor itself is not in the path. Asking a node for the path from itself gives
        // true with an empty path, so only the answer tells that apart from an ancestor that was
        // not found.
        if (node == ancestor)
            return true;
        path.push_front(node);
    }
    path.clear();
    return false;
}

} // namespace ManagedBPParameters
