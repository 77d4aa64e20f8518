#pragma once

#include "app/framework/IGenericListModel.h"
#include "app/frameworkqt/RoleValueConversion.h"

#include <QAbstractListModel>

/// The list model QML shows every adapted collection through. It holds no
/// data: rows, roles, values and edits come from the adapter it is given.
/// UI thread only, except EmitDataChanged, which any thread may call.
class QtListModel : public QAbstractListModel, public IGenericListModel
{
    Q_OBJECT
public:
    explicit QtListModel(QObject* parent = nullptr);

    QHash<int, QByteArray> roleNames() const override;
    /// The rows announced so far (the adapter's rows when it was set, plus
    /// added, minus removed); 0 under a valid parent, as list rows have no children.
    int rowCount(QModelIndex const& parent = QModelIndex()) const override;
    /// The adapter's value in its Qt form; a role the adapter does not know gives an invalid QVariant.
    QVariant data(QModelIndex const& index, int role) const override;
    /// Hands the converted value to the adapter. A value of a type no role
    /// holds, or an adapter that throws, answers false and changes nothing.
    bool setData(QModelIndex const& index, QVariant const& value, int role) override;

    void AddItem(int row) override;
    void RemoveItem(int row) override;
    /// Signals the change of the item's row on the model's thread: at once when called there, else once
    /// that thread's event loop runs, for the row the item has then; an item without an announced row
    /// signals nothing.
    void EmitDataChanged(std::uint64_t id) override;
    void SetVMAdapter(IVMAdapter* adapter) override;

private:
    IVMAdapter* _adapter = nullptr;
    // The rows announced so far. The adapter announces an added row after the
    // item is in its collection and a removed row before it leaves, so the
    // collection's own count is one step ahead of what Qt may see between the
    // begin and end of each announcement.
    int _rows = 0;
};
