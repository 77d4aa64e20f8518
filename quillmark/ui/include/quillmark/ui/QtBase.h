#pragma once
// The roots of the tree of Qt objects that shows the profile database to QML.
// Every object refers to its model object without owning it; parents own their
// children and release them by deferred deletion. UI thread only.

#include <QList>
#include <QObject>
#include <QQmlListProperty>
#include <QString>

class QtBase : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString m_type READ GetType CONSTANT)
public:
    ~QtBase() override = default;
    virtual QString GetType() const = 0;
    /// Releases the children (parents only).
    virtual void DeleteChildren() {}
    /// Withdraws every listener this object and its children installed on the
    /// model and forgets the model: from then on the object answers defaults
    /// and writes nothing. Called before the model may go.
    virtual void Detach() = 0;
};

class QtParent : public QtBase
{
    Q_OBJECT
    Q_PROPERTY(QQmlListProperty<QObject> m_children READ GetChildrenProperty NOTIFY listChanged)
    Q_PROPERTY(bool m_valid READ IsValid NOTIFY validityChanged)
public:
    ~QtParent() override;
    /// Detaches every child, schedules it for deletion and empties the list; no signal.
    void DeleteChildren() override;
    /// Detaches the children; derived classes also drop their own listeners.
    void Detach() override;
    virtual bool IsValid() const = 0;

    QList<QtBase*> const& GetChildren() const { return m_children; }
    QQmlListProperty<QObject> GetChildrenProperty();
    /// Takes `child` over and appends it.
    void AppendChild(QtBase* child);
    /// Detaches `child`, takes it out of the list and schedules its deletion.
    void ReleaseChild(QtBase* child);

signals:
    void listChanged();
    void validityChanged();

protected:
    /// Detaches and deletes the children at once (from destructors).
    void DestroyChildren();

    QList<QtBase*> m_children;
};
