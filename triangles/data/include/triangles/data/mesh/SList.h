#pragma once

#include <algorithm>
#include <cstddef>
#include <new>
#include <vector>

// A node of a singly linked list: next node (null at the tail), then the payload.
template <class T> struct SLIST_ELEMENT
{
    SLIST_ELEMENT* next = nullptr;
    T element{};
};

// The payload's node: the payload is the last member, after the link.
template <class T> SLIST_ELEMENT<T>* SListNodeOf(T* payload)
{
    return reinterpret_cast<SLIST_ELEMENT<T>*>(reinterpret_cast<char*>(payload) -
                                               offsetof(SLIST_ELEMENT<T>, element));
}

// The shadow index of a sorted list: the first node of every run of about twenty nodes and the number of
// nodes counted in the run; the last entry holds the tail with count 1. The entries are kept in blocks of
// at most 2 x BlockSize, so that inserting or removing an entry moves the entries of one block only (and
// shifts the start index of the blocks after it) instead of the whole index: the upkeep of a run split
// stays the same however long the list grows.
template <class T> class H_LSHADOW_LIST
{
public:
    struct Entry
    {
        SLIST_ELEMENT<T>* node;
        unsigned long count;
    };
    // Entries per block after a block split; a block splits when it reaches twice as many.
    static constexpr std::size_t BlockSize = 512;

    // Two zeroed entries (last index 1), step 20; room is prepared for `capacity` entries.
    explicit H_LSHADOW_LIST(unsigned long capacity = 200) { _Reset(capacity); }
    H_LSHADOW_LIST(H_LSHADOW_LIST const&) = delete;
    H_LSHADOW_LIST& operator=(H_LSHADOW_LIST const&) = delete;

    // Entry i, 0 <= i <= GetLast().
    Entry& At(long i)
    {
        std::size_t const b = _BlockOf(i);
        return m_blocks[b][static_cast<std::size_t>(i - m_starts[b])];
    }
    Entry const& At(long i) const { return const_cast<H_LSHADOW_LIST*>(this)->At(i); }
    // Index of the tail entry; the runs are the entries 0 to GetLast() - 1.
    long GetLast() const { return m_last; }
    // Target run length.
    unsigned long GetStep() const { return m_step; }

    // The largest index in [0, GetLast()) whose run starts before *p (compare(p, start) > 0). The caller
    // has checked that the list holds at least two nodes and that *p lies after the head and before the
    // tail. Runs over the blocks first, then inside one block.
    template <class Compare> long _RunBefore(T const* p, Compare compare) const
    {
        std::size_t lo = 0, hi = m_blocks.size();
        while (hi - lo >= 2)
        {
            std::size_t const mid = lo + (hi - lo) / 2;
            if (compare(p, &m_blocks[mid].front().node->element) > 0)
                lo = mid;
            else
                hi = mid;
        }
        std::vector<Entry> const& block = m_blocks[lo];
        std::size_t first = 0, end = block.size();
        while (end - first >= 2)
        {
            std::size_t const mid = first + (end - first) / 2;
            if (compare(p, &block[mid].node->element) > 0)
                first = mid;
            else
                end = mid;
        }
        return m_starts[lo] + static_cast<long>(first);
    }

    // Rebalances entry i after its count changed: a run above the step splits into runs of half the step
    // and the rest; an emptied run is removed.
    void CONTROLE(long i)
    {
        Entry& e = At(i);
        if (e.count > m_step)
        {
            unsigned long const keep = m_step / 2;
            SLIST_ELEMENT<T>* node = e.node;
            for (unsigned long k = 0; k < keep; ++k)
                node = node->next;
            unsigned long const rest = e.count - keep;
            e.count = keep;
            _Insert(i + 1, Entry{node, rest});
            ++m_last;
        }
        else if (e.count == 0)
        {
            if (m_last == 1 && i == 0)
                return;
            if (m_last >= 2)
            {
                _Erase(i);
                --m_last;
            }
            else if (At(0).count != 0)
            {
                // The tail entry of a two-entry index emptied: the first run becomes the tail entry.
                At(1) = At(0);
                At(0).count = 0;
            }
        }
    }

    // Replaces the entries by two zeroed ones (last index 1), with room prepared for `capacity` entries.
    void _Reset(unsigned long capacity)
    {
        m_blocks.clear();
        m_starts.clear();
        std::size_t const blocks = capacity / BlockSize + 1;
        m_blocks.reserve(blocks);
        m_starts.reserve(blocks);
        m_blocks.emplace_back(2, Entry{nullptr, 0});
        m_blocks.back().reserve(std::min<std::size_t>(std::max<std::size_t>(capacity, 2), 2 * BlockSize));
        m_starts.push_back(0);
        m_last = 1;
    }

    // Bulk building: _BeginBuild empties the index (room for `entries`), _PushBack appends entries in
    // order; the last one pushed is the tail entry (at least two must be pushed before any other use).
    void _BeginBuild(unsigned long entries)
    {
        m_blocks.clear();
        m_starts.clear();
        m_blocks.reserve(entries / BlockSize + 1);
        m_starts.reserve(entries / BlockSize + 1);
        m_last = -1;
    }
    void _PushBack(Entry entry)
    {
        if (m_blocks.empty() || m_blocks.back().size() >= BlockSize)
        {
            m_starts.push_back(m_last + 1);
            m_blocks.emplace_back();
            m_blocks.back().reserve(2 * BlockSize);
        }
        m_blocks.back().push_back(entry);
        ++m_last;
    }

private:
    // The block holding entry i (i may be GetLast() + 1: the end of the last block).
    std::size_t _BlockOf(long i) const
    {
        auto const it = std::upper_bound(m_starts.begin(), m_starts.end(), i);
        return static_cast<std::size_t>(it - m_starts.begin()) - 1;
    }
    // Inserts an entry at index i (1 <= i <= GetLast() + 1); the caller adjusts m_last.
    void _Insert(long i, Entry entry)
    {
        std::size_t b = _BlockOf(i);
        // An index at the start of a block goes to the end of the block before it: appends stay in one block.
        if (b > 0 && m_starts[b] == i)
            --b;
        std::vector<Entry>& block = m_blocks[b];
        block.insert(block.begin() + (i - m_starts[b]), entry);
        for (std::size_t k = b + 1; k < m_starts.size(); ++k)
            ++m_starts[k];
        if (block.size() >= 2 * BlockSize)
        {
            std::vector<Entry> upper;
            upper.reserve(2 * BlockSize);
            upper.assign(block.begin() + BlockSize, block.end());
            block.resize(BlockSize);
            m_blocks.insert(m_blocks.begin() + static_cast<long>(b) + 1, std::move(upper));
            m_starts.insert(m_starts.begin() + static_cast<long>(b) + 1, m_starts[b] + static_cast<long>(BlockSize));
        }
    }
    // Removes entry i; the caller adjusts m_last. An emptied block goes (one always stays).
    void _Erase(long i)
    {
        std::size_t const b = _BlockOf(i);
        std::vector<Entry>& block = m_blocks[b];
        block.erase(block.begin() + (i - m_starts[b]));
        for (std::size_t k = b + 1; k < m_starts.size(); ++k)
            --m_starts[k];
        if (block.empty() && m_blocks.size() > 1)
        {
            m_blocks.erase(m_blocks.begin() + static_cast<long>(b));
            m_starts.erase(m_starts.begin() + static_cast<long>(b));
        }
    }

    std::vector<std::vector<Entry>> m_blocks;
    std::vector<long> m_starts; // index of the first entry of each block
    long m_last = 1;
    unsigned long m_step = 20;
};

// A singly linked intrusive list; nodes come from two virtual hooks so that derived lists can pool them.
// Sorted by a three-way comparator when one is set, with a shadow index for fast lookups.
template <class T> class S_LIST
{
public:
    using Node = SLIST_ELEMENT<T>;
    using Comparator = int (*)(T const*, T const*);
    using Entry = typename H_LSHADOW_LIST<T>::Entry;

    S_LIST() = default;
    S_LIST(S_LIST const&) = delete;
    S_LIST& operator=(S_LIST const&) = delete;
    // Unlinks every node and frees it with the base _DeleteElement (a pooled owner empties the list
    // itself first); frees the shadow index.
    virtual ~S_LIST()
    {
        Node* node = m_head;
        while (node != nullptr)
        {
            Node* next = node->next;
            node->next = nullptr;
            delete node;
            node = next;
        }
        m_head = m_tail = nullptr;
        m_count = 0;
        delete m_shadow;
    }

    // A new node with a default payload and null next (heap); throws std::bad_alloc.
    virtual Node* _NewElement() { return new Node(); }
    // Frees a node from _NewElement; null is ignored.
    virtual void _DeleteElement(Node* node) { delete node; }

    // Find or insert: the node equal to *p, else a new node (payload copy-assigned from *p) linked at its
    // sorted place. Needs a comparator and a shadow index.
    Node* GESORTEERD_ELEMENT(T const* p) { return _Sorted(p, 1, nullptr); }
    // Find only: the equal node or null.
    Node* GESORTEERD_ELEMENT_ZOEKEN(T const* p) { return m_count == 0 ? nullptr : _Sorted(p, 0, nullptr); }
    // Links a detached node at its sorted place; nothing when an equal node exists.
    void LIJST_ELEMENT_GESORTEERD_INVOEGEN(Node* node) { _Sorted(&node->element, 2, node); }

    // Unlinks and returns the node after `before`; null for an empty list or when before is the tail.
    Node* LIJST_ELEMENT_VERWIJDEREN_ACHTER(Node* before)
    {
        if (m_count == 0 || before == nullptr || before->next == nullptr)
            return nullptr;
        Node* r = before->next;
        if (m_comparator != nullptr && m_shadow != nullptr)
        {
            auto* sh = m_shadow;
            long const l = sh->GetLast();
            if (r == m_tail)
            {
                sh->At(l).node = before;
                --sh->At(l - 1).count;
                sh->CONTROLE(l - 1);
            }
            else
            {
                long j = m_hint - 1;
                // Without a usable hint the scan starts at the run before r, found by binary search (r
                // lies after the head and before the tail here).
                if (m_hint < 0 || m_hint > l || j < 0 || m_comparator(&r->element, &sh->At(j).node->element) < 0)
                    j = sh->_RunBefore(&r->element, m_comparator);
                int c = m_comparator(&r->element, &sh->At(j).node->element);
                while (c > 0 && j < l)
                {
                    ++j;
                    m_hint = j;
                    c = m_comparator(&r->element, &sh->At(j).node->element);
                }
                if (c < 0)
                {
                    --j;
                    m_hint = j;
                }
                long const run = j;
                Entry& e = sh->At(run);
                --e.count;
                if (e.node == r)
                    e.node = r->next;
                sh->CONTROLE(run);
            }
        }
        before->next = r->next;
        r->next = nullptr;
        if (m_tail == r)
            m_tail = before;
        --m_count;
        return r;
    }

    // Sets head, tail and count after an owner relinked the nodes itself (pool compaction, clearing).
    void _SetLinks(Node* head, Node* tail, unsigned long count)
    {
        m_head = head;
        m_tail = tail;
        m_count = count;
    }

    unsigned long GetCount() const { return m_count; }
    Node* GetHead() const { return m_head; }
    Node* GetTail() const { return m_tail; }
    Comparator GetComparator() const { return m_comparator; }
    H_LSHADOW_LIST<T>* GetShadow() const { return m_shadow; }

protected:
    // Shared sorted lookup; mode 0 find only, 1 find or insert a new node, 2 insert the given node.
    Node* _Sorted(T const* p, int mode, Node* given)
    {
        auto* sh = m_shadow;
        long const f = 0;
        long const l = sh->GetLast();
        auto make = [&]() -> Node* {
            if (mode == 2)
                return given;
            Node* node = _NewElement();
            node->element = *p;
            node->next = nullptr;
            return node;
        };
        if (m_count == 0)
        {
            if (mode == 0)
                return nullptr;
            Node* node = make();
            m_head = m_tail = node;
            sh->At(f).node = node;
            sh->At(l).node = node;
            ++sh->At(l).count;
            ++m_count;
            return node;
        }
        int c = m_comparator(p, &m_head->element);
        if (c == 0)
            return m_head;
        if (c < 0)
        {
            if (mode == 0)
                return nullptr;
            Node* node = make();
            node->next = m_head;
            m_head = node;
            Entry& first = sh->At(f);
            first.node = node;
            ++first.count;
            ++m_count;
            sh->CONTROLE(f);
            return node;
        }
        c = m_comparator(p, &m_tail->element);
        if (c == 0)
            return m_tail;
        if (c > 0)
        {
            if (mode == 0)
                return nullptr;
            Node* node = make();
            m_tail->next = node;
            m_tail = node;
            sh->At(l).node = node;
            ++sh->At(l - 1).count;
            ++m_count;
            sh->CONTROLE(l - 1);
            return node;
        }
        // p lies strictly between the head and the tail: walk the run that starts last before it.
        long const hi = sh->_RunBefore(p, m_comparator);
        Node* prev = nullptr;
        Node* node = sh->At(hi).node;
        while (node != nullptr && (c = m_comparator(p, &node->element)) > 0)
        {
            prev = node;
            node = node->next;
        }
        if (node != nullptr && c == 0)
            return node;
        if (mode == 0)
            return nullptr;
        Node* fresh = make();
        fresh->next = prev->next;
        prev->next = fresh;
        ++m_count;
        ++sh->At(hi).count;
        sh->CONTROLE(hi);
        return fresh;
    }

    unsigned long m_count = 0;
    Node* m_head = nullptr;
    Node* m_tail = nullptr;
    Comparator m_comparator = nullptr;
    H_LSHADOW_LIST<T>* m_shadow = nullptr;
    long m_hint = 0;
};

// A node of a doubly linked list: next, previous, then the payload.
template <class T> struct DLIST_ELEMENT
{
    DLIST_ELEMENT* next = nullptr;
    DLIST_ELEMENT* previous = nullptr;
    T element{};
};

// The payload's node.
template <class T> DLIST_ELEMENT<T>* DListNodeOf(T* payload)
{
    return reinterpret_cast<DLIST_ELEMENT<T>*>(reinterpret_cast<char*>(payload) -
                                               offsetof(DLIST_ELEMENT<T>, element));
}

// A doubly linked intrusive list; it owns the node memory, its owners link and unlink nodes with the
// helpers below.
template <class T> class D_LIST
{
public:
    using Node = DLIST_ELEMENT<T>;

    D_LIST() = default;
    D_LIST(D_LIST const&) = delete;
    D_LIST& operator=(D_LIST const&) = delete;
    virtual ~D_LIST() = default;

    // A heap node with a default payload and null links.
    virtual Node* _NewElement() { return new Node(); }
    // Frees the node; null is ignored.
    virtual void _DeleteElement(Node* node) { delete node; }

    // Appends a detached node.
    void _Append(Node* node)
    {
        node->next = nullptr;
        node->previous = m_tail;
        if (m_tail != nullptr)
            m_tail->next = node;
        else
            m_head = node;
        m_tail = node;
        ++m_count;
    }
    // Links a detached node in front of `before` (appends when before is null).
    void _InsertBefore(Node* node, Node* before)
    {
        if (before == nullptr)
        {
            _Append(node);
            return;
        }
        node->next = before;
        node->previous = before->previous;
        if (before->previous != nullptr)
            before->previous->next = node;
        else
            m_head = node;
        before->previous = node;
        ++m_count;
    }
    // Unlinks a node of this list and clears its links.
    void _Unlink(Node* node)
    {
        if (node->previous != nullptr)
            node->previous->next = node->next;
        else
            m_head = node->next;
        if (node->next != nullptr)
            node->next->previous = node->previous;
        else
            m_tail = node->previous;
        node->next = node->previous = nullptr;
        --m_count;
    }

    // Sets head, tail and count after an owner relinked the nodes itself (pool compaction, clearing).
    void _SetLinks(Node* head, Node* tail, unsigned long count)
    {
        m_head = head;
        m_tail = tail;
        m_count = count;
    }

    unsigned long GetCount() const { return m_count; }
    Node* GetHead() const { return m_head; }
    Node* GetTail() const { return m_tail; }

protected:
    unsigned long m_count = 0;
    Node* m_head = nullptr;
    Node* m_tail = nullptr;
};
