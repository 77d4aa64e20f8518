#pragma once

#include "common/shared/Event.h"

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

/// An ordered list of shared items that raises an event before and after every
/// addition and every removal. An item's index is its row in the lists that
/// show the collection. Items report changes of their own content through
/// events of their own. No lock: used from one thread at a time.
template <class T> class ObservableCollection
{
public:
    /// The items an event concerns, in collection order.
    using ItemList = std::vector<std::reference_wrapper<T>>;
    using CollectionEvent = Event<ItemList const&>;
    using Predicate = std::function<bool(T const&)>;

    /// Thrown by the lookups when no item matches.
    class ItemNotFoundException : public std::exception
    {
    };

    ObservableCollection() = default;
    ObservableCollection(ObservableCollection const&) = delete;
    ObservableCollection& operator=(ObservableCollection const&) = delete;
    /// Raises no event.
    virtual ~ObservableCollection() = default;

    /// Appends `item` (no duplicate check): ItemsAdding while it is not in the
    /// collection yet, ItemsAdded once it is the last item. An exception from
    /// an ItemsAdding handler leaves the item out.
    void AddItem(std::shared_ptr<T> const& item)
    {
        ItemList const list{std::ref(*item)};
        ItemsAdding.NotifyChanged(list);
        _items.push_back(item);
        ItemsAdded.NotifyChanged(list);
    }

    /// Removes every item for which `predicate` holds. ItemsRemoving (items
    /// still in place) and ItemsRemoved (items gone) are raised always, with
    /// the matches in index order, also when there are none. The removed items
    /// stay alive until both events have run.
    void RemoveItems(Predicate const& predicate)
    {
        ItemList removal;
        std::vector<std::size_t> indexes;
        for (std::size_t i = 0; i < _items.size(); ++i)
            if (predicate(*_items[i]))
            {
                removal.push_back(std::ref(*_items[i]));
                indexes.push_back(i - indexes.size());
            }
        ItemsRemoving.NotifyChanged(removal);
        std::vector<std::shared_ptr<T>> holding;
        holding.reserve(indexes.size());
        if (!indexes.empty())
        {
            // One pass keeps removal linear: the indexes are ascending positions in the shrunk list.
            std::size_t write = 0;
            std::size_t next = 0;
            for (std::size_t read = 0; read < _items.size(); ++read)
            {
                if (next < indexes.size() && read == indexes[next] + next)
                {
                    holding.push_back(std::move(_items[read]));
                    ++next;
                }
                else
                    _items[write++] = std::move(_items[read]);
            }
            _items.resize(write);
        }
        ItemsRemoved.NotifyChanged(removal);
    }

    /// The index of the first item for which `predicate` holds; throws
    /// ItemNotFoundException when none does.
    std::size_t GetFirstIndexOfItem(Predicate const& predicate) const
    {
        for (std::size_t i = 0; i < _items.size(); ++i)
            if (predicate(*_items[i]))
                return i;
        throw ItemNotFoundException();
    }

    /// The first item for which `predicate` holds; throws
    /// ItemNotFoundException when none does.
    T& GetFirstItemWhere(Predicate const& predicate)
    {
        return *_items[GetFirstIndexOfItem(predicate)];
    }

    /// The items by row.
    std::vector<std::shared_ptr<T>> const& GetItems() const { return _items; }

    /// The stored pointer that holds `item` (an item an event handed over by reference); null when the
    /// collection does not hold it.
    std::shared_ptr<T> GetShared(T const& item) const
    {
        for (auto const& held : _items)
            if (held.get() == &item)
                return held;
        return nullptr;
    }

    CollectionEvent& Event_ItemsAdding() { return ItemsAdding; }
    CollectionEvent& Event_ItemsAdded() { return ItemsAdded; }
    CollectionEvent& Event_ItemsRemoving() { return ItemsRemoving; }
    CollectionEvent& Event_ItemsRemoved() { return ItemsRemoved; }

private:
    std::vector<std::shared_ptr<T>> _items;
    CollectionEvent ItemsAdding;
    CollectionEvent ItemsAdded;
    CollectionEvent ItemsRemoving;
    CollectionEvent ItemsRemoved;
};
