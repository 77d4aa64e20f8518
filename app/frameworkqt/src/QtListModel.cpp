#include "app/frameworkqt/QtListModel.h"

#include <QThread>

#include <algorithm>
#include <exception>
#include <stdexcept>

QtListModel::QtListModel(QObject* parent) : QAbstractListModel(parent) {}

QHash<int, QByteArray> QtListModel::roleNames() const
{
    QHash<int, QByteArray> names;
    if (_adapter == nullptr)
        return names;
    for (auto const& [role, name] : _adapter->GetRoleNames())
        names.insert(role, QByteArray::fromStdString(name));
    return names;
}

int QtListModel::rowCount(QModelIndex const& parent) const
{
    // Rows of a list have no children; counting under them would make every row a tree of itself.
    if (parent.isValid())
        return 0;
    return static_cast<int>(_ids.size());
}

int QtListModel::_CollectionRow(int row) const
{
    if (_adapter == nullptr || row < 0 || static_cast<std::size_t>(row) >= _ids.size())
        throw std::out_of_range("no such row");
    std::uint64_t const id = _ids[static_cast<std::size_t>(row)];
    // Outside an announcement the collection holds the item at the same index.
    if (row < _adapter->GetCount() && _adapter->GetIdOfItemAt(row) == id)
        return row;
    return _adapter->GetIndexOfItemWithId(id);
}

QVariant QtListModel::data(QModelIndex const& index, int role) const
{
    try
    {
        int const row = _CollectionRow(index.row());
        return ToQVariant<RoleValue>::Convert(_adapter->GetData(role, row));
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
        int const row = _CollectionRow(index.row());
        accepted = _adapter->SetData(role, row, FromQVariant<RoleValue>::Convert(value));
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
    if (_adapter == nullptr)
        return;
    std::uint64_t const id = _adapter->GetIdOfItemAt(row);
    int const at = std::clamp(row, 0, static_cast<int>(_ids.size()));
    beginInsertRows(QModelIndex(), at, at);
    _ids.insert(_ids.begin() + at, id);
    endInsertRows();
}

void QtListModel::RemoveItem(int row)
{
    // The item is still at `row` of the collection: the row that shows it goes.
    if (_adapter == nullptr || row < 0 || row >= _adapter->GetCount())
        return;
    auto const found = std::find(_ids.begin(), _ids.end(), _adapter->GetIdOfItemAt(row));
    if (found == _ids.end())
        return;
    int const at = static_cast<int>(found - _ids.begin());
    beginRemoveRows(QModelIndex(), at, at);
    _ids.erase(_ids.begin() + at);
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
    // The row announced for the item: one that is in the collection before or after its announcement
    // has none, and the views take a change of no index for a change of row -1.
    auto const found = std::find(_ids.begin(), _ids.end(), id);
    if (found == _ids.end())
        return;
    QModelIndex const changed = index(static_cast<int>(found - _ids.begin()), 0);
    emit dataChanged(changed, changed, {});
}

void QtListModel::SetVMAdapter(IVMAdapter* adapter)
{
    beginResetModel();
    _adapter = adapter;
    _ids.clear();
    int const count = adapter == nullptr ? 0 : adapter->GetCount();
    for (int row = 0; row < count; ++row)
        _ids.push_back(adapter->GetIdOfItemAt(row));
    endResetModel();
}
