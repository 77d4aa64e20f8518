#pragma once

#include <compare>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

/// The identity of one registration on an Event. Ids count up from 1 within
/// one event and are never reused; InvalidEventId (0) is never given out.
class EventHandlerId
{
public:
    constexpr EventHandlerId() = default;
    constexpr explicit EventHandlerId(std::uint64_t value) : _value(value) {}

    constexpr std::uint64_t GetValue() const { return _value; }
    constexpr auto operator<=>(EventHandlerId const&) const = default;

private:
    std::uint64_t _value = 0;
};

inline constexpr EventHandlerId InvalidEventId{};

/// The argument-independent side of every Event.
class IEvent
{
public:
    virtual ~IEvent() = default;
    /// Withdraws a registration; unknown, invalid and already withdrawn ids
    /// are ignored.
    virtual void RemoveHandler(EventHandlerId id) = 0;
};

/// One registration held by its subscriber (in a std::unique_ptr): destroying
/// it withdraws the registration, unless the event went first and detached it.
class Listener
{
public:
    Listener(IEvent* event, EventHandlerId id) : _event(event), _id(id) {}
    ~Listener()
    {
        if (_event != nullptr)
            _event->RemoveHandler(_id);
    }
    Listener(Listener const&) = delete;
    Listener& operator=(Listener const&) = delete;

    /// The event this registration belongs to; null once detached.
    IEvent* GetEvent() const { return _event; }
    EventHandlerId GetId() const { return _id; }
    /// Forgets the event, so that destroying the listener touches nothing.
    void Detach()
    {
        _event = nullptr;
        _id = InvalidEventId;
    }

private:
    IEvent* _event;
    EventHandlerId _id;
};

/// A multicast notification: handlers run in the order in which they were
/// added, each time NotifyChanged is called.
///
/// A handler may add or remove handlers, itself included, while it runs: a
/// removed handler is only marked and is not called again, also later in the
/// same notification; its entry (and the function) is erased once the
/// outermost running notification has ended. A handler added during a
/// notification is called at the end of that same notification.
///
/// No lock: adding, removing and notifying happen on one thread at a time.
/// An exception from a handler leaves NotifyChanged at once.
template <class... Args> class Event : public IEvent
{
public:
    using Handler = std::function<void(Args...)>;

    Event() = default;
    Event(Event const&) = delete;
    Event& operator=(Event const&) = delete;

    /// Detaches the managed listeners still registered; calls no handler.
    ~Event() override
    {
        for (auto& [id, entry] : _handlers)
            if (entry.listener != nullptr)
                entry.listener->Detach();
    }

    /// Registers `handler` and returns its id (1 for the first handler).
    EventHandlerId AddHandler(Handler handler)
    {
        EventHandlerId const id(++_counter);
        _handlers.emplace(id, ListenerInternal{std::move(handler), nullptr, false});
        return id;
    }

    void RemoveHandler(EventHandlerId id) override
    {
        auto const found = _handlers.find(id);
        if (found == _handlers.end())
            return;
        ListenerInternal& entry = found->second;
        if (entry.listener != nullptr)
        {
            entry.listener->Detach();
            entry.listener = nullptr;
        }
        entry.removed = true;
    }

    /// Registers `handler` and puts a Listener for it into `slot`; a listener
    /// the slot held before is withdrawn and destroyed first.
    void AddManagedHandler(std::unique_ptr<Listener>& slot, Handler handler)
    {
        EventHandlerId const id = AddHandler(std::move(handler));
        auto listener = std::make_unique<Listener>(this, id);
        Listener* const attached = listener.get();
        std::unique_ptr<Listener> previous = std::move(slot);
        slot = std::move(listener);
        previous.reset();
        auto const found = _handlers.find(id);
        if (found != _handlers.end() && !found->second.removed)
            found->second.listener = attached;
    }

    /// Calls every handler that is registered and not withdrawn with `args`.
    /// An empty handler throws std::bad_function_call when it is reached.
    void NotifyChanged(Args... args) const
    {
        // Only the outermost notification erases entries, so that the walks of
        // notifications running further out stay valid.
        bool const outermost = _depth == 0;
        if (outermost)
            _RemoveListeners();
        DepthGuard const guard(_depth);
        for (auto it = _handlers.begin(); it != _handlers.end(); ++it)
            if (!it->second.removed)
                it->second.handler(args...);
        if (outermost)
            _RemoveListeners();
    }

    /// The number of registrations that are not withdrawn.
    std::size_t GetHandlerCount() const
    {
        std::size_t count = 0;
        for (auto const& [id, entry] : _handlers)
            count += entry.removed ? 0 : 1;
        return count;
    }

private:
    struct ListenerInternal
    {
        Handler handler;             ///< the function called by NotifyChanged
        Listener* listener;          ///< the subscriber's managing Listener, or null
        bool removed;                ///< withdrawn; erased by the next purge
    };

    struct DepthGuard
    {
        explicit DepthGuard(int& depth) : _depth(depth) { ++_depth; }
        ~DepthGuard() { --_depth; }
        DepthGuard(DepthGuard const&) = delete;
        DepthGuard& operator=(DepthGuard const&) = delete;
        int& _depth;
    };

    /// Erases the entries marked removed.
    void _RemoveListeners() const
    {
        std::erase_if(_handlers, [](auto const& item) { return item.second.removed; });
    }

    mutable std::map<EventHandlerId, ListenerInternal> _handlers;
    std::uint64_t _counter = 0;
    mutable int _depth = 0;
};
