#pragma once

#include <functional>
#include <memory>
#include <utility>

// A small observer mechanism: a signal keeps a doubly linked list of connection records, each owning one
// slot. Connections are shared objects, so a connection handle outlives its signal safely.
namespace fastsig
{

namespace detail
{
struct RecordBase;

// Shared between a record and every handle of its connection.
struct ConnectionState
{
    RecordBase* record = nullptr; // null once disconnected
    void (*unlink)(RecordBase*) = nullptr;
};

struct RecordBase
{
    RecordBase* prev = nullptr;
    RecordBase* next = nullptr;
    void* owner = nullptr;
    std::shared_ptr<ConnectionState> state;
    virtual ~RecordBase() = default;
};
} // namespace detail

// A handle of one connection; default-constructed handles are not connected.
class connection
{
public:
    connection() = default;
    explicit connection(std::shared_ptr<detail::ConnectionState> state) : _state(std::move(state)) {}
    // Unlinks and frees the record and its slot; a second call does nothing.
    void disconnect()
    {
        if (_state && _state->record != nullptr)
        {
            detail::RecordBase* record = _state->record;
            _state->record = nullptr;
            _state->unlink(record);
        }
    }
    // True while the slot is still linked into its signal.
    bool connected() const { return _state && _state->record != nullptr; }

private:
    std::shared_ptr<detail::ConnectionState> _state;
};

template <class Signature> class signal;

// Calls its slots in connection order. A slot may disconnect itself while it runs.
template <class R, class... Args> class signal<R(Args...)>
{
    struct Record : detail::RecordBase
    {
        std::function<R(Args...)> slot;
    };

public:
    signal() = default;
    signal(signal const&) = delete;
    signal& operator=(signal const&) = delete;
    // Disconnects every connection.
    ~signal()
    {
        while (_head != nullptr)
        {
            _head->state->record = nullptr;
            _Unlink(_head);
        }
    }

    // Appends a slot at the end; the returned handle shares the connection.
    connection connect(std::function<R(Args...)> slot)
    {
        auto* record = new Record;
        record->slot = std::move(slot);
        record->owner = this;
        record->state = std::make_shared<detail::ConnectionState>();
        record->state->record = record;
        record->state->unlink = &signal::_UnlinkRecord;
        record->prev = _tail;
        if (_tail != nullptr)
            _tail->next = record;
        else
            _head = record;
        _tail = record;
        return connection(record->state);
    }

    // Calls every slot in connection order.
    void operator()(Args... args) const
    {
        detail::RecordBase* record = _head;
        while (record != nullptr)
        {
            detail::RecordBase* next = record->next;
            static_cast<Record*>(record)->slot(args...);
            record = next;
        }
    }

    // Number of linked slots (linear).
    std::size_t num_slots() const
    {
        std::size_t n = 0;
        for (detail::RecordBase* r = _head; r != nullptr; r = r->next)
            ++n;
        return n;
    }

private:
    static void _UnlinkRecord(detail::RecordBase* record)
    {
        static_cast<signal*>(record->owner)->_Unlink(record);
    }
    void _Unlink(detail::RecordBase* record)
    {
        if (record->prev != nullptr)
            record->prev->next = record->next;
        else
            _head = record->next;
        if (record->next != nullptr)
            record->next->prev = record->prev;
        else
            _tail = record->prev;
        delete static_cast<Record*>(record);
    }

    detail::RecordBase* _head = nullptr;
    detail::RecordBase* _tail = nullptr;
};

} // namespace fastsig
