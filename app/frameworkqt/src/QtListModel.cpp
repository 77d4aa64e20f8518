#include "app/frameworkqt/QtListModel.h"

#include <QThread>

#include <exception>

QtListModel::QtListModel(QObject* parent) : QAbstractListModel(parent) {}

QHash<int, QByteArray> QtListModel::roleNames() const
{
    QHash<int, QByteArray> names;
    for (auto const& [role, name] : _adapter->GetRoleNames())
        names.insert(role, QByteArray::fromStdString(name));
    return names;
}

int QtListModel::rowCount(QModelIndex const& parent) const
{
    // Rows of a list have no children; counting under them would make every row a tree of itself.
    if (parent.isValid())
        return 0;
    return _rows;
}

QVariant QtListModel::data(QModelIndex const& index, int role) const
{
    try
    {
        return ToQVariant<RoleValue>::Convert(_adapter->GetData(role, index.row()));
    }
    catch (std::exception const&)
    {
        // Qt and its views also ask for their own roles (display, tool tip, ...), which no adapter has.
        return QVariant();
    }
}

bool QtListModel::setData(QModelIndex const& index, QVariant const& value, int role)
{
    // A JavaScript number arrives as a double, which no role holds: handing
    // the adapter bool false instead would overwrite a flag or throw.
    if (!FromQVariant<RoleValue>::IsConvertible(value))
        return false;
    bool accepted = false;
    try
    {
        accepted = _adapter->SetData(role, index.row(), FromQVariant<RoleValue>::Convert(value));
    }
    catch (std::exception const&)
    {
        // A role of another alternative or a refusing setter: Qt must not see the exception.
        return false;
    }
    if (accepted)
        emit dataChanged(index, index, {});
    return accepted;
}

void QtListModel::AddItem(int row)
{
    beginInsertRows(QModelIndex(), row, row);
    ++_rows;
    endInsertRows();
}

void QtListModel::RemoveItem(int row)
{
    beginRemoveRows(QModelIndex(), row, row);
    --_rows;
    endRemoveRows();
}

void QtListModel::EmitDataChanged(std::uint64_t id)
{
    // Items change on whichever thread works on them (a part's thumbnail arrives from the render thread),
    // while the rows, the collection behind them and the views belong to this model's thread: the row is
    // looked up and the change signalled there. A call still queued when the model goes is dropped with it.
    if (QThread::currentThread() != thread())
    {
        QMetaObject::invokeMethod(this, [this, id] { EmitDataChanged(id); }, Qt::QueuedConnection);
        return;
    }
    if (_adapter == nullptr)
        return;
    int row = -1;
    try
    {
        row = _adapter->GetIndexOfItemWithId(id);
    }
    catch (std::exception const&)
    {
        // The item left before its queued change arrived.
        return;
    }
    // A row the views have not been told of (its item is in the collection before or after its
    // announcement) has no index; the views take a change of no index for a change of row -1.
    QModelIndex const changed = index(row, 0);
    if (!changed.isValid())
        return;
    emit dataChanged(changed, changed, {});
}

void QtListModel::SetVMAdapter(IVMAdapter* adapter)
{
    _adapter = adapter;
    _rows = adapter == nullptr ? 0 : adapter->GetCount();
}
