#pragma once

#include "app/framework/RoleValue.h"

#include <cstdint>
#include <map>
#include <string>

/// A list model as the list-model adapters see it: told of inserted and
/// removed rows and of changed items, it reads every row from its adapter.
class IGenericListModel
{
public:
    /// What the list model asks of the collection it shows.
    class IVMAdapter
    {
    public:
        /// The value of `role` for the item at `row`.
        virtual RoleValue GetData(int role, int row) = 0;
        /// Writes `role` of the item at `row`; true when the item changed.
        virtual bool SetData(int role, int row, RoleValue const& value) = 0;
        /// Role number to role name.
        virtual std::map<int, std::string> const& GetRoleNames() = 0;
        /// The number of rows.
        virtual int GetCount() = 0;
        /// The row of the item with `id`; throws the collection's
        /// ItemNotFoundException when there is none.
        virtual int GetIndexOfItemWithId(std::uint64_t id) const = 0;
        /// The id of the item at `row` of the collection (below GetCount).
        virtual std::uint64_t GetIdOfItemAt(int row) const = 0;

    protected:
        ~IVMAdapter() = default;
    };

    /// A row was inserted at `row`; the item is already in the collection.
    virtual void AddItem(int row) = 0;
    /// The row at `row` goes away; the item is still in the collection.
    virtual void RemoveItem(int row) = 0;
    /// The item with `id` changed; any thread may say so.
    virtual void EmitDataChanged(std::uint64_t id) = 0;
    /// The adapter to read rows from (not owned); the adapter sets null as it
    /// goes, and the model then shows no rows.
    virtual void SetVMAdapter(IVMAdapter* adapter) = 0;
    virtual ~IGenericListModel() = default;
};
