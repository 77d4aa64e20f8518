/*
 * Mirrors the profile model as a tree of QObjects: groups hold profiles, and profiles hold
 * composites, lists and leaves, built recursively by AppendQtEntry. The model owns the data, and
 * the wrappers keep raw pointers and register listeners that capture this. So a wrapper must be
 * detached before its model object is deleted, and the remove methods work in that order. Adding
 * and duplicating go the other way: the model creates the object, then a wrapper is appended and
 * listChanged is emitted.
 */
#include "quillmark/ui/QtLeaves.h"
#include "quillmark/ui/QtTree.h"

#include <iostream>

using ProfileParameters::IEntry;

namespace
{
QString Text(std::string const& utf8)
{
    return QString::fromStdString(utf8);
}
} // namespace

// Picks the wrapper by the entry's dynamic type and, for leaves, by the declared leaf type. A null
// entry, or a leaf type without a case, adds nothing. The owner is set only for direct items of a
// list, which lets them duplicate or remove themselves.
void AppendQtEntry(QtParent& parent, IVisibilityManager* visibility, IEntry* entry, QtList* owner)
{
    if (!entry)
        return;
    if (auto* composite = dynamic_cast<ProfileParameters::Composite*>(entry))
    {
        parent.AppendChild(new QtComposite(*composite, visibility, owner));
        return;
    }
    if (auto* list = dynamic_cast<ProfileParameters::List*>(entry))
    {
        // No owner is passed on: a list that is itself an item of another list cannot ask to be
        // duplicated or removed.
        parent.AppendChild(new QtList(*list, visibility));
        return;
    }
    auto* leaf = dynamic_cast<ProfileParameters::Leaf*>(entry);
    if (!leaf)
        return;
    switch (leaf->GetMeta().m_type.Get())
    {
    case MetaParameters::LeafType::Bool:
        parent.AppendChild(new QtLeafBoolean(*leaf, visibility, owner));
        break;
    case MetaParameters::LeafType::String:
        parent.AppendChild(new QtLeafString(*leaf, visibility, owner));
        break;
    case MetaParameters::LeafType::Int:
        parent.AppendChild(new QtLeafInteger(*leaf, visibility, owner));
        break;
    case MetaParameters::LeafType::Double:
        parent.AppendChild(new QtLeafReal(*leaf, visibility, owner));
        break;
    case MetaParameters::LeafType::Option:
        parent.AppendChild(new QtLeafOption(*leaf, visibility, owner));
        break;
    default:
        break;
    }
}

// ---- QtGroup

QtGroup::QtGroup(ProfileParameters::Group& group)
    : m_group(&group), m_name(Text(group.GetMeta().m_displayName)),
      m_tooltip(Text(group.GetMeta().m_description)), m_single(group.GetMeta().m_singleProfile)
{
    updateProfiles();
}

QtGroup::~QtGroup()
{
    // Detach clears the listeners first, so destroying the children cannot lead to a signal from a
    // half-destroyed group.
    Detach();
    DestroyChildren();
}

bool QtGroup::IsValid() const
{
    return m_group ? m_group->IsValid() : true;
}

void QtGroup::Detach()
{
    // Detach may run more than once, first from a parent and later from the destructor; the null
    // pointer marks the work as done.
    if (!m_group)
        return;
    m_group->SetValidityChangedListener(nullptr);
    QtParent::Detach();
    m_group = nullptr;
}

void QtGroup::updateProfiles()
{
    // Runs before the null check, so a detached group ends up with no children. This method emits
    // no listChanged; deleteAllProfiles does so after calling it.
    DeleteChildren();
    if (!m_group)
        return;
    if (m_single)
    {
        // A single-profile group shows its default as the one profile to edit, and the other
        // profiles are not listed.
        if (m_group->m_default)
            AppendChild(new QtProfile(*m_group->m_default, *this));
        return;
    }
    for (auto const& profile : m_group->m_profiles)
        AppendChild(new QtProfile(*profile, *this));
    m_group->SetValidityChangedListener([this] { emit validityChanged(); });
}

void QtGroup::addDefaultProfile()
{
    // A new profile needs a default to start from, and a single-profile group takes no more.
    if (!m_group || m_single || !m_group->m_default)
        return;
    ProfileParameters::Profile* profile = m_group->AddDefaultProfile();
    AppendChild(new QtProfile(*profile, *this));
    // The model is validated after the new profile has its wrapper, and QML hears of the list
    // last.
    m_group->Validate();
    emit listChanged();
}

void QtGroup::DuplicateProfile(ProfileParameters::Profile const& profile)
{
    if (!m_group || m_single)
        return;
    ProfileParameters::Profile* copy = m_group->DuplicateProfile(profile);
    AppendChild(new QtProfile(*copy, *this));
    m_group->Validate();
    emit listChanged();
}

void QtGroup::RemoveProfile(QtBase* object, ProfileParameters::Profile const* profile)
{
    if (!m_group)
        return;
    // The wrapper clears its listeners while the profile still exists; then the model deletes it.
    // The wrapper's own deletion is deferred because this call comes from its removeProfile
    // method.
    ReleaseChild(object);
    m_group->DeleteProfile(profile);
    emit listChanged();
}

void QtGroup::deleteAllProfiles()
{
    if (!m_group)
        return;
    // The profile objects let go of their models before those are deleted.
    DeleteChildren();
    m_group->DeleteAllProfiles();
    // Builds wrappers for whatever the model still holds after the deletion.
    updateProfiles();
    emit listChanged();
}

// ---- QtProfile

QtProfile::QtProfile(ProfileParameters::Profile& profile, QtGroup& group)
    : m_profile(&profile), m_group(&group), m_readOnly(profile.m_readOnly),
      m_canBeDeleted(profile.m_canBeDeleted), m_visibility(CreateVisibilityManager())
{
    // Each profile has its own visibility manager, so a value in one profile does not show or hide
    // entries in another. Direct entries get no owner, since only list items can be removed.
    for (auto const& entry : profile.m_entries)
        AppendQtEntry(*this, m_visibility.get(), entry.get(), nullptr);
    profile.SetValidityChangedListener([this] { emit validityChanged(); });
}

QtProfile::~QtProfile()
{
    // The children withdraw from the visibility manager before it goes.
    Detach();
    DestroyChildren();
}

bool QtProfile::IsValid() const
{
    return m_profile ? m_profile->IsValid() : true;
}

void QtProfile::Detach()
{
    if (!m_profile)
        return;
    m_profile->SetValidityChangedListener(nullptr);
    // The children are detached while the profile and its entries still exist, because they clear
    // listeners on those entries.
    QtParent::Detach();
    m_profile = nullptr;
}

QString QtProfile::GetName() const
{
    return m_profile ? Text(m_profile->m_name) : QString();
}

void QtProfile::SetName(QString const& name)
{
    if (!m_profile)
        return;
    std::string const text = name.toStdString();
    // A name is refused if it is blank, equals "<Default>" or belongs to another profile of the
    // group. The comparison is exact, so "PLA" and "pla" can stand side by side, and surrounding
    // spaces are kept in an accepted name.
    if (text != m_profile->m_name && !name.trimmed().isEmpty() && text != "<Default>")
    {
        bool taken = false;
        // With "PLA" and "ABS" in the group, renaming "ABS" to "PLA" sets taken and the profile
        // stays "ABS". A detached group has no model, and the check for duplicates is then
        // skipped.
        if (ProfileParameters::Group* group = m_group->GetModel())
            for (auto const& other : group->m_profiles)
                taken = taken || (other.get() != m_profile && other->m_name == text);
        if (!taken)
            m_profile->m_name = text;
    }
    // Emitted even after a refusal, so that an input field that shows the refused text reads the
    // kept name again.
    emit nameChanged();
}

void QtProfile::removeProfile()
{
    std::wcerr << L"Removing Profile" << std::endl;
    // The pointer is passed by value: releasing this object sets m_profile to null before the
    // group uses its copy to delete the profile.
    if (m_profile)
        m_group->RemoveProfile(this, m_profile);
}

void QtProfile::duplicateProfile()
{
    std::wcerr << L"Adding Profile" << std::endl;
    if (m_profile)
        m_group->DuplicateProfile(*m_profile);
}

void QtProfile::resetToDefault()
{
    if (m_profile)
        m_profile->ResetToDefault();
}

// ---- QtVisibility

void QtVisibility::Listen(std::string const& identifier, IVisibilityManager::Listener listener)
{
    // Without a manager the listener is dropped, and the entry keeps the visibility it has. The
    // token is kept because it is the only handle for removing the listener later.
    if (m_manager)
        m_tokens.push_back(m_manager->AddVisibilityListener(identifier, std::move(listener)));
}

void QtVisibility::Withdraw()
{
    // Must run while the manager still exists. The listeners capture their wrapper, so one left
    // registered would be called on a deleted object.
    if (m_manager)
        for (IVisibilityManager::Token token : m_tokens)
            m_manager->RemoveVisibilityListener(token);
    m_tokens.clear();
    // Makes a second call harmless and lets GetManager report that there is nobody left to notify.
    m_manager = nullptr;
}

// ---- QtComposite

QtComposite::QtComposite(ProfileParameters::Composite& composite, IVisibilityManager* visibility, QtList* owner)
    : m_composite(&composite), m_visibility(visibility), m_owner(owner),
      m_name(Text(composite.GetMeta().m_displayName)), m_tooltip(Text(composite.GetMeta().m_description))
{
    MetaParameters::Composite const& meta = composite.GetMeta();
    if (!meta.m_visibilitySource.empty())
        m_visibility.Listen(meta.m_visibilitySource,
                            [this, own = meta.m_visibleValue](std::string const& visibleValue,
                                                              std::string const& value) {
                                SetVisible(Visibility::IsCompositeVisible(visibleValue, value, own));
                            });
    // The inner entries get no owner even when this composite is a list item: the item is
    // duplicated or removed as a whole.
    for (auto const& entry : composite.m_entries)
        AppendQtEntry(*this, visibility, entry.get(), nullptr);
    composite.SetValidityChangedListener([this] { emit validityChanged(); });
    emit validityChanged();
}

QtComposite::~QtComposite()
{
    Detach();
    DestroyChildren();
}

bool QtComposite::IsValid() const
{
    return m_composite ? m_composite->IsValid() : true;
}

void QtComposite::Detach()
{
    if (!m_composite)
        return;
    m_composite->SetValidityChangedListener(nullptr);
    // Withdrawn here, not only in the destructor, because deletion may be deferred until after the
    // profile's manager is gone.
    m_visibility.Withdraw();
    QtParent::Detach();
    m_composite = nullptr;
}

void QtComposite::SetVisible(bool visible)
{
    // Notifications may repeat the same result; only a real change is announced.
    if (visible == m_visible)
        return;
    m_visible = visible;
    emit visibilityChanged();
}

void QtComposite::resetToDefault()
{
    if (m_composite)
        m_composite->ResetToDefault();
}

void QtComposite::duplicateItem()
{
    std::cerr << "QtComposite::duplicateItem" << std::endl;
    if (m_owner && m_composite)
        m_owner->DuplicateEntry(*m_composite);
}

void QtComposite::removeItem()
{
    std::cerr << "QtComposite::removeItem" << std::endl;
    // As with leaves, the model pointer is passed by value, because detaching clears m_composite
    // before the list deletes the entry.
    if (m_owner && m_composite)
        m_owner->RemoveEntry(this, m_composite);
}

// ---- QtList

QtList::QtList(ProfileParameters::List& list, IVisibilityManager* visibility)
    : m_list(&list), m_manager(visibility), m_name(Text(list.GetMeta().m_displayName)),
      m_tooltip(Text(list.GetMeta().m_description))
{
    // Each item gets this list as its owner, so its duplicateItem and removeItem come back to
    // DuplicateEntry and RemoveEntry.
    for (auto const& item : list.m_items)
        AppendQtEntry(*this, visibility, item.get(), this);
    list.SetValidityChangedListener([this] { emit validityChanged(); });
    emit validityChanged();
}

QtList::~QtList()
{
    Detach();
    DestroyChildren();
}

bool QtList::IsValid() const
{
    return m_list ? m_list->IsValid() : true;
}

void QtList::Detach()
{
    if (!m_list)
        return;
    m_list->SetValidityChangedListener(nullptr);
    QtParent::Detach();
    m_list = nullptr;
    // The manager belongs to the profile and may be destroyed before a deferred deletion of this
    // list, so the raw pointer is dropped as well.
    m_manager = nullptr;
}

void QtList::SetVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    emit visibilityChanged();
}

void QtList::resetToDefault()
{
    if (m_list)
        m_list->ResetToDefault();
}

void QtList::addItem()
{
    std::cerr << "QtList::addItem" << std::endl;
    if (!m_list)
        return;
    // If the model gives no item, the list stays unchanged and no signal is sent.
    if (IEntry* item = m_list->AddDefaultItem())
    {
        AppendQtEntry(*this, m_manager, item, this);
        m_list->Validate();
        emit listChanged();
    }
}

void QtList::removeItem()
{
    std::cerr << "QtList::removeItem" << std::endl;
    if (!m_children.isEmpty())
        if (auto* last = qobject_cast<QtComposite*>(m_children.last()))
            last->removeItem();
}

void QtList::DuplicateEntry(IEntry const& entry)
{
    if (!m_list)
        return;
    // The model makes the copy first; AppendQtEntry accepts null, so without a copy no wrapper is
    // added.
    AppendQtEntry(*this, m_manager, m_list->DuplicateEntry(entry), this);
    m_list->Validate();
    emit listChanged();
}

void QtList::RemoveEntry(QtBase* object, IEntry const* entry)
{
    if (!m_list)
        return;
    // The wrapper is detached before DeleteEntry, because detaching still writes to the entry to
    // clear its listener.
    ReleaseChild(object);
    m_list->DeleteEntry(entry);
    emit listChanged();
}
