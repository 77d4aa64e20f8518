#pragma once

#include "common/progress/IProgressDelegate.h"
#include "testsupport/BoxMesh.h"
#include "triangles/data/mesh/MStlBase.h"

#include <array>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace FixingTest
{
// Records the start of each progress it is given.
class StartRecordingDelegate : public TrevSDK::Common::IProgressDelegate
{
public:
    void OnProgressStart(TrevSDK::Common::IProgressInfo const& info) override
    {
        ids.push_back(info.GetProgressId());
        maxima.push_back(info.GetMaxValue());
    }
    void OnProgressUpdate(TrevSDK::Common::IProgressInfo const&) override {}
    void OnProgressFinish(TrevSDK::Common::IProgressInfo const&) override {}
    bool IsProgressCancelled() const override { return false; }
    std::shared_ptr<IProgressDelegate> OnProgressNesting(TrevSDK::Common::IProgressInfo const&) override
    {
        return nullptr;
    }
    void OnProgressNotify(std::string const&, boost::any const&) override {}
    std::vector<std::string> ids;
    std::vector<unsigned long long> maxima;
};

// A box with outward triangles (12 triangles); inward with `inverted`.
using TrevTest::AddOrientedBox;

// Signed volume of the mesh from its corners (cubic internal units).
inline double SignedVolume(MStlBase& mesh)
{
    double v = 0;
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
        auto a = node->element.GetVertex(0), b = node->element.GetVertex(1), c = node->element.GetVertex(2);
        v += a.Dot(b.Cross(c)) / 6.0;
    });
    return v;
}
// Inverts connected patches of about `patchSize` triangles around random seeds (fixed seed) until
// `fraction` of the triangles are flipped. Returns the number flipped.
inline unsigned long FlipPatches(MStlBase& mesh, double fraction, unsigned long patchSize, unsigned seed)
{
    std::vector<MStlTriangle*> all;
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* n) { all.push_back(&n->element); });
    std::set<MStlTriangle*> chosen;
    std::mt19937 rng(seed);
    auto const target = static_cast<std::size_t>(fraction * static_cast<double>(all.size()));
    while (chosen.size() < target)
    {
        std::vector<MStlTriangle*> queue{all[rng() % all.size()]};
        std::size_t grown = 0;
        for (std::size_t q = 0; q < queue.size() && grown < patchSize && chosen.size() < target; ++q)
        {
            if (!chosen.insert(queue[q]).second)
                continue;
            ++grown;
            for (unsigned char k = 0; k < 3; ++k)
                if (MStlTriangle* n = queue[q]->FindAdjacentTriangleManifold(k))
                    if (!chosen.count(n))
                        queue.push_back(n);
        }
    }
    for (MStlTriangle* t : chosen)
        t->Invert(0);
    mesh.RecalculateNormals(false);
    return chosen.size();
}

} // namespace FixingTest
