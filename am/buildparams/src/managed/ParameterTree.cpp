/*
 * Reads and writes parameter values held in nested property sets, guided by a layout tree that
 * says which names and kinds belong where. A ParameterNode is a handle with plain pointers to a
 * layout node, to the set with its data and, for some handles, to the parent set. Format builds
 * the sets, Get and the profile and list calls step from handle to handle, and _GetReference
 * reaches a stored value. A container and its entries share one layout node and differ in
 * m_isContainer. ParameterDatabase holds the root set in which formatting and lookup start.
 */
#include "am/buildparams/managed/ParameterTree.h"

#include "am/common/properties/IndexedProperties.h"

#include <algorithm>
#include <cctype>
#include <deque>
#include <limits>
#include <stdexcept>

namespace ManagedBPParameters
{

char const* const _PropQuillmark = "Quillmark";
// The default sits in the same set as the named profiles, so code that lists profiles has to skip
// this name. A list keeps the template for new items under it as well, beside the items stored
// under "Value".
char const* const _PropDefaultProfile = "::DefaultProfile::";
char const* const _PropValue = "Value";
char const* const _PropReadOnly = "ReadOnly";
char const* const _PropNameReadOnly = "NameReadOnly";
char const* const _PropNameCanBeDeleted = "CanBeDeleted";
char const* const _PropNameDisableAddRemove = "DisableAddRemove";

namespace
{

using Items = IndexedProperties<PersistentProperties>;

[[noreturn]] void Fail(char const* message)
{
    throw std::runtime_error(message);
}

/// The first property of that name when it is of kind T and not deleted.
template <class T> T* Find(PersistentProperties* set, std::string const& name)
{
    // A null set gives null, so a lookup can follow one that found nothing.
    return set == nullptr ? nullptr : set->GetProperty<T>(name);
}

/// The first property of that name, undeleted, when it is of kind T; otherwise a new one behind the others.
template <class T> T& FindOrAdd(PersistentProperties& set, std::string const& name)
{
    if (auto* typed = PropertyCast<T>(set._GetFirstProperty(name)))
    {
        // A deleted entry comes back with the value it had; callers that want another value assign
        // it through the returned reference.
        typed->SetDeleted(false);
        return typed->GetValue();
    }
    return set._AddProperty<T>(name, true);
}

std::string ChildName(std::string const& prefix, std::string const& part)
{
    // The empty prefix marks the top level and adds no underscore: "" and "A" give "A", then "A"
    // and "B" give "A_B".
    return prefix.empty() ? part : prefix + "_" + part;
}

} // namespace

ParameterNode::ParameterNode(LayoutNode const* layoutNode, PersistentProperties* set, bool isContainer,
                             PersistentProperties* parentSet)
    : m_layoutNode(layoutNode), m_set(set), m_isContainer(isContainer), m_parentSet(parentSet)
{
}

void ParameterNode::_RequireValid() const
{
    // Lookups such as GetProfile can return a handle with a layout node but no set. This check
    // turns the next use of such a handle into an exception instead of a null access.
    if (m_set == nullptr || m_layoutNode == nullptr)
        Fail("invalid parameter node");
}

bool ParameterNode::_IsProfileHandle() const
{
    // The profile list and each of its profiles have the same layout node, so only the container
    // flag tells them apart.
    return m_layoutNode->IsProfileList() && !m_isContainer;
}

void ParameterNode::Format()
{
    // The set may still be null here because it is created below; what must exist is the parent
    // set that receives it. Handles returned by Get carry no parent set and therefore cannot be
    // formatted.
    if (m_layoutNode == nullptr || m_parentSet == nullptr)
        Fail("invalid parameter node");
    LayoutNode const& layout = *m_layoutNode;
    m_set = &m_parentSet->_AddProperty<PersistentProperties>(layout.GetName(), true);
    if (layout.IsProfileList())
    {
        // The flag has to be set before AddProfile, which refuses to copy a default unless the
        // handle is a container.
        m_isContainer = true;
        AddProfile(_PropDefaultProfile, true);
        return;
    }
    if (layout.IsList())
    {
        m_isContainer = true;
        m_set->_AddProperty<Items>(_PropValue, true);
        // The template must be complete before the loop, since AddListNode(true) copies it into
        // each new item. Its set already exists at this point, so only its content is formatted.
        // With a multiplicity of 3, a new list ends up with three items.
        auto& templateSet = FindOrAdd<PersistentProperties>(*m_set, _PropDefaultProfile);
        ParameterNode(m_layoutNode, &templateSet, false, m_set)._FormatContent();
        while (GetSize() < layout.m_container.m_multiplicity)
            AddListNode(true);
        return;
    }
    _FormatContent();
}

// Fills an existing set with the defaults of the layout. A group passes its own set on as the
// parent set, and Format creates each child's set inside it and comes back here for the child's
// content. Leaf types store one property named "Value" whose kind follows from the layout type.
void ParameterNode::_FormatContent() const
{
    LayoutNode const& layout = *m_layoutNode;
    PersistentProperties& set = *m_set;
    std::string const& text = layout.m_value.m_default;
    switch (layout.GetType())
    {
    case eGroup:
        for (std::size_t i = 0; i < layout.Size(); ++i)
            ParameterNode(layout.At(i), nullptr, false, m_set).Format();
        break;
    case eInteger:
        FindOrAdd<long>(set, _PropValue) = layout.GetValue<std::int64_t>(text);
        break;
    case eDouble:
    case eDistance:
        FindOrAdd<double>(set, _PropValue) = layout.GetValue<double>(text);
        break;
    case eBool:
        FindOrAdd<bool>(set, _PropValue) = layout.GetValue<bool>(text);
        break;
    case eOptions:
        // Without a default text the first option is chosen: options "A" and "B" give "A". If
        // there are no options either, the value is the empty string.
        FindOrAdd<std::string>(set, _PropValue) =
            text.empty() && !layout.m_value.m_options.empty() ? layout.m_value.m_options.front() : text;
        break;
    case eString:
    case eOptionsFromProfiles:
    case eOptionsFromProcessor:
    case eFileAbsolute:
        FindOrAdd<std::string>(set, _PropValue) = text;
        break;
    case eFileAttachment:
        FindOrAdd<TrevAM::FileContent>(set, _PropValue) = TrevAM::FileContent();
        break;
    }
}

ParameterNode ParameterNode::Get(LayoutNode const* node) const
{
    _RequireValid();
    if (node == nullptr)
        Fail("invalid query, no such node");
    // A direct child is answered without building a path. If its set is absent or deleted, the
    // result still has a layout node but no set. The container flag comes from the layout, so a
    // list or profile list is returned as the container and not as one of its entries.
    if (node->GetParent() == m_layoutNode)
    {
        return ParameterNode(node, Find<PersistentProperties>(m_set, node->GetName()),
                             node->IsList() || node->IsProfileList(), nullptr);
    }
    std::deque<LayoutNode const*> path;
    // A failed path search gives an empty handle, whereas a null node or an empty path throws.
    if (!node->GetQueryPath(m_layoutNode, path))
        return ParameterNode();
    if (path.empty())
        Fail("invalid query path, no such node");
    ParameterNode step = *this;
    for (LayoutNode const* next : path)
    {
        step = step.Get(next);
        // Stops at the first step without a set, because calling Get on that handle would throw.
        if (!step.IsValid())
            return ParameterNode();
    }
    return step;
}

ParameterNode ParameterNode::Get(char const* name) const
{
    _RequireValid();
    LayoutNode const* child = m_layoutNode->GetNode(name);
    if (child == nullptr)
        Fail("invalid query, no such node");
    return Get(child);
}

bool ParameterNode::IsEqual(ParameterNode const& other) const
{
    _RequireValid();
    other._RequireValid();
    // Only the contents of the sets count; the layout nodes are not compared.
    return *m_set == *other.m_set;
}

template <class T> static T& ReferenceOf(PersistentProperties* set, bool typeFits, char const* message)
{
    // A value that is absent or deleted ends in the same error as a layout type that does not fit.
    T* value = typeFits ? Find<T>(set, _PropValue) : nullptr;
    if (value == nullptr)
        Fail(message);
    return *value;
}

template <> bool& ParameterNode::_GetReference<bool>() const
{
    _RequireValid();
    return ReferenceOf<bool>(m_set, m_layoutNode->GetType() == eBool, "Invalid type cast : use bool");
}

template <> long& ParameterNode::_GetReference<long>() const
{
    _RequireValid();
    return ReferenceOf<long>(m_set, m_layoutNode->GetType() == eInteger, "Invalid type cast : use long");
}

template <> double& ParameterNode::_GetReference<double>() const
{
    _RequireValid();
    // A distance is stored as a plain double, so both layout types are accepted.
    auto type = m_layoutNode->GetType();
    return ReferenceOf<double>(m_set, type == eDouble || type == eDistance, "Invalid type cast : use double");
}

template <> std::string& ParameterNode::_GetReference<std::string>() const
{
    _RequireValid();
    // Several layout types keep their value as a string, so the layout type is not tested and the
    // kind of the stored property decides.
    return ReferenceOf<std::string>(m_set, true, "Invalid type cast : use std::string_t");
}

template <> TrevAM::FileContent& ParameterNode::_GetReference<TrevAM::FileContent>() const
{
    _RequireValid();
    return ReferenceOf<TrevAM::FileContent>(m_set, m_layoutNode->GetType() == eFileAttachment,
                                            "Invalid type cast : use TrevAM::FileContent");
}

void ParameterNode::_SetValue(std::string const& text)
{
    if (m_set == nullptr)
        Fail("invalid parameter node");
    // A handle without a layout node is treated as a string, which is why this method checks the
    // set alone and does not call _RequireValid.
    auto type = m_layoutNode == nullptr ? eString : m_layoutNode->GetType();
    switch (type)
    {
    case eInteger:
        FindOrAdd<long>(*m_set, _PropValue) = m_layoutNode->GetValue<std::int64_t>(text);
        break;
    case eDouble:
    case eDistance:
        FindOrAdd<double>(*m_set, _PropValue) = m_layoutNode->GetValue<double>(text);
        break;
    case eBool: {
        // Case is ignored and no text is rejected: "TRUE" stores true, while "1" or an empty text
        // stores false. The lambda takes unsigned char because std::tolower is undefined for
        // negative values other than EOF.
        std::string lower = text;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        FindOrAdd<bool>(*m_set, _PropValue) = lower == "true";
        break;
    }
    default:
        FindOrAdd<std::string>(*m_set, _PropValue) = text;
        break;
    }
}

ParameterNode ParameterNode::AddProfile(char const* name, bool copyDefault)
{
    _RequireValid();
    if (!m_layoutNode->IsProfileList())
        Fail("Not possible to add a profile to a non-profile-list node");
    if (name == nullptr)
        Fail("a profile needs a name");
    // GetDefault makes the same check, but only after the new set has been added. Testing first
    // keeps a failed call from leaving a profile behind.
    if (copyDefault && !m_isContainer)
        Fail("GetDefault requires container node");
    auto& set = m_set->_AddProperty<PersistentProperties>(name, true);
    ParameterNode profile(m_layoutNode, &set, false, m_set);
    // Formatting comes first so that the profile has the layout's values even when no default is
    // found to copy.
    profile._FormatContent();
    if (copyDefault)
    {
        ParameterNode defaults = GetDefault();
        // While the default profile itself is being added, GetDefault can find the very set just
        // created; the pointer comparison then skips copying it onto itself.
        if (defaults.IsValid() && defaults.m_set != &set)
            set = *defaults.m_set;
    }
    return profile;
}

ParameterNode ParameterNode::GetProfile(char const* name) const
{
    _RequireValid();
    if (!m_layoutNode->IsProfileList())
        Fail("GetProfile requires profile or category container node");
    // A null name selects the default profile. An unknown name does not throw here but gives a
    // handle without a set, so callers need to test it before use.
    char const* key = name == nullptr ? _PropDefaultProfile : name;
    return ParameterNode(m_layoutNode, Find<PersistentProperties>(m_set, key), false, m_set);
}

void ParameterNode::GetProfiles(std::vector<std::string>& names) const
{
    _RequireValid();
    if (!m_layoutNode->IsProfileList())
        Fail("GetProfiles requires profile or category container node");
    names.clear();
    for (auto const& [name, property] : m_set->GetEntries())
    {
        if (name == _PropDefaultProfile || property->IsDeleted())
            continue;
        // Flags such as DisableAddRemove are stored in the same set as bools, and this cast keeps
        // their names out of the result.
        if (PropertyCast<PersistentProperties>(property.get()) != nullptr)
            names.push_back(name);
    }
}

ParameterNode ParameterNode::GetDefault() const
{
    _RequireValid();
    if (!m_isContainer)
        Fail("GetDefault requires container node");
    return ParameterNode(m_layoutNode, Find<PersistentProperties>(m_set, _PropDefaultProfile), false, m_set);
}

ParameterNode ParameterNode::AddListNode(bool copyDefault) const
{
    _RequireValid();
    if (!m_layoutNode->IsList())
        Fail("AddListNode requires list-container node");
    auto& items = FindOrAdd<Items>(*m_set, _PropValue);
    PersistentProperties* item = items.AddProperty();
    ParameterNode handle(m_layoutNode, item, false, m_set);
    handle._FormatContent();
    if (copyDefault)
    {
        // The template's content replaces the formatted values inside the same item, so the handle
        // made above still points to it. Without a template the layout's defaults remain.
        if (auto* templateSet = Find<PersistentProperties>(m_set, _PropDefaultProfile))
            *item = *templateSet;
    }
    return handle;
}

ParameterNode ParameterNode::GetListNode(std::uint64_t index) const
{
    _RequireValid();
    if (!m_layoutNode->IsList())
        Fail("GetListNode requires list-container node");
    auto* items = Find<Items>(m_set, _PropValue);
    // The largest index, which is what -1 becomes as std::uint64_t, bypasses the range check and
    // is passed on as -1. If there is no item collection, the handle has no set.
    if (index == std::numeric_limits<std::uint64_t>::max())
        return ParameterNode(m_layoutNode, items == nullptr ? nullptr : items->GetProperty(-1), false, m_set);
    // With three items the indexes 0 to 2 pass and 3 throws.
    if (items == nullptr || index >= static_cast<std::uint64_t>(items->GetNumProperties()))
        Fail("GetListNode index out of range");
    return ParameterNode(m_layoutNode, items->GetProperty(static_cast<long>(index)), false, m_set);
}

std::uint64_t ParameterNode::GetSize() const
{
    _RequireValid();
    if (!m_isContainer)
        Fail("GetSize requires container node");
    if (m_layoutNode->IsList())
    {
        auto* items = Find<Items>(m_set, _PropValue);
        return items == nullptr ? 0 : static_cast<std::uint64_t>(items->GetNumProperties());
    }
    // Counting the names from GetProfiles keeps both methods in agreement: a default and two named
    // profiles give 2.
    std::vector<std::string> names;
    GetProfiles(names);
    return names.size();
}

void ParameterNode::Clear()
{
    _RequireValid();
    if (!m_isContainer)
        Fail("Clear requires container node");
    if (!m_layoutNode->IsList())
        return;
    // Only the items go. The template is a separate entry of the set, so AddListNode(true) can
    // still copy it afterwards.
    if (auto* items = Find<Items>(m_set, _PropValue))
        items->Clear();
}

void ParameterNode::SetReadOnly(bool flag)
{
    _RequireValid();
    m_set->SetProperty<bool>(_PropReadOnly, flag);
}

bool ParameterNode::GetReadOnly() const
{
    _RequireValid();
    bool const* flag = m_set->GetProperty<bool>(_PropReadOnly);
    // An absent flag reads as false, so sets that were never marked need no entry.
    return flag != nullptr && *flag;
}

void ParameterNode::SetNameReadOnly(bool flag)
{
    _RequireValid();
    if (!_IsProfileHandle())
        Fail("SetNameReadOnly requires profile node");
    m_set->SetProperty<bool>(_PropNameReadOnly, flag);
}

bool ParameterNode::GetNameReadOnly() const
{
    _RequireValid();
    if (!_IsProfileHandle())
        Fail("GetNameReadOnly requires profile node");
    bool const* flag = m_set->GetProperty<bool>(_PropNameReadOnly);
    return flag != nullptr && *flag;
}

void ParameterNode::SetCanBeDeleted(bool flag)
{
    _RequireValid();
    if (!_IsProfileHandle())
        Fail("SetCanBeDeleted requires profile node");
    m_set->SetProperty<bool>(_PropNameCanBeDeleted, flag);
}

bool ParameterNode::GetCanBeDeleted() const
{
    _RequireValid();
    if (!_IsProfileHandle())
        Fail("GetCanBeDeleted requires profile node");
    bool const* flag = m_set->GetProperty<bool>(_PropNameCanBeDeleted);
    // Unlike the other flags, this one defaults to true: a profile can be deleted until the flag
    // is stored as false.
    return flag == nullptr || *flag;
}

void ParameterNode::SetDisableAddRemove(bool flag)
{
    _RequireValid();
    if (!m_layoutNode->IsList() && !m_layoutNode->IsProfileList())
        Fail("SetDisableAddRemove requires profile or category container node");
    m_set->SetProperty<bool>(_PropNameDisableAddRemove, flag);
}

bool ParameterNode::GetDisableAddRemove() const
{
    _RequireValid();
    if (!m_layoutNode->IsList() && !m_layoutNode->IsProfileList())
        Fail("GetDisableAddRemove requires profile or category container node");
    bool const* flag = m_set->GetProperty<bool>(_PropNameDisableAddRemove);
    return flag != nullptr && *flag;
}

void ParameterNode::CreateContentList(ContentList& list) const
{
    // _AddToMap skips names that are already present, so without this step entries from an earlier
    // run would stay with their old values.
    list.Clear();
    _CreateContentList(&list);
}

void ParameterNode::_CreateContentList(ContentList* list) const
{
    _RequireValid();
    if (m_layoutNode->GetType() != eGroup || m_isContainer)
        Fail("CreateContentList requires group node");
    // A null list selects the handle's own one. A new object is created each time, so it starts
    // out empty.
    if (list == nullptr)
    {
        m_contentList = std::make_shared<ContentList>();
        list = m_contentList.get();
    }
    _AddToMap(*list, std::string());
}

// Walks the tree depth first and inserts one entry per leaf, named by the joined path. For a list
// "Parts" with item name "Part", the first item has the prefix "Parts_Part[0]" and its child
// "Width" becomes "Parts_Part[0]_Width".
void ParameterNode::_AddToMap(ContentList& list, std::string const& prefix) const
{
    _RequireValid();
    LayoutNode const& layout = *m_layoutNode;
    if (!m_isContainer && layout.Size() == 0)
    {
        // The first entry of a name wins. Joined names can coincide: a child "A_B" and a child "B"
        // below "A" both give "A_B".
        if (list.Find(prefix) != nullptr)
            return;
        ContentList::Node node;
        node.m_name = prefix;
        node.m_layoutNode = m_layoutNode;
        node.m_set = m_set;
        switch (layout.GetType())
        {
        case eBool:
            // Bool and double values are copied at this moment, while text is kept as a pointer
            // into the set. That string must stay alive for as long as the list entry is used.
            node.m_value.m_bool = _GetReference<bool>();
            break;
        case eDouble:
        case eDistance:
            node.m_value.m_double = _GetReference<double>();
            break;
        case eString:
        case eOptions:
        case eOptionsFromProfiles:
        case eOptionsFromProcessor:
        case eFileAbsolute:
            node.m_value.m_text = &_GetReference<std::string>();
            break;
        default:
            break;
        }
        list.Insert(std::move(node));
        return;
    }
    if (!m_isContainer)
    {
        for (std::size_t i = 0; i < layout.Size(); ++i)
        {
            LayoutNode const* child = layout.At(i);
            // A child without a set makes the recursive call throw, and the entries inserted up to
            // then stay in the list.
            Get(child)._AddToMap(list, ChildName(prefix, child->GetName()));
        }
        return;
    }
    std::string const& item = layout.m_container.m_itemName;
    if (layout.IsList())
    {
        for (std::uint64_t i = 0, n = GetSize(); i < n; ++i)
            GetListNode(i)._AddToMap(list, ChildName(prefix, item + "[" + std::to_string(i) + "]"));
        return;
    }
    // GetProfiles leaves the default out, so it is added separately. Its suffix has no brackets,
    // which sets it apart from a named profile such as "Mat[Steel]".
    GetDefault()._AddToMap(list, ChildName(prefix, item + "::Default::"));
    std::vector<std::string> names;
    GetProfiles(names);
    for (auto const& name : names)
        GetProfile(name.c_str())._AddToMap(list, ChildName(prefix, item + "[" + name + "]"));
}

ParameterNode ParameterNode::Query(char const* /*name*/) const
{
    if (!m_contentList)
        m_contentList = std::make_shared<ContentList>();
    return ParameterNode();
}

ParameterDatabase::ParameterDatabase(ParameterLayout const* layout) : m_layout(layout)
{
    // A database may be created without a layout; Format and GetRoot then throw when they are
    // called.
    if (m_layout != nullptr)
        Format();
}

void ParameterDatabase::Format()
{
    if (m_layout == nullptr || m_layout->m_pQuillmark == nullptr)
        Fail("a parameter database needs a layout");
    // Only the Quillmark branch receives sets. The other branches of the layout get none here, so
    // looking them up from the root finds nothing unless something else adds them.
    ParameterNode(m_layout->m_pQuillmark, nullptr, false, &m_root).Format();
}

ParameterNode ParameterDatabase::GetRoot() const
{
    if (m_layout == nullptr)
        Fail("a parameter database needs a layout");
    // Handles hold a non-const set pointer, so values written through this handle change the
    // database although the method is const.
    return ParameterNode(m_layout, const_cast<PersistentProperties*>(&m_root), false, nullptr);
}

ParameterNode ParameterDatabase::GetQuillmark() const
{
    return GetRoot().Get(m_layout->m_pQuillmark);
}

bool ParameterDatabase::IsEqual(ParameterDatabase const& other) const
{
    // Layouts are compared by address, so two databases built on separate but identical layouts
    // are not equal.
    return m_layout == other.m_layout && m_root == other.m_root;
}

} // namespace ManagedBPParameters
