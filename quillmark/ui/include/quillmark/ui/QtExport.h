#pragma once
// The check boxes of an export: which groups and profiles go into the file.

#include "quillmark/profiles/ProfileDatabase.h"
#include "quillmark/ui/QtBase.h"

#include <vector>

class QtExportable : public QtParent
{
    Q_OBJECT
    Q_PROPERTY(bool m_export READ getExport WRITE setExport NOTIFY exportChanged)
    Q_PROPERTY(QString m_name READ getName NOTIFY exportChanged)
public:
    QString GetType() const override { return QStringLiteral("Exportable"); }
    bool IsValid() const override { return true; }
    virtual bool getExport() const { return m_export; }
    virtual void setExport(bool value);
    virtual QString getName() const { return m_name; }

signals:
    void exportChanged();

protected:
    explicit QtExportable(QString name) : m_name(std::move(name)) {}

    bool m_export = true;
    QString m_name;
};

class QtExportGroup;

class QtExportProfile : public QtExportable
{
    Q_OBJECT
public:
    QtExportProfile(ProfileParameters::Profile const& profile, QtExportGroup& group);
    void setExport(bool value) override;
    int getId() const { return m_id; }

private:
    QtExportGroup& m_group;
    int m_id;
};

class QtExportGroup : public QtExportable
{
    Q_OBJECT
    Q_PROPERTY(bool m_single READ getSingle CONSTANT)
public:
    explicit QtExportGroup(ProfileParameters::Group const& group);
    /// Selects or deselects every profile of the group.
    void setExport(bool value) override;
    bool getSingle() const { return m_single; }
    /// Checked while at least one profile is.
    void CheckSelection();
    /// Appends the ids of the selected profiles, in order.
    void CollectFilter(std::vector<int>& ids) const;

private:
    bool m_single;
};

class QtExportDatabase : public QtExportable
{
    Q_OBJECT
public:
    explicit QtExportDatabase(ProfileParameters::Database const& database);
    void CollectFilter(std::vector<int>& ids) const;
};
