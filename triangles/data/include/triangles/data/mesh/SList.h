#pragma once

#include <cstddef>
#include <cstring>
#include <new>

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
// nodes counted in the run; the last entry holds the tail with count 1.
template <class T> class H_LSHADOW_LIST
{
public:
    struct Entry
    {
        SLIST_ELEMENT<T>* node;
        unsigned long count;
    };

    // `capacity` zeroed entries (200 by default), step 20, last index 1.
    explicit H_LSHADOW_LIST(unsigned long capacity = 200) { _Allocate(capacity); }
    ~H_LSHADOW_LIST() { delete[] m_entries; }
    H_LSHADOW_LIST(H_LSHADOW_LIST const&) = delete;
    H_LSHADOW_LIST& operator=(H_LSHADOW_LIST const&) = delete;

    // Rebalances entry i after its count changed: a run above the step splits into runs of half the step
    // and the rest; an emptied run is removed. Grows the entry array when full.
    void CONTROLE(long i)
    {
        Entry* e = m_entries;
        if (e[i].count > m_step)
        {
            if (m_capacity == static_cast<unsigned long>(m_last) + 1)
                _Grow(m_capacity < 1000 ? m_capacity * 2 : m_capacity + 1000);
            e = m_entries;
            std::memmove(&e[i + 2], &e[i + 1], sizeof(Entry) * static_cast<std::size_t>(m_last - i));
            unsigned long const keep = m_step / 2;
            SLIST_ELEMENT<T>* node = e[i].node;
            for (unsigned long k = 0; k < keep; ++k)
                node = node->next;
            e[i + 1].node = node;
            e[i + 1].count = e[i].count - keep;
            e[i].count = keep;
            ++m_last;
        }
        else if (e[i].count == 0)
        {
            if (m_last == 1 && i == 0)
                return;
            long const oldLast = m_last;
            if (i < m_last)
                std::memmove(&e[i], &e[i + 1], sizeof(Entry) * static_cast<std::size_t>(m_last - i));
            if (oldLast >= 2)
            {
                e[oldLast] = Entry{nullptr, 0};
                --m_last;
            }
            else if (e[0].count != 0)
            {
                e[1] = e[0];
                e[0].count = 0;
            }
        }
    }

    // Replaces the entries by `capacity` zeroed ones (last index 1).
    void _Reset(unsigned long capacity)
    {
        delete[] m_entries;
        m_entries = nullptr;
        _Allocate(capacity);
    }

    Entry* m_entries = nullptr;
    unsigned long m_first = 0;
    long m_last = 1;
    unsigned long m_capacity = 0;
    unsigned long m_step = 20;

private:
    void _Allocate(unsigned long capacity)
    {
        if (capacity < 2)
            capacity = 2;
        m_entries = new Entry[capacity]();
        m_capacity = capacity;
        m_last = 1;
        m_first = 0;
    }
    void _Grow(unsigned long capacity)
    {
        auto* entries = new Entry[capacity]();
        std::memcpy(entries, m_entries, sizeof(Entry) * m_capacity);
        delete[] m_entries;
        m_entries = entries;
        m_capacity = capacity;
    }
};

// A singly linked intrusive list; nodes come from two virtual hooks so that derived lists can pool them.
// Sorted by a three-way comparator when one is set, with a shadow index for fast lookups.
template <class T> class S_LIST
{
public:
    using Node = SLIST_ELEMENT<T>;
    using Comparator = int (*)(T const*, T const*);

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
            auto* e = m_shadow->m_entries;
            long const l = m_shadow->m_last;
            if (r == m_tail)
            {
                e[l].node = before;
                --e[l - 1].count;
                m_shadow->CONTROLE(l - 1);
            }
            else
            {
                long j = m_hint - 1;
                if (m_hint < 0 || m_hint > l || j < 0 || m_comparator(&r->element, &e[j].node->element) < 0)
                    j = 0;
                long run = j;
                int c = m_comparator(&r->element, &e[j].node->element);
                while (c > 0 && j < l)
                {
                    ++j;
                    m_hint = j;
                    c = m_comparator(&r->element, &e[j].node->element);
                }
                if (c < 0)
                {
                    --j;
                    m_hint = j;
                }
                run = j;
                --e[run].count;
                if (e[run].node == r)
                    e[run].node = r->next;
                m_shadow->CONTROLE(run);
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
        auto* e = sh->m_entries;
        long const f = static_cast<long>(sh->m_first);
        long const l = sh->m_last;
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
            e[f].node = node;
            e[l].node = node;
            ++e[l].count;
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
            e[f].node = node;
            ++e[f].count;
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
            e[l].node = node;
            ++e[l - 1].count;
            ++m_count;
            sh->CONTROLE(l - 1);
            return node;
        }
        long hi = f, lo = l;
        while (lo - hi >= 2)
        {
            long const mid = hi + (lo - hi) / 2;
            c = m_comparator(p, &e[mid].node->element);
            if (c < 0)
                lo = mid;
            else if (c == 0)
                return e[mid].node;
            else
                hi = mid;
        }
        Node* prev = nullptr;
        Node* node = e[hi].node;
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
        ++e[hi].count;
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
