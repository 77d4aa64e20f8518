#pragma once

#include "app/framework/IGenericListModel.h"
#include "app/frameworkqt/RoleValueConversion.h"

#include <QAbstractListModel>

#include <cstdint>
#include <vector>

/// The list model QML shows every adapted collection through. It holds no
/// data: rows, roles, values and edits come from the adapter it is given.
/// It keeps the ids of the rows it has announced, in row order, and reads each
/// row through its item's id: while an addition or a removal is announced the
/// collection is a step ahead of the rows Qt knows, and a view that asks then
/// still gets the item it was told of at that row.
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
    /// The adapter's value in its Qt form; a role the adapter does not know, a row not announced or an
    /// item no longer in the collection gives an invalid QVariant.
    QVariant data(QModelIndex const& index, int role) const override;
    /// Hands the converted value to the adapter. A value of a type no role
    /// holds, a row whose item is gone, or an adapter that throws, answers false and changes nothing.
    bool setData(QModelIndex const& index, QVariant const& value, int role) override;

    /// Announces the item at `row` of the collection as the row `row`.
    void AddItem(int row) override;
    /// Announces that the row showing the item at `row` of the collection goes; an item never announced
    /// is ignored.
    void RemoveItem(int row) override;
    /// Signals the change of the item's row on the model's thread: at once when called there, else once
    /// that thread's event loop runs, for the row the item has then; an item without an announced row
    /// signals nothing.
    void EmitDataChanged(std::uint64_t id) override;
    /// Resets the model to the adapter's rows; null leaves it without rows.
    void SetVMAdapter(IVMAdapter* adapter) override;

private:
    /// The collection's index of the item shown at `row`; throws when it is gone.
    int _CollectionRow(int row) const;

    IVMAdapter* _adapter = nullptr;
    std::vector<std::uint64_t> _ids; ///< the items of the rows announced so far, in row order
};
