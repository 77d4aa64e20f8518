#pragma once

#include "app/framework/GenericVMAdapter.h"
#include "app/framework/IGenericListModel.h"
#include "app/framework/ObservableCollection.h"

#include "common/logging/ILogger.h"

#include <algorithm>
#include <cstdint>
#include <vector>

/// Keeps a list model in step with an ObservableCollection<T>: one AddItem or
/// RemoveItem per item added or removed while the adapter lives, and the rows'
/// roles through a TVMAdapter (a GenericVMAdapter<T> whose constructor
/// registers the roles). T offers GetID(), unique within the collection.
/// Items already in the collection are not announced. The collection, the
/// model and the logger must outlive the adapter; everything runs on the
/// thread that changes the collection, which is the model's thread.
template <class T, class TVMAdapter> class GenericListModelAdapter
{
public:
    GenericListModelAdapter(IGenericListModel& model, ObservableCollection<T>& collection,
                            TrevSDK::Common::Logging::ILogger& logger)
        : _model(model), _vmAdapter(collection), _collection(&collection), _logger(logger)
    {
        _model.SetVMAdapter(&_vmAdapter);
        _addedId = _collection->Event_ItemsAdded().AddHandler([this](auto const& items) { _OnAdded(items); });
        _removingId =
            _collection->Event_ItemsRemoving().AddHandler([this](auto const& items) { _OnRemoving(items); });
    }

    GenericListModelAdapter(GenericListModelAdapter const&) = delete;
    GenericListModelAdapter& operator=(GenericListModelAdapter const&) = delete;

    /// Withdraws the collection handlers and takes itself from the model, which then shows no rows and
    /// reads nothing of the adapter any more.
    virtual ~GenericListModelAdapter()
    {
        _collection->Event_ItemsAdded().RemoveHandler(_addedId);
        _collection->Event_ItemsRemoving().RemoveHandler(_removingId);
        _model.SetVMAdapter(nullptr);
    }

protected:
    using ItemList = typename ObservableCollection<T>::ItemList;

    /// Called after the model was told of a new item's row.
    virtual void _ItemAdded(T& item)
    {
        (void)item;
        _logger.Trace("_ItemAdded");
    }
    /// Called for each item about to leave, while all rows still exist.
    virtual void _ItemRemoving(T& item)
    {
        (void)item;
        _logger.Trace("ItemRemoving");
    }

    void _OnAdded(ItemList const& items)
    {
        for (T& item : items)
        {
            std::uint64_t const id = item.GetID();
            _model.AddItem(_vmAdapter.GetIndexOfItemWithId(id));
            _logger.Trace(TrevSDK::Common::Logging::LogMessage("added item with id = ") << id);
            _ItemAdded(item);
        }
    }

    void _OnRemoving(ItemList const& items)
    {
        std::vector<int> rows;
        rows.reserve(items.size());
        for (T& item : items)
        {
            std::uint64_t const id = item.GetID();
            rows.push_back(_vmAdapter.GetIndexOfItemWithId(id));
            _logger.Trace(TrevSDK::Common::Logging::LogMessage("removing item with id = ") << id);
            _ItemRemoving(item);
        }
        // From the highest row down, so that every announced row is still valid when announced.
        std::sort(rows.begin(), rows.end(), std::greater<>());
        for (int const row : rows)
            _model.RemoveItem(row);
    }

    IGenericListModel& _GetModel() { return _model; }
    ObservableCollection<T>& _GetCollection() { return *_collection; }
    TrevSDK::Common::Logging::ILogger& _GetLogger() { return _logger; }

private:
    class VMAdapter final : public IGenericListModel::IVMAdapter
    {
    public:
        explicit VMAdapter(ObservableCollection<T>& collection) : _collection(&collection) {}

        RoleValue GetData(int role, int row) override
        {
            return _adapter.GetPropertyValue(role, *_collection->GetItems()[static_cast<std::size_t>(row)]);
        }
        bool SetData(int role, int row, RoleValue const& value) override
        {
            return _adapter.SetPropertyValue(role, *_collection->GetItems()[static_cast<std::size_t>(row)], value);
        }
        std::map<int, std::string> const& GetRoleNames() override { return _adapter.GetPropertyNames(); }
        int GetCount() override { return static_cast<int>(_collection->GetItems().size()); }
        int GetIndexOfItemWithId(std::uint64_t id) const override
        {
            return static_cast<int>(
                _collection->GetFirstIndexOfItem([id](T const& item) { return item.GetID() == id; }));
        }
        std::uint64_t GetIdOfItemAt(int row) const override
        {
            return _collection->GetItems().at(static_cast<std::size_t>(row))->GetID();
        }

    private:
        TVMAdapter _adapter;
        ObservableCollection<T>* _collection;
    };

    IGenericListModel& _model;
    VMAdapter _vmAdapter;
    ObservableCollection<T>* _collection;
    EventHandlerId _addedId;
    EventHandlerId _removingId;
    TrevSDK::Common::Logging::ILogger& _logger;
};
