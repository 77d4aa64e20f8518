/*
 * Push writes at the tail and Pop reads at the head, each with its own index into its block. _head
 * and _tail are either both null or both set. The queue owns its blocks but not the objects
 * pointed to.
 */
#pragma once

#include <cstddef>

// A FIFO of pointers in chained blocks of 1023 entries, so flood fills need no recursion; each block is
// freed once fully read.
template <class T> class BlockQueue
{
public:
    BlockQueue() = default;
    BlockQueue(BlockQueue const&) = delete;
    BlockQueue& operator=(BlockQueue const&) = delete;
    ~BlockQueue()
    {
        while (_head != nullptr)
        {
            Block* next = _head->next;
            delete _head;
            _head = next;
        }
    }

    void Push(T* value)
    {
        if (_tail == nullptr || _tailFill == Block::Size)
        {
            auto* block = new Block;
            if (_tail != nullptr)
                _tail->next = block;
            else
                _head = block;
            _tail = block;
            _tailFill = 0;
        }
        _tail->entries[_tailFill++] = value;
    }
    // With more than one block the head still has unread entries, so the indices are compared only
    // when head and tail are the same block.
    bool Empty() const { return _head == nullptr || (_head == _tail && _headRead == _tailFill); }
    // Needs a queue that is not empty, as _head may be null otherwise.
    T* Pop()
    {
        T* value = _head->entries[_headRead++];
        if (_headRead == Block::Size)
        {
            Block* next = _head->next;
            // The only block is used up, so _tail must go with it, or the next Push would touch
            // freed memory. After 1023 pushes and 1023 pops no block is left.
            if (_head == _tail)
            {
                _tail = nullptr;
                _tailFill = 0;
            }
            delete _head;
            _head = next;
            _headRead = 0;
        }
        return value;
    }

private:
    struct Block
    {
        static constexpr std::size_t Size = 1023;
        T* entries[Size];
        Block* next = nullptr;
    };
    Block* _head = nullptr;
    Block* _tail = nullptr;
    std::size_t _headRead = 0;
    std::size_t _tailFill = 0;
};
