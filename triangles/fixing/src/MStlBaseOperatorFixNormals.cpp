/*
 * Decides which triangles of a mesh face the wrong way and inverts them, or just counts them.
 * Operate runs the enabled steps in a fixed order, and they record their verdicts as flags in a
 * mask, so later steps judge the mesh as it would be after the flips so far. The edge-based step
 * comes first because it fills the super shell map that later steps read; ray votes and signed
 * volumes then judge groups of triangles, and the sign of the whole mesh's volume comes last. A
 * closing walk counts the flagged triangles and performs the inversions.
 */
#include "triangles/fixing/MStlBaseOperatorFixNormals.h"

#include "common/progress/ProgressReporters.h"
#include "triangles/data/masks/MDataMask.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/mesh/MeshOrder.h"
#include "triangles/data/mesh/MeshWorkers.h"
#include "triangles/data/stitching/MStlSurfaceStitcher.h"
#include "triangles/data/topology/MStlShellManager.h"

#include <array>
#include <cmath>
#include <optional>

using TrevSDK::Common::BaseProgressReporter;
using TrevSDK::Common::IncrementalProgressReporter;

namespace
{
// The stored normal, widened to double but not normalised. _IsDoubleSurface normalises its copies,
// while the ray sampling uses the value as stored.
MMPoint3d<double> NormalOf(MStlTriangle const* t)
{
    float const* f = t->GetNormal();
    return MMPoint3d<double>(f[0], f[1], f[2]);
}

// At most this many further rays are tried per sample; a normal close to the last directions would
// otherwise never pass the angle test.
constexpr int MaxExtraRayAttempts = 64;

// Triangles per worker thread of the per-triangle measures.
constexpr std::size_t TrianglesPerThread = 1 << 14;
} // namespace

MStlBaseOperatorFixNormals::MStlBaseOperatorFixNormals() : _groups(std::make_unique<ShellGroupManager>())
{
    ClearOperator();
}

MStlBaseOperatorFixNormals::~MStlBaseOperatorFixNormals()
{
    _raycaster.ClearOperator();
    _superShells.clear();
}

// Forgets the mesh, the working mask, the last hits and the super shell map. Modes, tolerances and
// the external mask are left as set, so they carry over to the next mesh.
void MStlBaseOperatorFixNormals::ClearOperator()
{
    _mesh = nullptr;
    _mask = nullptr;
    _raycaster.ClearOperator();
    _superShells.clear();
}

// Without a mask no triangle counts as flagged, so votes and volumes then describe the mesh as it
// stands.
bool MStlBaseOperatorFixNormals::_IsFlagged(MStlTriangle const& t) const
{
    return _mask != nullptr && _mask->Get(t) == 1;
}

void MStlBaseOperatorFixNormals::_Toggle(MStlTriangle const& t)
{
    if (_mask == nullptr)
        return;
    // The mask holds 0 or 1, so 1 minus the value swaps them and a second toggle takes back the
    // first. _maskClear must drop here: while it is set, Operate skips its closing walk and the
    // flip would be lost.
    _mask->Set(t, static_cast<unsigned char>(1 - _mask->Get(t)));
    _maskClear = false;
}

void MStlBaseOperatorFixNormals::_ToggleShell(MMShell* shell)
{
    // With no mask there is nowhere to record the flip, so the shell is inverted at once.
    if (_mask == nullptr)
    {
        shell->InvertTriangles();
        return;
    }
    for (auto it = shell->BeginTriangle(); !it.AtEnd(); ++it)
        _Toggle(**it);
}

void MStlBaseOperatorFixNormals::Operate(std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress)
{
    if (_mesh == nullptr)
        return;
    _shellManager = MStlShellManager::GetDependency(_mesh, true);
    _groups->SetShellManager(_shellManager);
    IncrementalProgressReporter reporter(progress, "TrevStlOperations.MStlBaseOperatorFixNormals.Operate",
                                         100, true);
    // The number of enabled ray-casting modes, which share the progress equally: with both set,
    // each gets one half. The divisions by r sit in branches for an enabled mode, so r is at least
    // 1 there.
    int const r = ((_modes & ShellRaycast) != 0 ? 1 : 0) + ((_modes & SuperShellRaycast) != 0 ? 1 : 0);
    std::unique_ptr<MDataMaskBits<MStlTriangle>> temporary;
    // An external mask marked valid already holds finished verdicts, so the deciding steps are
    // skipped and it is just applied. A counting run can thus fill the mask and a later run with
    // counting off can invert from it.
    bool const applyOnly = _externalMask != nullptr && _externalValid;
    _maskClear = false;
    if (_externalMask != nullptr)
        _mask = _externalMask;
    else
    {
        temporary = std::make_unique<MDataMaskBits<MStlTriangle>>(_mesh->GetMasks(), 1, 0);
        _mask = temporary.get();
    }
    if (!applyOnly)
    {
        // A mask made here starts at 0 for every triangle already.
        if (temporary == nullptr)
            _mesh->ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) { _mask->Set(node->element, 0); });
        _maskClear = true;
        // Both values belong to one run: a leftover flag would skip a regrouping that is needed,
        // and a leftover volume would be taken for that of the present mesh.
        _superShellsAreShells = false;
        _meshVolume.reset();
        // This short cut writes no flags, so _maskClear can stay set and the closing walk may be
        // saved altogether.
        if ((_modes & EdgeBased) && _edgesPaired && _countOnly)
            _AdjustNormalsEdgeBasedWithoutBorder();
        else if (_modes & EdgeBased)
            _AdjustNormalsEdgeBased();
        if (_modes & ShellRaycast)
            _AdjustNormalsShellRaycastBased(reporter.CreateNestedDelegate(1.0 / r));
        if (_modes & IntersectingShellGroupsRaycast)
            _AdjustNormalsIntersectingGroups();
        if (_modes & SuperShellRaycast)
            _AdjustNormalsSuperShellRaycastBased(reporter.CreateNestedDelegate(1.0 / r));
        if (_modes & ShellPositiveVolume)
            _AdjustNormalsShellPositiveVolume();
        // Runs whatever the modes are, and last, because it weighs the flips recorded by all the
        // steps above.
        _AdjustNormalsMeshPositiveVolume();
        if (_externalMask != nullptr)
            _externalValid = true;
    }
    // Reset even when the walk below is skipped, so a clear mask reports 0 and not the count of
    // the previous run.
    _flipped = 0;
    // A mask still clear flags no triangle.
    if (!_maskClear)
        _mesh->ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
            if (_mask->Get(node->element) != 1)
                return;
            ++_flipped;
            if (!_countOnly)
                node->element.Invert(0);
        });
    // The temporary mask is destroyed when this method returns, so the member must not go on
    // pointing to it.
    _mask = nullptr;
}

void MStlBaseOperatorFixNormals::_AdjustNormalsEdgeBased()
{
    // The stitcher recalculates the normals (and drops collapsed triangles when repairing) first.
    MStlSurfaceStitcher stitcher;
    stitcher.SetStl(_mesh);
    stitcher.SetMode(MStlSurfaceStitcher::ShellConsensus, _countOnly);
    stitcher.SetTolerances(_edgeDistance, _edgeSnap, _edgeAngle, _edgePasses);
    stitcher.AddFeature(_mesh->GetMainFeature());
    stitcher.SetFlipMask(_mask);
    // The stitcher is handed the mask itself and does not go through _Toggle, so the mask can no
    // longer be assumed to be clear.
    _maskClear = false;
    stitcher.Operate(nullptr);
    // The super shell step and the shell volume step return early while this map is empty.
    stitcher.GetSuperShellVector(_superShells);
}

void MStlBaseOperatorFixNormals::_AdjustNormalsEdgeBasedWithoutBorder()
{
    // What the stitcher's shell consensus leaves on a mesh without border: the normals recalculated, no
    // overlap between shells, so each shell is a super shell of its own, numbered as the shells are.
    _mesh->RecalculateNormals(false);
    _superShells.clear();
    if (_shellManager == nullptr)
        return;
    std::uint64_t const n = _shellManager->GetNumberShells();
    // Three shells give the pairs 0-0, 1-1 and 2-2. A mesh with no shells leaves the map empty.
    for (std::uint64_t i = 0; i < n; ++i)
        _superShells[static_cast<int>(i)] = static_cast<int>(i);
    _superShellsAreShells = true;
}

// Holds when d is at least _rayAngle away both from the normal and from the triangle's plane; d
// and n are expected to have unit length. With an angle of 0.1 the absolute cosine must lie
// between about 0.0998 and 0.995, so the normal itself (1) and a direction in the plane (0) are
// both refused.
bool MStlBaseOperatorFixNormals::_ToleranceCheck(MMPoint3d<double> const& d, MMPoint3d<double> const& n) const
{
    double const c = std::fabs(d.Dot(n));
    return std::sin(_rayAngle) <= c && c <= std::cos(_rayAngle);
}

// Two hits form a double surface when they lie closer together than _doubleDistance and their
// normals are parallel within _doubleAngle. The absolute value of the dot product makes opposite
// normals count as parallel too. The order of such close hits along the ray says little about
// which one is outside.
bool MStlBaseOperatorFixNormals::_IsDoubleSurface(RaycastIntersection const& a,
                                                  RaycastIntersection const& b) const
{
    if (&a == &b)
        return false;
    if (!(std::fabs(b.distance - a.distance) < _doubleDistance))
        return false;
    MMPoint3d<double> na = NormalOf(a.triangle), nb = NormalOf(b.triangle);
    na.Normalise();
    nb.Normalise();
    return std::fabs(na.Dot(nb)) > std::cos(_doubleAngle);
}

bool MStlBaseOperatorFixNormals::_TriangleHasDoubleSurface(MStlTriangle const* t,
                                                           MStlBaseOperatorRaycast::Result const& hits) const
{
    // The hits are sorted by distance, so the closest partner of a hit is its direct neighbour on
    // one side or the other; comparing all pairs is not needed.
    for (auto it = hits.begin(); it != hits.end(); ++it)
    {
        if (it->triangle != t)
            continue;
        if (it != hits.begin() && _IsDoubleSurface(*std::prev(it), *it))
            return true;
        if (std::next(it) != hits.end() && _IsDoubleSurface(*it, *std::next(it)))
            return true;
    }
    return false;
}

void MStlBaseOperatorFixNormals::_CastRay(MStlTriangle* sample, MMPoint3d<double> const& origin,
                                          MMPoint3d<double> const& direction)
{
    // Clearing comes first because it drops both the old hits and the mesh; the mesh therefore has
    // to be set again for each ray.
    _raycaster.ClearOperator();
    _raycaster.SetStl(_mesh);
    _raycaster.SetRay(origin, direction);
    _raycaster.Operate();
    _UpdateInvertValues(sample);
}

// Turns the hits of one ray into votes, positive for flipping and negative for keeping. p counts
// the surfaces crossed so far: from outside, the first crossing enters the solid and must face
// against the ray, the second leaves it and must face along it, and so on. One ray votes for every
// shell or group it crosses, not just for that of the sample.
void MStlBaseOperatorFixNormals::_UpdateInvertValues(MStlTriangle* sample)
{
    auto const& hits = *_raycaster.GetResult();
    if (hits.empty())
        return;
    std::vector<unsigned long> index;
    index.reserve(hits.size());
    std::vector<unsigned long> counts(_votes.size(), 0);
    for (auto const& h : hits)
    {
        index.push_back(_groups->GetShellIndex(*h.triangle));
        // Hits without a shell or group (index outside the vote table) take no part.
        if (index.back() < counts.size())
            ++counts[index.back()];
    }
    MMShell* sampleShell = _shellManager != nullptr ? _shellManager->GetShell(sample) : nullptr;
    unsigned long p = 0;
    std::size_t k = 0;
    for (auto it = hits.begin(); it != hits.end(); ++it, ++k)
    {
        unsigned long const idx = index[k];
        // A closed shell is crossed an even number of times. An odd count means an open shell or
        // an ambiguous hit, so those hits neither vote nor advance p, which would shift the parity
        // for everything behind them.
        if (idx >= counts.size() || counts[idx] % 2 == 1)
            continue;
        // While groups are in use, a hit outside the sample's shell is left out, again without
        // advancing p, if its group has relation 2 to the sample's group. The bounds are tested
        // first because a triangle may have no group.
        if (_groups->HasGroupMask() && _shellManager != nullptr &&
            _shellManager->GetShell(it->triangle) != sampleShell)
        {
            unsigned long const gs = _groups->GetShellIndex(*sample);
            if (gs < _groups->GetGroupCount() && idx < _groups->GetGroupCount() &&
                _groups->GetRelation(idx, gs) == 2)
                continue;
        }
        bool const doubleSurface = (it != hits.begin() && _IsDoubleSurface(*std::prev(it), *it)) ||
                                   (std::next(it) != hits.end() && _IsDoubleSurface(*it, *std::next(it)));
        if (doubleSurface)
        {
            // Hits of a double surface give no vote but still count as crossings, so the parity of
            // the hits behind them is kept.
            ++p;
            continue;
        }
        // For an inverted cube crossed twice, the first hit has isAlongRay 1 where p % 2 is 0, and
        // the second has 0 where it is 1. Both are wrong and the cube gains 2 votes for flipping.
        bool wrong = (it->isAlongRay != static_cast<char>(p % 2));
        // A flagged triangle will be inverted, so its verdict is reversed to match the mesh after
        // the flips recorded so far.
        if (_IsFlagged(*it->triangle))
            wrong = !wrong;
        _votes[idx] += wrong ? 1 : -1;
        ++p;
    }
}

// Samples up to _trianglesToTest triangles spread evenly over the shell's list and casts up to
// four rays from the centroid of each. The votes go to _votes, which the caller must have sized
// beforehand.
void MStlBaseOperatorFixNormals::_AdjustNormalsShellRaycastBased(MMShell* shell)
{
    std::uint64_t const N = shell->GetNumberTriangles();
    unsigned long const K = _trianglesToTest;
    if (N == 0 || K == 0 || N / (K + 1) >= N)
        return;
    // With 100 triangles and 4 samples the step is 20, and triangles 20, 40, 60 and 80 are taken.
    double step = static_cast<double>(N) / static_cast<double>(K + 1);
    std::uint64_t previous = ~0ull;
    for (unsigned long j = 1; j <= K;)
    {
        auto const idx = static_cast<std::uint64_t>(std::floor(static_cast<double>(j) * step + 0.5));
        if (idx >= N)
            break;
        // Small shells round several samples to one triangle: 2 triangles and 4 samples give a
        // step of 0.4 and the indices 0, 1, 1 and then 2, which ends the loop. A repeated triangle
        // would vote twice.
        if (idx == previous)
        {
            ++j;
            continue;
        }
        previous = idx;
        MStlTriangle* t = shell->FindTriangle(idx);
        if (t == nullptr)
            break;
        MMPoint3d<double> const origin = (t->GetVertex(0) + t->GetVertex(1) + t->GetVertex(2)) * (1.0 / 3.0);
        MMPoint3d<double> const n = NormalOf(t);
        _CastRay(t, origin, n);
        if (_TriangleHasDoubleSurface(t, *_raycaster.GetResult()))
        {
            // A sample on a double surface is replaced: j stays and the wider step moves the index
            // on by j. In the example above, sample 2 moves from 40 to 42, and the later ones
            // follow at 63 and 84. The index grows with each retry, so the loop ends at N at the
            // latest.
            step += 1.0;
            continue;
        }
        // The ray along the normal is the first of the four; up to three axis directions follow.
        int counted = 1;
        MMPoint3d<double> const axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        for (auto const& d : axes)
            if (_ToleranceCheck(d, n))
            {
                _CastRay(t, origin, d);
                ++counted;
            }
        // Fills up to four rays with directions tilted away from the normal. For the normal (0, 0,
        // 1) and a small _rayAngle no axis passes, so c starts at 1 and the first try is (1, -1,
        // 1.5) before normalising.
        for (int c = counted, attempts = 0; counted < 4 && attempts < MaxExtraRayAttempts; ++c, ++attempts)
        {
            MMPoint3d<double> d(n.x + (c + 1) / 2.0, n.y - (c + 1) / 2.0, n.z + c / 2.0);
            d.Normalise();
            if (_ToleranceCheck(d, n))
            {
                _CastRay(t, origin, d);
                ++counted;
            }
        }
        ++j;
    }
}

void MStlBaseOperatorFixNormals::_AdjustNormalsShellRaycastBased(
    std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress)
{
    if (_mesh == nullptr || _shellManager == nullptr)
        return;
    std::vector<MMShell*> shells;
    _shellManager->GetShells(shells);
    _votes.assign(shells.size(), 0);
    IncrementalProgressReporter reporter(
        progress, "TrevStlOperations.MStlBaseOperatorFixNormals._AdjustNormalsShellRaycastBased",
        shells.size(), false);
    for (MMShell* s : shells)
    {
        ++reporter;
        _AdjustNormalsShellRaycastBased(s);
    }
    // Toggling waits until all shells are sampled, so every vote was cast against the same mask. A
    // tie leaves the shell alone. The table is read by list position, which has to agree with the
    // index that GetShellIndex gives.
    for (std::size_t i = 0; i < shells.size(); ++i)
        if (_votes[i] > 0)
            _ToggleShell(shells[i]);
}

// Does the same vote per group of shells: after the analysis GetShellIndex yields group numbers,
// so the table is sized by groups, and the shells of a group are toggled together. The groups are
// dropped at the end because later steps vote by shell.
void MStlBaseOperatorFixNormals::_AdjustNormalsIntersectingGroups()
{
    if (_mesh == nullptr || _shellManager == nullptr)
        return;
    _groups->AnalyseShellGroups(_mesh, _superShells);
    _votes.assign(_groups->GetShellNum(), 0);
    std::vector<MMShell*> shells;
    _shellManager->GetShells(shells);
    for (MMShell* s : shells)
        _AdjustNormalsShellRaycastBased(s);
    for (MMShell* s : shells)
    {
        if (s->GetNumberTriangles() == 0)
            continue;
        // The first triangle stands for its whole shell when looking up the group, hence the skip
        // of empty shells above.
        unsigned long const g = _groups->GetShellIndex(*s->FindTriangle(0));
        if (g < _votes.size() && _votes[g] > 0)
            _ToggleShell(s);
    }
    _groups->Clear();
}

void MStlBaseOperatorFixNormals::_AdjustNormalsSuperShellRaycastBased(
    std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress)
{
    if (_shellManager == nullptr || _trianglesToTest == 0 || _superShells.empty())
        return;
    // The flag is held up just for the regrouping and the vote on it. Afterwards the shell
    // manager's shells are the super shells, so the plain shell vote can be reused unchanged.
    _shellManager->m_keep_collections = true;
    _shellManager->GotoSuperShells(_superShells);
    _AdjustNormalsShellRaycastBased(progress);
    _shellManager->m_keep_collections = false;
}

double MStlBaseOperatorFixNormals::_GetVolumeOfStl() const
{
    if (_mask == nullptr)
        return _mesh->Volume();
    // Added up in mesh order; with several threads, the triangles' volumes (negated for flagged triangles)
    // are measured first, a share of the triangles on each thread.
    double v = 0;
    unsigned int const threads =
        TrevSDK::Triangles::Data::WorkerThreadCount(_mesh->GetNumTriangles(), TrianglesPerThread);
    if (threads <= 1)
    {
        _mesh->ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
            v += _IsFlagged(node->element) ? -node->element.Volume(0) : node->element.Volume(0);
        });
        return v;
    }
    std::vector<MStlTriangle const*> triangles;
    triangles.reserve(_mesh->GetNumTriangles());
    _mesh->ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) { triangles.push_back(&node->element); });
    std::size_t const n = triangles.size();
    std::vector<double> volumes(n);
    // Thread t takes the range from n * t / threads up to the next thread's start: 10 triangles on
    // 3 threads give 0-3, 3-6 and 6-10, ends excluded. No entry is written by two threads, so no
    // lock is needed. Adding up afterwards in list order keeps the rounding equal to the
    // single-threaded sum.
    TrevSDK::Triangles::Data::RunOnWorkers(threads, [&](unsigned int t) {
        for (std::size_t k = n * t / threads, end = n * (t + 1) / threads; k < end; ++k)
        {
            double const volume = triangles[k]->Volume(0);
            volumes[k] = _IsFlagged(*triangles[k]) ? -volume : volume;
        }
    });
    for (double const volume : volumes)
        v += volume;
    // Only the sign is used; the conversion to cubic user units does not change it.
    return v;
}

template <class VolumeOf> void MStlBaseOperatorFixNormals::_ToggleShellsOfNegativeVolume(VolumeOf&& volumeOf)
{
    std::vector<MMShell*> shells;
    _shellManager->GetShells(shells);
    // Added up in mesh order as a walk over each shell's triangles adds them. Toggling a shell changes no
    // other shell's volume.
    std::vector<double> shellVolumes(shells.size(), 0.0);
    _mesh->ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
        // Asked once per triangle in mesh order, and before the shell lookup, so a callback that
        // counts its calls stays in step even when a triangle has no shell.
        std::optional<double> const v = volumeOf(node->element);
        if (!v)
            return;
        MMShell* s = _shellManager->_GetShellFromMask(node->element);
        if (s != nullptr && s->GetIndex() < shellVolumes.size())
            shellVolumes[s->GetIndex()] += _IsFlagged(node->element) ? -*v : *v;
    });
    for (MMShell* s : shells)
        if (shellVolumes[s->GetIndex()] < 0)
            _ToggleShell(s);
}

void MStlBaseOperatorFixNormals::_AdjustNormalsShellPositiveVolume()
{
    if (_shellManager == nullptr)
        return;
    _shellManager->m_keep_collections = true;
    if (_superShells.empty())
    {
        _shellManager->m_keep_collections = false;
        return;
    }
    // Regrouping into super shells that are the shells themselves would give the same shells again.
    if (_superShellsAreShells)
    {
        _shellManager->m_keep_collections = false;
        _AdjustNormalsEachShellPositiveVolume();
        return;
    }
    _mesh->UpdateExtremes(false);
    std::vector<double> volumes;
    _shellManager->GotoSuperShells(_superShells, &volumes);
    // The regrouping gave each triangle's volume in mesh order.
    std::size_t k = 0;
    _ToggleShellsOfNegativeVolume([&](MStlTriangle const&) -> std::optional<double> {
        if (k >= volumes.size())
            return std::nullopt;
        return volumes[k++];
    });
    _shellManager->m_keep_collections = false;
}

void MStlBaseOperatorFixNormals::_AdjustNormalsEachShellPositiveVolume()
{
    if (_shellManager->GetNumberShells() == 0)
        return;
    _mesh->UpdateExtremes(false);
    // As the regrouping into super shells measures them: each triangle's volume above the mesh's middle
    // height.
    long const height = (_mesh->GetZMin() + _mesh->GetZMax()) / 2;
    // The same walk adds up the whole mesh's volume as _GetVolumeOfStl does, for the step that follows when
    // no shell is toggled.
    std::vector<MMShell*> shells;
    _shellManager->GetShells(shells);
    std::vector<double> shellVolumes(shells.size(), 0.0);
    double meshVolume = 0;
    // With the triangles listed in mesh order and several threads, each triangle's volumes and shell are
    // found on the threads, a share of the list each, and added up here in mesh order.
    auto const* order = TrevSDK::Triangles::Data::MeshOrderOf(*_mesh);
    std::size_t const n = order != nullptr ? order->Triangles().size() : 0;
    unsigned int const threads = TrevSDK::Triangles::Data::WorkerThreadCount(n, TrianglesPerThread);
    if (threads > 1)
    {
        // Cannot clash with a real shell, because an index is stored only if it is below the
        // number of shells.
        constexpr std::size_t NoShell = ~std::size_t(0);
        std::vector<MStlTriangle*> const& triangles = order->Triangles();
        // Not cleared first: the threads write every entry that is read.
        std::unique_ptr<std::array<double, 2>[]> volumes(new std::array<double, 2>[n]);
        std::unique_ptr<std::size_t[]> shellOf(new std::size_t[n]);
        TrevSDK::Triangles::Data::RunOnWorkers(threads, [&](unsigned int w) {
            for (std::size_t k = n * w / threads, end = n * (w + 1) / threads; k < end; ++k)
            {
                MStlTriangle& t = *triangles[k];
                bool const flagged = _IsFlagged(t);
                double const atZero = t.Volume(0);
                volumes[k][0] = flagged ? -atZero : atZero;
                MMShell* s = _shellManager->_GetShellFromMask(t);
                shellOf[k] = s != nullptr && s->GetIndex() < shellVolumes.size() ? s->GetIndex() : NoShell;
                if (shellOf[k] != NoShell)
                {
                    double const v = t.Volume(height);
                    volumes[k][1] = flagged ? -v : v;
                }
            }
        });
        for (std::size_t k = 0; k < n; ++k)
        {
            meshVolume += volumes[k][0];
            if (shellOf[k] != NoShell)
                shellVolumes[shellOf[k]] += volumes[k][1];
        }
    }
    else
        _mesh->ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
            bool const flagged = _IsFlagged(node->element);
            double const atZero = node->element.Volume(0);
            meshVolume += flagged ? -atZero : atZero;
            MMShell* s = _shellManager->_GetShellFromMask(node->element);
            if (s != nullptr && s->GetIndex() < shellVolumes.size())
            {
                double const v = node->element.Volume(height);
                shellVolumes[s->GetIndex()] += flagged ? -v : v;
            }
        });
    bool toggled = false;
    for (MMShell* s : shells)
        if (shellVolumes[s->GetIndex()] < 0)
        {
            _ToggleShell(s);
            toggled = true;
        }
    // The sum describes the present mask only if no shell was toggled after it was taken. Without
    // a mask _GetVolumeOfStl asks the mesh itself, so nothing is stored then.
    if (!toggled && _mask != nullptr)
        _meshVolume = meshVolume;
}

void MStlBaseOperatorFixNormals::_AdjustNormalsMeshPositiveVolume()
{
    if ((_meshVolume ? *_meshVolume : _GetVolumeOfStl()) >= 0)
        return;
    if (_mask == nullptr)
    {
        _mesh->Invert();
        return;
    }
    // Swaps every flag instead of setting it, so triangles flagged earlier end up unflagged and
    // the relative orientation is kept.
    _mesh->ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) { _Toggle(node->element); });
}
