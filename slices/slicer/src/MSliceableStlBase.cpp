/*
 * Cuts a triangle mesh into 2D slices, with optional caches in front of the cutting. The first use
 * builds the slicer and the mesh extremes, which then sort out areas above or below the mesh. A
 * stack run begins by looking up a slice cache and, for a mesh on disk, by cutting the areas in
 * advance into hybridCache. A slice request then tries the slice cache, the extremes, hybridCache
 * and last the slicer, whose result can be thickened and stored. The stack operator at the end
 * wraps one such sliceable for a whole run.
 */
#include "slices/slicer/MSliceableStlBase.h"

#include "GraphEdgeThicknesses.h"

#include "math/mathcore/MMTransform.h"
#include "math/mathcore/MMTransformMatrix.h"
#include "slices/processing/M2DSliceOffset.h"
#include "slices/slicedata/M2DSlice.h"
#include "slices/slicedata/M2DSliceConversionUtilities.h"
#include "slices/slicedata/M2DSliceStack.h"
#include "slices/slicedata/SliceDataCaching.h"
#include "slices/sliceprimitives/M2DSlicePrimitiveUtilities.h"
#include "slices/slicer/MOperatorCreateSliceStack.h"
#include "slices/slicer/MStlBaseOperatorCreateSlice.h"
#include "slices/slicer/SliceableCached.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/persistence/MStlIDCard.h"
#include "triangles/data/storage/MStlHybrid.h"

#include <algorithm>
#include <stdexcept>

namespace
{
// Slicing changes the mesh's storage and working data although callers pass it as const. The mesh
// object itself must not have been created const.
MStlBase* Writable(MStlBase const* mesh)
{
    return const_cast<MStlBase*>(mesh);
}
// Gives null for a null transform as well as for one that is not a matrix.
MMTransformMatrix const* AsMatrix(MMTransform const* t)
{
    return dynamic_cast<MMTransformMatrix const*>(t);
}
} // namespace

MSliceableStlBase::MSliceableStlBase(MStlBase const* m, MMTransform const* t)
    : mesh(m), transform(t), typeInfo(e2DSliceVectorTypeBorder)
{
    if (mesh == nullptr)
        throw std::invalid_argument("Mesh sliceable needs a mesh");
    if (mesh->GetProperties().GetIsSupport())
        typeInfo.SetFlag(e2DSliceVectorTypeFlagIsSupport, true);
}

MSliceableStlBase::~MSliceableStlBase() = default;

// Runs once, on first use, from whichever entry point comes first. The extremes include the
// thicknessMinimum that options hold at that moment, so options must be set before; a later change
// of mesh, transform or options does not move them.
void MSliceableStlBase::_Initialize() const
{
    if (initialised)
        return;
    initialised = true;
    slicer = std::make_unique<MStlBaseOperatorCreateSlice>();
    slicer->SetMesh(mesh);
    slicer->SetTransform(transform);
    MStlHybrid& hybrid = Writable(mesh)->GetHybrid();
    if (hybrid.GetState() == MStlHybrid::Compact)
        hybrid.ShareVertices();
    _InitializeExtremes();
    _WidenExtremesForThickEdges();
}

void MSliceableStlBase::_InitializeExtremes() const
{
    if (transform == nullptr)
    {
        extremes[0] = mesh->GetXMin();
        extremes[1] = mesh->GetYMin();
        extremes[2] = mesh->GetZMin();
        extremes[3] = mesh->GetXMax();
        extremes[4] = mesh->GetYMax();
        extremes[5] = mesh->GetZMax();
        return;
    }
    // A mesh without vertices keeps the 32-bit limits below, whatever the transform.
    if (MMTransformMatrix const* matrix = AsMatrix(transform);
        matrix != nullptr && matrix->IsExactTranslation() && mesh->GetXMin() <= mesh->GetXMax())
    {
        // x + t is monotone in x, so the shifted extremes of the mesh are those of its shifted points.
        double t[3];
        matrix->GetTranslation(t);
        std::int64_t const box[6] = {mesh->GetXMin(), mesh->GetYMin(), mesh->GetZMin(),
                                     mesh->GetXMax(), mesh->GetYMax(), mesh->GetZMax()};
        // Entries 0 to 2 are the minima and 3 to 5 the maxima, so k % 3 picks the axis. With t[2]
        // = -2, a z range of 0 to 10 becomes -2 to 8.
        for (int k = 0; k < 6; ++k)
            extremes[k] = static_cast<std::int64_t>(static_cast<double>(box[k]) + t[k % 3]);
        return;
    }
    // Minimum and maximum start crossed over, so the first vertex replaces both. A mesh without
    // vertices keeps them crossed, and a request at ordinary heights then counts as below the mesh
    // and cuts nothing.
    extremes[0] = extremes[1] = extremes[2] = 2147483647;
    extremes[3] = extremes[4] = extremes[5] = -2147483648LL;
    auto widen = [this](double x, double y, double z) {
        MMPoint3d<double> p(x, y, z);
        transform->Transform(p, false);
        std::int64_t const c[3] = {static_cast<std::int64_t>(p.x), static_cast<std::int64_t>(p.y),
                                   static_cast<std::int64_t>(p.z)};
        for (int k = 0; k < 3; ++k)
        {
            extremes[k] = std::min(extremes[k], c[k]);
            extremes[3 + k] = std::max(extremes[3 + k], c[k]);
        }
    };
    // Transforms the vertices one by one instead of the corners of the box, since a rotated box
    // can reach further than the rotated mesh.
    MStlHybrid& hybrid = Writable(mesh)->GetHybrid();
    if (hybrid.GetState() == MStlHybrid::Standard)
    {
        for (auto it = mesh->BeginPoint(); it != mesh->EndPoint(); ++it)
            widen(static_cast<double>(it->GetX()), static_cast<double>(it->GetY()),
                  static_cast<double>(it->GetZ()));
    }
    else if (hybrid.OpenRead())
    {
        for (unsigned long i = 0; i < hybrid.GetNumVertices(); ++i)
        {
            long x, y, z;
            if (hybrid.GetVertex(i, x, y, z))
                widen(static_cast<double>(x), static_cast<double>(y), static_cast<double>(z));
        }
    }
}

void MSliceableStlBase::_WidenExtremesForThickEdges() const
{
    // Graph edges with a thickness become areas up to half their largest diameter beyond their line.
    auto const* dependency = MStlBaseElementInfoStlDependency::GetDependency(mesh, false);
    if (dependency == nullptr)
        return;
    MStlBaseElementInfo const& info = dependency->GetElementInfo();
    MStlGraphEdgeThickness const& fallback = info.GetDefaultEdgeThickness();
    // Takes the largest diameter that can occur: defaults of 300 and 500 give 500, a minimum of
    // 600 raises that to 600, and the extremes then move out by 300 on each side.
    std::int64_t t = std::max<std::int64_t>(fallback.m_diameter1, fallback.m_diameter2);
    std::int64_t const minimum = options.graphToContours.thicknessMinimum;
    if (minimum > 0)
        t = std::max(t, minimum);
    // Edges can have their own thickness only if the mask is defined; otherwise the default stands
    // for all of them.
    if (info.IsEdgeThicknessMaskDefined())
        ForEachGraphEdgeThickness(*mesh, info, [&t](MStlGraphEdgeThickness const& edge) {
            t = std::max({t, std::int64_t(edge.m_diameter1), std::int64_t(edge.m_diameter2)});
        });
    std::int64_t const half = t / 2;
    for (int k = 0; k < 3; ++k)
    {
        extremes[k] -= half;
        extremes[3 + k] += half;
    }
}

void MSliceableStlBase::_OnGetExtremes(std::int64_t& xMin, std::int64_t& xMax, std::int64_t& yMin,
                                       std::int64_t& yMax, std::int64_t& zMin, std::int64_t& zMax) const
{
    _Initialize();
    xMin = extremes[0];
    yMin = extremes[1];
    zMin = extremes[2];
    xMax = extremes[3];
    yMax = extremes[4];
    zMax = extremes[5];
}

void MSliceableStlBase::_OnCreateSliceStackBegin(ContextSliceStack& context) const
{
    _Initialize();
    // Drops the entry of an earlier stack first, so that its slices can't answer requests for this
    // one if no entry is found now.
    sliceCache = nullptr;
    CachedSliceStackKeyInfo key;
    key.Init(SliceDataCaching::CacheTypeSlicingStlBase, *MStlRevisionSystem::GetIDCard(*mesh),
             AsMatrix(transform), context.zAreaTypeInfo);
    sliceCache = SliceDataCaching::FindSuitedCachedStack(CachedSliceStackSelectorDefault(key));
    if (sliceCache == nullptr)
        if (DatabaseCachedSliceStacks* database = SliceDataCaching::FindSuitedTargetDatabase(key))
        {
            sliceCache = database->AddCachedSliceStack(key);
            // A new entry starts with an empty stack, so that requests miss instead of failing.
            if (sliceCache != nullptr)
                sliceCache->SetSliceStack({boost::shared_ptr<M2DSliceStack>(new M2DSliceStack())},
                                          context.zAreaTypeInfo, AsMatrix(transform));
        }

    // A mesh on disk has no triangle slicer, so the areas are cut now, while the mesh is held in
    // standard storage. Without a list of areas nothing can be prepared.
    if (mesh->GetHybrid().GetState() == MStlHybrid::OnDisk && context.zAreas != nullptr)
    {
        MStlHybridTemporaryStateSwitch standard(Writable(mesh), MStlHybrid::Standard, nullptr);
        hybridCache.reset();
        // The slicer was built for the storage at its first use: rebuild it for standard storage.
        slicer->SetMesh(mesh);
        slicer->SetTransform(transform);
        // Prepared before it is stored: while it prepares, this sliceable's own hook cuts the mesh.
        auto cached = std::make_shared<SliceableCached>(this, SliceableCached::CacheOptions());
        cached->PrepareEntireCache(*context.zAreas);
        hybridCache = cached;
        // Drops the slicers built during the preparation, so that none goes on reading the
        // standard storage after this block.
        slicer->SetMesh(mesh);
        slicer->SetTransform(transform);
    }
}

// Returns a second sliceable over the same mesh and transform, or null if a cache is in use or the
// slicer can't be doubled. Mesh and transform are handed on as plain pointers and must outlive the
// copy.
std::shared_ptr<ISliceable const> MSliceableStlBase::_OnCreateWorkerCopy() const
{
    if (sliceCache != nullptr || hybridCache)
        return nullptr;
    _Initialize();
    // MakeSibling checks the slicer's options and copies them with the type, so the current values
    // must be in place before the call.
    slicer->typeInfo = typeInfo;
    slicer->mergeTypeInfo = true;
    slicer->options = options;
    std::unique_ptr<MStlBaseOperatorCreateSlice> sibling = slicer->MakeSibling();
    if (sibling == nullptr)
        return nullptr;
    auto copy = std::make_shared<MSliceableStlBase>(mesh, transform);
    copy->typeInfo = typeInfo;
    copy->options = options;
    copy->createThickness = createThickness;
    copy->thickness = thickness;
    // Marks the copy as ready; otherwise its first use would replace the sibling slicer with a new
    // one and compute the extremes again.
    copy->initialised = true;
    std::copy(std::begin(extremes), std::end(extremes), std::begin(copy->extremes));
    copy->slicer = std::move(sibling);
    return copy;
}

bool MSliceableStlBase::_OnPreSliceCheck(ContextPreSliceCheck& context) const
{
    // Bad edges matter only where closed contours are expected, so a mesh cut as not solid passes
    // unchecked.
    if (options.notSolid)
        return true;
    MStlSurfaceBorder* bad = Writable(mesh)->GetBorderBadEdges(true);
    if (bad == nullptr || bad->GetNumPoints() == 0)
        return true;
    context.errors.push_back("Bad edges detected.");
    return false;
}

bool MSliceableStlBase::_OnSliceContext(ContextSlice& context) const
{
    // A context without a target slice has nothing to fill.
    if (context.target == nullptr)
        return false;
    M2DSlice& target = *context.target;
    if (sliceCache != nullptr && sliceCache->GetSlice(target, context.zArea, AsMatrix(transform)))
        return true;
    _Initialize();
    // Areas that merely touch the mesh are still cut: with z from 0 to 1000, the area 1000 to 1020
    // goes on, while 1001 to 1020 ends here with true and no geometry.
    if (context.zArea.zTop < extremes[2])
        return true;
    if (context.zArea.zBottom > extremes[5])
    {
        // Above the top the prepared slices are given up, which suits requests in rising order. A
        // lower area asked for afterwards goes to the slicer instead.
        hybridCache.reset();
        return true;
    }
    if (hybridCache)
    {
        // The cache slices through this sliceable's own hook while it is being prepared; afterwards
        // every request is answered from it.
        std::shared_ptr<SliceableCached> cached = hybridCache;
        // The local pointer keeps the cache alive for this call even if hybridCache is reset
        // meanwhile.
        cached->SliceContext(context);
    }
    else
    {
        // Type, area and options are handed over before each cut, since Slice reads them, and the
        // first call also sorts the graph edges by thickness with these options. The target is
        // taken away again so that the slicer keeps no pointer to the caller's slice.
        slicer->typeInfo = typeInfo;
        slicer->mergeTypeInfo = true;
        slicer->target = &target;
        slicer->SetSliceArea(context.zArea);
        slicer->options = options;
        slicer->Slice(true);
        slicer->target = nullptr;
        // Thickens before storing, so a slice found in the cache is returned above without a
        // second thickening.
        if (createThickness)
            _CreateThickness(target);
        if (sliceCache != nullptr)
            sliceCache->SetSlice(target, context.zArea, AsMatrix(transform));
    }
    // An open contour is reported as an error, yet the slice is kept and the result stays true.
    if (!options.notSolid && !target.GetBorderComponent().GetIsClosed())
        context.errors.push_back("Unexpected open contour detected.");
    return true;
}

// Turns lines and points into areas of the given thickness. Vectors become contours first, so that
// one offset handles them along with the border. Halving is integer division: a thickness of 101
// gives 50 on each side.
void MSliceableStlBase::_CreateThickness(M2DSlice& slice) const
{
    if (!createThickness || thickness == 0)
        return;
    std::int64_t const half = thickness / 2;
    {
        auto border = slice.GetBorderUpdate();
        {
            auto vectors = slice.GetVectorsUpdate();
            M2DSliceUtilities::ConvertVectorsToContours(*vectors, *border);
            vectors->Clear();
        }
        // Every line becomes a closed ring of zero area: a closed contour gets a reversed twin, an open
        // one runs back over its inner points.
        M2DSliceContour* const last = border->GetLastContour();
        // Twins are appended behind last, and the loop stops there. Without that stop it would
        // reach the twins and give them twins in turn, without end.
        for (M2DSliceContour* c = border->GetFirstContour(); c != nullptr; c = c->GetNextContour())
        {
            if (c->IsClosed())
            {
                M2DSliceContour* twin = border->AddNewContour();
                *twin = *c;
                twin->Reverse();
                twin->SetOuter(!c->IsOuter());
            }
            else
            {
                // An open contour A B C D gets C and B appended and closes as A B C D C B. With
                // two points, closing alone already leads back from B to A.
                std::uint64_t const n = c->GetNumPoints();
                if (n > 2)
                {
                    std::vector<M2DSliceContourPoint const*> inner;
                    M2DSliceContourPoint const* p = c->GetFirstPoint()->next;
                    for (std::uint64_t i = 1; i + 1 < n; ++i, p = p->next)
                        inner.push_back(p);
                    std::vector<std::pair<std::int64_t, std::int64_t>> back;
                    for (auto it = inner.rbegin(); it != inner.rend(); ++it)
                        back.emplace_back((*it)->x, (*it)->y);
                    // The coordinates were copied out first because appending changes the point
                    // list that the walk above follows.
                    for (auto const& xy : back)
                        c->AppendPoint(xy.first, xy.second);
                }
                c->SetClosed(true);
                c->SetOuter(true);
            }
            if (c == last)
                break;
        }
        M2DSliceUtilities::M2dOffsetParameters const rounded =
            M2DSliceUtilities::GetDefaultOffsetParametersRounded();
        // The rings have no area of their own, so moving their boundary by half on each side gives
        // the full thickness.
        M2DSliceUtilities::Offset2D(*border, static_cast<long>(-half), &rounded);
        auto points = slice.GetPointsUpdate();
        for (M2DSlicePointBlock const* b = points->GetFirstBlock(); b != nullptr; b = b->next)
            for (unsigned long i = 0; i < b->size(); ++i)
            {
                // Squares are added after the offset, which would otherwise enlarge them again.
                // With half = 50, the point (1000, 2000) becomes the square from (950, 1950) to
                // (1050, 2050).
                M2DSliceContour* square = border->AddNewContour();
                square->SetTypeInfo(b->GetTypeInfo());
                M2DSlicePoint const& q = (*b)[i];
                M2DSliceUtilities::CreateRectangle(*square, q.x - half, q.y - half, q.x + half, q.y + half);
            }
        points->Clear();
    }
}

bool MStlBaseOperatorCreateSliceStack::Operate(std::shared_ptr<TrevSDK::Common::IProgressDelegate> delegate)
{
    if (mesh == nullptr)
        throw std::invalid_argument("Mesh slice-stack operator has no mesh");
    // Switching first lets the whole run cut from standard storage, without the preparation for a
    // mesh on disk.
    mesh->GetHybrid().SwitchToStandard(nullptr);
    MSliceableStlBase sliceable(mesh, transform);
    sliceable.GetOptions().notSolid = notSolid;
    sliceable.GetOptions().vectorBlockPerContour = vectorBlockPerContour;
    sliceable.SetTypeInfo(typeInfo);
    MOperatorCreateSliceStack stack;
    stack.SetTarget(target);
    // The stack operator gets a pointer to a local object, which is valid because Operate runs
    // before this method returns.
    stack.sliceable = &sliceable;
    stack.progressFormat = progressFormat;
    stack.zAreaTypeInfo = zAreaTypeInfo;
    return stack.Operate(std::move(delegate));
}
