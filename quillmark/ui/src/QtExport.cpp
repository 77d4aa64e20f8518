/*
 * Builds a tree of check marks for choosing the profiles to export, separate from the editing
 * tree. Names and ids are copied from the model, and CollectFilter gathers the ids of the checked
 * profiles. A group's mark follows its profiles: it is set when at least one of them is.
 */
#include "quillmark/ui/QtExport.h"

void QtExportable::setExport(bool value)
{
    m_export = value;
    emit exportChanged();
}

QtExportProfile::QtExportProfile(ProfileParameters::Profile const& profile, QtExportGroup& group)
    : QtExportable(QString::fromStdString(profile.m_name)), m_group(group), m_id(profile.GetId())
{
}

void QtExportProfile::setExport(bool value)
{
    m_export = value;
    // Called after m_export is stored, because the group works out its own mark by reading its
    // children again.
    m_group.CheckSelection();
    emit exportChanged();
}

QtExportGroup::QtExportGroup(ProfileParameters::Group const& group)
    : QtExportable(QString::fromStdString(group.GetMeta().m_displayName)),
      m_single(group.GetMeta().m_singleProfile)
{
    // A single-profile group is represented by its default, which is listed before any other
    // profiles.
    if (group.GetMeta().m_singleProfile && group.m_default)
        AppendChild(new QtExportProfile(*group.m_default, *this));
    for (auto const& profile : group.m_profiles)
        AppendChild(new QtExportProfile(*profile, *this));
}

void QtExportGroup::setExport(bool value)
{
    m_export = value;
    // Each child calls CheckSelection, which rewrites m_export on the way. Clearing two checked
    // profiles leaves the group set after the first and clear after the second, so it ends equal
    // to value. The cast holds because the constructor appends only QtExportProfile objects.
    for (QtBase* child : m_children)
        static_cast<QtExportProfile*>(child)->setExport(value);
    emit exportChanged();
}

void QtExportGroup::CheckSelection()
{
    bool any = false;
    for (QtBase* child : m_children)
        any = any || static_cast<QtExportProfile*>(child)->getExport();
    m_export = any;
    emit exportChanged();
}

void QtExportGroup::CollectFilter(std::vector<int>& ids) const
{
    for (QtBase* child : m_children)
    {
        auto const* profile = static_cast<QtExportProfile const*>(child);
        if (profile->getExport())
            ids.push_back(profile->getId());
    }
}

QtExportDatabase::QtExportDatabase(ProfileParameters::Database const& database) : QtExportable(QString())
{
    for (auto const& group : database.m_groups)
        AppendChild(new QtExportGroup(*group));
}

void QtExportDatabase::CollectFilter(std::vector<int>& ids) const
{
    for (QtBase* child : m_children)
        static_cast<QtExportGroup const*>(child)->CollectFilter(ids);
}
