/*
 * Owns the child objects of the QML tree and controls how they end. Detach cuts a subtree's links
 * to the model at once, while deletion is either immediate (DestroyChildren) or left to the event
 * loop (DeleteChildren, ReleaseChild), because QML may still be using an object.
 */
#include "quillmark/ui/QtBase.h"

QtParent::~QtParent()
{
    DestroyChildren();
}

void QtParent::DestroyChildren()
{
    // This object's own deletion was deferred already; its children go with it.
    QList<QtBase*> children;
    children.swap(m_children);
    for (QtBase* child : children)
    {
        child->Detach();
        delete child;
    }
}

void QtParent::DeleteChildren()
{
    QList<QtBase*> children;
    // The list is emptied first, so code that reads it during the loop finds no child that is on
    // its way out.
    children.swap(m_children);
    for (QtBase* child : children)
    {
        child->Detach();
        child->deleteLater();
    }
}

void QtParent::Detach()
{
    for (QtBase* child : m_children)
        child->Detach();
}

namespace
{
int CountChildren(QQmlListProperty<QObject>* property)
{
    return static_cast<QtParent*>(property->object)->GetChildren().size();
}

QObject* ChildAt(QQmlListProperty<QObject>* property, int index)
{
    QList<QtBase*> const& children = static_cast<QtParent*>(property->object)->GetChildren();
    return index >= 0 && index < children.size() ? children[index] : nullptr;
}
} // namespace

QQmlListProperty<QObject> QtParent::GetChildrenProperty()
{
    // No append or clear function is given, so QML can only read the list.
    return QQmlListProperty<QObject>(this, nullptr, &CountChildren, &ChildAt);
}

void QtParent::AppendChild(QtBase* child)
{
    if (child)
        m_children.append(child);
}

void QtParent::ReleaseChild(QtBase* child)
{
    // An object that is not in the list is left alone, so a second release of the same child does
    // nothing.
    if (!child || !m_children.removeOne(child))
        return;
    // Detached now because the caller may delete the model before the event loop deletes the
    // object.
    child->Detach();
    child->deleteLater();
}
