/*
 * Lets tests watch the events a mesh sends and check the links of its point list. The recorder
 * logs an event and then hands control to an optional action, so a test can act while the event is
 * still being dispatched. The list check walks the nodes first and the shadow index second,
 * because the second walk is measured against the node count and tail confirmed by the first.
 */
#pragma once

#include "triangles/data/mesh/MStlBase.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace MeshTest
{
// A listener that records (event, point or triangle) and can run an action inside the dispatch.
class Recorder : public MStlCallback
{
public:
    explicit Recorder(MStlBase* mesh = nullptr) : MStlCallback(mesh) {}
    struct Entry
    {
        MStlCallBackEventID id;
        MStlCallBackEventParameters parameters;
    };
    void _OnStlBaseEvent(MStlCallBackEventID id, MStlCallBackEventParameters const& parameters) override
    {
        // Stored before the action runs, so the action already finds the current event in m_events
        // and Count includes it.
        m_events.push_back({id, parameters});
        if (m_action)
            m_action(*this, id);
    }
    int Count(MStlCallBackEventID id) const
    {
        int n = 0;
        for (auto const& e : m_events)
            n += e.id == id ? 1 : 0;
        return n;
    }
    std::vector<Entry> m_events;
    std::function<void(Recorder&, MStlCallBackEventID)> m_action;
};

// Asserts that the mesh's sorted point list is strictly ascending and its shadow index consistent.
inline ::testing::AssertionResult PointListIsSorted(MStlBase& mesh)
{
    MStlPointContainer& c = mesh.GetPointList().GetContainer();
    auto cmp = c.GetComparator();
    unsigned long n = 0;
    SLIST_ELEMENT<MStlPoint>* last = nullptr;
    for (auto* node = c.GetHead(); node != nullptr; node = node->next)
    {
        // Zero fails as well, so two equal points in a row are an error. Without a comparator only
        // the count, the tail and the shadow are checked.
        if (last != nullptr && cmp != nullptr && cmp(&last->element, &node->element) >= 0)
            return ::testing::AssertionFailure() << "order broken at node " << n;
        last = node;
        ++n;
    }
    if (n != c.GetCount())
        return ::testing::AssertionFailure() << "count " << c.GetCount() << " but " << n << " nodes";
    if (last != c.GetTail())
        return ::testing::AssertionFailure() << "tail is not the last node";
    auto* shadow = c.GetShadow();
    if (shadow == nullptr || n == 0)
        return ::testing::AssertionSuccess();
    // Every run starts where the previous one ended and the counts add up.
    auto* node = c.GetHead();
    unsigned long total = 0;
    // The entry at GetLast() stands for the tail alone and is checked after the loop. Runs of 2
    // and 2 plus that tail make 5 nodes.
    for (long i = 0; i < shadow->GetLast(); ++i)
    {
        auto const& e = shadow->At(i);
        if (e.node != node && e.count > 0)
            return ::testing::AssertionFailure() << "run " << i << " does not start where expected";
        for (unsigned long k = 0; k < e.count; ++k)
            node = node->next;
        total += e.count;
    }
    if (shadow->At(shadow->GetLast()).node != c.GetTail() || shadow->At(shadow->GetLast()).count != 1)
        return ::testing::AssertionFailure() << "last entry is not the tail";
    if (total + 1 != n)
        return ::testing::AssertionFailure() << "runs count " << total << " + tail for " << n << " nodes";
    return ::testing::AssertionSuccess();
}
} // namespace MeshTest
