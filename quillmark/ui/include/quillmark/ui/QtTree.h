#pragma once
// Groups, profiles, composites and lists of the QML tree.

#include "quillmark/profiles/ProfileDatabase.h"
#include "quillmark/profiles/VisibilityManager.h"
#include "quillmark/ui/QtBase.h"

#include <memory>
#include <vector>

class QtList;
class QtGroup;

/// Builds the tree object of one model entry and appends it to `parent`:
/// composites, lists and leaves of the types Bool, String, Int, Double and
/// Option; nothing for anything else. `owner` is the list the entry is an item of.
void AppendQtEntry(QtParent& parent, IVisibilityManager* visibility, ProfileParameters::IEntry* entry,
                   QtList* owner);

class QtGroup : public QtParent
{
    Q_OBJECT
    Q_PROPERTY(QString m_name READ GetName CONSTANT)
    Q_PROPERTY(bool m_single READ GetSingle CONSTANT)
    Q_PROPERTY(QString m_tooltip READ GetTooltip CONSTANT)
public:
    explicit QtGroup(ProfileParameters::Group& group);
    ~QtGroup() override;

    QString GetType() const override { return QStringLiteral("Group"); }
    bool IsValid() const override;
    void Detach() override;
    QString GetName() const { return m_name; }
    bool GetSingle() const { return m_single; }
    QString GetTooltip() const { return m_tooltip; }
    ProfileParameters::Group* GetModel() const { return m_group; }

    /// Rebuilds the profile objects.
    Q_INVOKABLE void updateProfiles();
    Q_INVOKABLE void addDefaultProfile();
    Q_INVOKABLE void deleteAllProfiles();
    void DuplicateProfile(ProfileParameters::Profile const& profile);
    void RemoveProfile(QtBase* object, ProfileParameters::Profile const* profile);

private:
    ProfileParameters::Group* m_group;
    QString m_name;
    QString m_tooltip;
    bool m_single;
};

class QtProfile : public QtParent
{
    Q_OBJECT
    Q_PROPERTY(QString m_name READ GetName WRITE SetName NOTIFY nameChanged)
    Q_PROPERTY(bool m_read_only READ GetReadOnly CONSTANT)
    Q_PROPERTY(bool m_can_be_deleted READ GetCanBeDeleted CONSTANT)
public:
    QtProfile(ProfileParameters::Profile& profile, QtGroup& group);
    ~QtProfile() override;

    QString GetType() const override { return QStringLiteral("Profile"); }
    bool IsValid() const override;
    void Detach() override;
    QString GetName() const;
    /// Renames the profile, except to an empty or all-blank text, to "<Default>"
    /// or to the name of another profile of the group; then the old name stays.
    /// Emits nameChanged either way, so that an editor shows the name kept.
    void SetName(QString const& name);
    bool GetReadOnly() const { return m_readOnly; }
    bool GetCanBeDeleted() const { return m_canBeDeleted; }
    ProfileParameters::Profile* GetModel() const { return m_profile; }

    Q_INVOKABLE void removeProfile();
    Q_INVOKABLE void duplicateProfile();
    Q_INVOKABLE void resetToDefault();

signals:
    void nameChanged();

private:
    ProfileParameters::Profile* m_profile;
    QtGroup* m_group;
    bool m_readOnly;
    bool m_canBeDeleted;
    std::unique_ptr<IVisibilityManager> m_visibility;
};

/// What composites, lists and leaves share: the visible flag and the
/// listeners they registered with their profile's visibility manager.
class QtVisibility
{
public:
    explicit QtVisibility(IVisibilityManager* manager) : m_manager(manager) {}
    /// Registers `listener`; it is withdrawn by Withdraw().
    void Listen(std::string const& identifier, IVisibilityManager::Listener listener);
    void Withdraw();
    IVisibilityManager* GetManager() const { return m_manager; }

private:
    IVisibilityManager* m_manager;
    std::vector<IVisibilityManager::Token> m_tokens;
};

class QtComposite : public QtParent
{
    Q_OBJECT
    Q_PROPERTY(QString m_name READ GetName CONSTANT)
    Q_PROPERTY(bool m_visible READ GetVisible WRITE SetVisible NOTIFY visibilityChanged)
    Q_PROPERTY(QString m_tooltip READ GetTooltip CONSTANT)
    Q_PROPERTY(bool m_is_list_item READ IsListItem CONSTANT)
public:
    QtComposite(ProfileParameters::Composite& composite, IVisibilityManager* visibility, QtList* owner);
    ~QtComposite() override;

    QString GetType() const override { return QStringLiteral("Composite"); }
    bool IsValid() const override;
    void Detach() override;
    QString GetName() const { return m_name; }
    QString GetTooltip() const { return m_tooltip; }
    bool GetVisible() const { return m_visible; }
    void SetVisible(bool visible);
    bool IsListItem() const { return m_owner != nullptr; }
    ProfileParameters::Composite* GetModel() const { return m_composite; }

    Q_INVOKABLE void resetToDefault();
    Q_INVOKABLE void duplicateItem();
    Q_INVOKABLE void removeItem();

signals:
    void visibilityChanged();

private:
    ProfileParameters::Composite* m_composite;
    QtVisibility m_visibility;
    QtList* m_owner;
    QString m_name;
    QString m_tooltip;
    bool m_visible = true;
};

class QtList : public QtParent
{
    Q_OBJECT
    Q_PROPERTY(QString m_name READ GetName CONSTANT)
    Q_PROPERTY(bool m_visible READ GetVisible WRITE SetVisible NOTIFY visibilityChanged)
    Q_PROPERTY(QString m_tooltip READ GetTooltip CONSTANT)
public:
    QtList(ProfileParameters::List& list, IVisibilityManager* visibility);
    ~QtList() override;

    QString GetType() const override { return QStringLiteral("List"); }
    bool IsValid() const override;
    void Detach() override;
    QString GetName() const { return m_name; }
    QString GetTooltip() const { return m_tooltip; }
    bool GetVisible() const { return m_visible; }
    void SetVisible(bool visible);
    ProfileParameters::List* GetModel() const { return m_list; }

    Q_INVOKABLE void resetToDefault();
    Q_INVOKABLE void addItem();
    /// Removes the last item when it is a composite.
    Q_INVOKABLE void removeItem();
    void DuplicateEntry(ProfileParameters::IEntry const& entry);
    void RemoveEntry(QtBase* object, ProfileParameters::IEntry const* entry);

signals:
    void visibilityChanged();

private:
    ProfileParameters::List* m_list;
    IVisibilityManager* m_manager;
    QString m_name;
    QString m_tooltip;
    bool m_visible = true;
};
