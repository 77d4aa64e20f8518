/*
 * Groups a layer's hatch vectors into connected islands and relinks the layer's list so that the
 * vectors of an island stand together. The list is copied into an array of element pointers, a
 * breadth-first search numbers the islands, and the list is rearranged by those numbers. The
 * search relies on vectors standing in ascending u, with those of one line side by side; the
 * relinking relies on array index and original list position agreeing.
 */
#include "slices/processing/OperatorHatchingIslandSplit.h"

#include <deque>

bool OperatorHatchingIslandSplit::Operate()
{
    m_vectors.clear();
    m_numIslands = 0;
    if (layer == nullptr)
        return true;
    _CreateVector();
    _FindConnectedIslands();
    _RearrangeVectors();
    return true;
}

void OperatorHatchingIslandSplit::_CreateVector()
{
    for (MHatchLayer::Element* e = layer->GetFirst(); e != nullptr; e = e->next)
        m_vectors.push_back({e, -1});
}

void OperatorHatchingIslandSplit::_FindConnectedIslands()
{
    std::int64_t const s = layer->spacing;
    std::size_t const n = m_vectors.size();
    std::deque<std::size_t> queue;
    for (std::size_t i = 0; i < n; ++i)
    {
        if (m_vectors[i].island != -1)
            continue;
        int const island = m_numIslands++;
        // Numbered when queued, not when taken out, so no vector enters the queue twice.
        m_vectors[i].island = island;
        queue.push_back(i);
        while (!queue.empty())
        {
            std::size_t const a = queue.front();
            queue.pop_front();
            MHatchVector const& va = m_vectors[a].element->value;
            auto visit = [&](std::size_t k) {
                MHatchVector const& vk = m_vectors[k].element->value;
                if (m_vectors[k].island == -1 && va.OverlapsWith(vk))
                {
                    m_vectors[k].island = island;
                    queue.push_back(k);
                }
            };
            // Forward past A's line over the line one spacing above.
            std::size_t k = a + 1;
            while (k < n && m_vectors[k].element->value.u == va.u)
                ++k;
            for (; k < n && m_vectors[k].element->value.u == va.u + s; ++k)
                visit(k);
            // Backward past A's line over the line one spacing below.
            std::size_t j = a;
            while (j > 0 && m_vectors[j - 1].element->value.u == va.u)
                --j;
            for (; j > 0 && m_vectors[j - 1].element->value.u == va.u - s; --j)
                visit(j - 1);
        }
    }
}

void OperatorHatchingIslandSplit::_RearrangeVectors()
{
    if (m_numIslands <= 1)
        return;
    // Unlink the vectors of islands 1, 2, ... (in order) into one chain per island and append the chains.
    struct Chain
    {
        MHatchLayer::Element* first = nullptr;
        MHatchLayer::Element* last = nullptr;
        std::size_t count = 0;
    };
    // Entry 0 stays empty, because the vectors of island 0 are never unlinked.
    std::vector<Chain> chains(static_cast<std::size_t>(m_numIslands));
    MHatchLayer::List& list = layer->GetList();
    MHatchLayer::Element* before = nullptr;
    std::size_t index = 0;
    for (MHatchLayer::Element* e = list.GetHead(); e != nullptr; ++index)
    {
        int const island = m_vectors[index].island;
        if (island == 0)
        {
            before = e;
            e = e->next;
            continue;
        }
        MHatchLayer::Element* taken = list._UnlinkAfter(before);
        e = before == nullptr ? list.GetHead() : before->next;
        Chain& c = chains[static_cast<std::size_t>(island)];
        if (c.last == nullptr)
            c.first = taken;
        else
            c.last->next = taken;
        c.last = taken;
        ++c.count;
    }
    // Islands numbered 0, 1, 0, 2, 1 along the list end up as 0, 0, 1, 1, 2. No chain used here is
    // empty, as each number was given to at least one vector.
    for (std::size_t i = 1; i < chains.size(); ++i)
        list._AppendChain(chains[i].first, chains[i].last, chains[i].count);
}
