/*
 * Places meshes in a box-shaped volume by working on voxel copies of them. A run checks its input,
 * picks one voxel size for all parts, voxelizes the transformed meshes and hands them either to
 * the even distribution or to the nester search. The voxel positions are then converted back to
 * mesh units and joined to each part's own transform, after an optional interlocking check. Parts
 * that found no place are moved aside, and placed parts can be aligned to layers. The stored
 * solution is replaced as the very last step, and the result is 0 for success, 1 for a failed run
 * and 2 for rejected input.
 */
#include "analysis/nesting/MUserOperatorNesterForCorvane.h"

#include "analysis/nesting/LayerAligner.h"
#include "analysis/nesting/UserOperatorUtils.h"
#include "analysis/nesting/voxel/OperatorDistributeEvenly.h"
#include "analysis/nesting/voxel/PartVoxelizer.h"
#include "analysis/nesting/voxel/VoxelBasedInterlockingChecker.h"
#include "analysis/nesting/voxel/VoxelGrid.h"
#include "triangles/data/mesh/MStlBase.h"

#include <algorithm>
#include <climits>
#include <new>

using namespace NesterImpl;
using P = MMPoint3dIntegerTypes<long>;
using Op = MUserOperatorNesterForCorvane;

// Ties a part's voxels to the record given to the nester. The record's voxelObject points into
// voxelizedPart, so this object must keep its address and outlive the run; that is why the parts
// are held through unique_ptr, where growth of the vector does not move them.
struct Op::NesterInputPart
{
    VoxelizedPart voxelizedPart;
    std::shared_ptr<Nester::InputPart> nesterPart = std::make_shared<Nester::InputPart>();
};

namespace
{
constexpr unsigned int kLastMode = 9;
// Distance in mesh units between the volume's origin in X and the parts that were not placed.
constexpr long kParkingGap = 500000;

bool IsEvenDistribution(Op::ENestingMode mode)
{
    return mode == Op::DistributeEvenly || mode == Op::DistributeEvenlyOnFloor;
}

// Relies on both enums using the same numbers for 0 to 6. Any other value becomes AnyOrientation,
// the choice without restriction.
Nester::InputPart::FreedomRestrictions Convert(Op::EFreedomRestrictions r)
{
    int const v = static_cast<int>(r);
    return v >= 0 && v <= 6 ? static_cast<Nester::InputPart::FreedomRestrictions>(v) : Nester::InputPart::AnyOrientation;
}

MMTransformMatrix Translation(double x, double y, double z)
{
    MMTransformMatrix m;
    m.MakeTranslation(MMPoint3d<double>(x, y, z));
    return m;
}

// The volume's box grown by one voxel on every side.
M3DBoundingBox<long> VoxelizedBox(Op::ContainerParams const& c, int voxel)
{
    M3DBoundingBox<long> box(c.origin.x, c.origin.x + c.dimensions.x, c.origin.y, c.origin.y + c.dimensions.y, c.origin.z,
                             c.origin.z + c.dimensions.z);
    PartVoxelizer::ChangeContainerParams(box, static_cast<unsigned long>(voxel), static_cast<unsigned long>(voxel));
    return box;
}

// The size is in voxels. Mode 6 combines the flags of modes 2 and 3, mode 7 those of 4 and 5, and
// mode 8 those of all four; modes not listed get the plain box.
std::shared_ptr<Container> MakeContainer(unsigned int mode, P const& d)
{
    switch (mode)
    {
    case 2: return std::make_shared<BoxContainerMultipurpose<true, false, false, false, false, false>>(d);
    case 3: return std::make_shared<BoxContainerMultipurpose<false, false, true, false, false, false>>(d);
    case 4: return std::make_shared<BoxContainerMultipurpose<false, true, false, false, false, false>>(d);
    case 5: return std::make_shared<BoxContainerMultipurpose<false, false, false, true, false, false>>(d);
    case 6: return std::make_shared<BoxContainerMultipurpose<true, false, true, false, false, false>>(d);
    case 7: return std::make_shared<BoxContainerMultipurpose<false, true, false, true, false, false>>(d);
    case 8: return std::make_shared<BoxContainerMultipurpose<true, true, true, true, false, false>>(d);
    default: return std::make_shared<BoxContainer>(d);
    }
}

// Priorities when starting from the current place: 10 for a part inside the volume that shares no voxel,
// 0 for a part not inside, -1 otherwise; fixed parts are taken out last, small parts first.
void SetPriorities(std::vector<std::unique_ptr<Op::NesterInputPart>>& parts, Container& container)
{
    std::vector<int> priority(parts.size(), -1);
    M3DBoundingBox<long> const c = container.GetDimensions(container.GetMaximalHeight());
    VoxelGrid grid(P{std::max(0L, c[1]), std::max(0L, c[3]), std::max(0L, c[5])}, P{10, 10, 10});
    Orientation const& identity = Nester::m_orientations.Identity();
    // A box with a minimum above its maximum is empty, and then no part counts as inside.
    bool const empty = c[0] > c[1] || c[2] > c[3] || c[4] > c[5];
    for (std::size_t i = 0; i < parts.size(); ++i)
    {
        Nester::InputPart const& n = *parts[i]->nesterPart;
        M3DBoundingBox<long> b = n.voxelObject->GetBoundingBox();
        bool inside = !empty;
        for (int a = 0; a < 3; ++a)
        {
            b[2 * a] += n.position[a];
            b[2 * a + 1] += n.position[a];
            inside = inside && c[2 * a] <= b[2 * a] && b[2 * a + 1] <= c[2 * a + 1];
        }
        if (!inside)
            priority[i] = 0;
        // All parts must be in the grid before the first one is taken out, since the removal below
        // tells whether a part still shares voxels with the others.
        grid.PutVoxelObjectTrim(*n.voxelObject, n.position, identity);
    }
    std::vector<std::size_t> order(parts.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    auto fixed = [&](std::size_t i) { return parts[i]->nesterPart->freedomRestrictions == Nester::InputPart::Fixed; };
    // The order decides which part of an overlapping pair keeps its place. The one taken out first
    // still sees the overlap and stays at -1, while the later one may find itself alone and get
    // 10. So a small part gives way to a large one, and a movable part to a fixed one. Parts
    // outside the volume leave before the other movable parts, so that they do not spoil the
    // result of those inside.
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (fixed(a) != fixed(b))
            return !fixed(a);
        if ((priority[a] == 0) != (priority[b] == 0))
            return priority[a] == 0;
        return parts[a]->voxelizedPart.GetVoxelObject().GetVolume() < parts[b]->voxelizedPart.GetVoxelObject().GetVolume();
    });
    for (auto i : order)
    {
        Nester::InputPart const& n = *parts[i]->nesterPart;
        if (grid.RemoveVoxelObjectTrim(*n.voxelObject, n.position, identity) == 0 && priority[i] == -1)
            priority[i] = 10;
    }
    for (std::size_t i = 0; i < parts.size(); ++i)
        parts[i]->nesterPart->priority = priority[i];
}
} // namespace

// The returned index comes back as partIndex in the solution.
std::size_t Op::AddPart(InputPart const& part)
{
    m_parts.push_back(part);
    return m_parts.size() - 1;
}

// Returns 2 for the first rule broken, otherwise 0. The cast to unsigned also rejects negative
// modes. Search modes need at least one stop condition, while the even distribution does without.
// An interval of 0 passes here, but the run fails later if the voxel size comes out as 0.
int Op::_CheckInputParameters() const
{
    if (!m_container || !m_nesting || !m_stop || m_parts.empty())
        return 2;
    if (static_cast<unsigned int>(m_nesting->mode) > kLastMode)
        return 2;
    if (!IsEvenDistribution(m_nesting->mode) && !m_stop->heightTarget && !m_stop->densityTarget && !m_stop->timeLimit)
        return 2;
    if (m_container->zMinAlignLayerThickness && *m_container->zMinAlignLayerThickness <= 0)
        return 2;
    for (auto const& p : m_parts)
        if (p.interval < 0 || p.mesh == nullptr)
            return 2;
    return 0;
}

// Takes half of the smallest interval, rounded down: intervals 10 and 7 give 5 and 3, so the voxel
// is 3. An interval below 2 gives 0, which the caller treats as failure. The part list must not be
// empty, or the starting INT_MAX would remain.
int Op::_ChooseVoxelSize(std::vector<InputPart> const& parts, ContainerParams const& container, ENestingMode mode)
{
    int voxel = INT_MAX;
    for (auto const& p : parts)
        voxel = std::min(voxel, p.interval / 2);
    if (voxel <= 0)
        return 0;
    if (IsEvenDistribution(mode))
    {
        long const m = std::min({container.dimensions.x, container.dimensions.y, container.dimensions.z});
        int const m32 = static_cast<int>(std::clamp(m, static_cast<long>(INT_MIN), static_cast<long>(INT_MAX)));
        // Even distribution limits the shortest side to about 100 voxels. With a side of 1000 and
        // a voxel of 3, 333 is too many and the voxel becomes 10. This step only makes voxels
        // coarser.
        if (m32 / voxel > 100)
            voxel = m32 / 100;
    }
    return voxel;
}

int Op::Operate()
{
    try
    {
        return _Operate();
    }
    catch (...)
    {
        return 1; // no exception leaves the operator; the earlier solution stays
    }
}

int Op::_Operate()
{
    if (int const rc = _CheckInputParameters())
        return rc;
    // The run works on copies: the stored parts, volume and stop conditions stay as the caller set them.
    std::vector<InputPart> input = m_parts;
    ContainerParams container = *m_container;
    StopConditions stop = *m_stop;
    NestingParams const nesting = *m_nesting;
    unsigned int const mode = static_cast<unsigned int>(nesting.mode);
    boost::optional<int> const layer = container.zMinAlignLayerThickness;
    // The alignment at the end shifts parts one by one, so the layer thickness is added to the
    // interval beforehand. This comes before the voxel size is chosen and affects it: interval 4
    // with layer 3 gives 7, hence a voxel of 3 instead of 2.
    if (layer)
        for (auto& p : input)
            p.interval = static_cast<int>(std::min<long>(INT_MAX, static_cast<long>(p.interval) + *layer));

    int const voxel = _ChooseVoxelSize(input, container, nesting.mode);
    if (voxel <= 0)
        return 1;
    M3DBoundingBox<long> const grown = VoxelizedBox(container, voxel);
    // Lower corner of the voxel grid in mesh units. Voxel positions are converted back from this
    // point at the end.
    P const gridOrigin{grown[0], grown[2], grown[4]};

    std::vector<std::unique_ptr<NesterInputPart>> parts;
    // When starting from the current place, parts and volume share one origin, so that position 0
    // means the place where the part is now.
    P const voxelOrigin = nesting.startFromCurrent ? gridOrigin : P{gridOrigin.x - 10, gridOrigin.y - 10, gridOrigin.z - 10};
    std::vector<UserOperatorUtils::Triangle> triangles;
    for (auto const& p : input)
    {
        auto part = std::make_unique<NesterInputPart>();
        Nester::InputPart& n = *part->nesterPart;
        n.position = P{0, 0, 0};
        n.useInitialPlacement = nesting.startFromCurrent;
        n.freedomRestrictions = Convert(p.freedomRestrictions);
        // The part's own transform is already applied to these triangles, so the voxel placement
        // found later is a move on top of it.
        UserOperatorUtils::GetStlTriangles(triangles, *p.mesh, p.transform);
        PartVoxelizer voxelizer;
        voxelizer.SetParams({voxel, p.interval / 2, true, false});
        voxelizer.SetOrigin(voxelOrigin);
        voxelizer.SetOutputPart(&part->voxelizedPart);
        voxelizer.Operate(triangles.data(), triangles.data() + triangles.size());
        n.voxelObject = &part->voxelizedPart.GetVoxelObject();
        parts.push_back(std::move(part));
    }

    // These modes cut the volume's height to what the tallest part needs. A freely turnable part
    // counts with its longest side, the others with their present height. With a voxel of 5, a
    // part of 30 by 10 by 8 voxels needs 150 units if free and 40 if not. The volume never gets
    // higher than the caller asked.
    if (mode >= 2)
    {
        long h = 0;
        for (auto const& part : parts)
        {
            auto const b = part->voxelizedPart.GetVoxelObject().GetBoundingBox();
            if (!VoxelObject::IsValid(b))
                continue;
            if (part->nesterPart->freedomRestrictions == Nester::InputPart::AnyOrientation)
                h = std::max({h, b[1] - b[0], b[3] - b[2], b[5] - b[4]});
            else
                h = std::max(h, b[5] - b[4]);
        }
        container.dimensions.z = std::min(container.dimensions.z, h * voxel);
    }
    M3DBoundingBox<long> const box = VoxelizedBox(container, voxel);
    // The height may have changed above, so the size in voxels comes from a newly computed box.
    P const size{(box[1] - box[0]) / voxel, (box[3] - box[2]) / voxel, (box[5] - box[4]) / voxel};
    std::shared_ptr<Container> const voxelContainer = MakeContainer(mode, size);

    Nester::OutputSolution solution;
    if (IsEvenDistribution(nesting.mode))
    {
        OperatorDistributeEvenly distribute;
        for (auto const& part : parts)
            distribute.AddPart(*part->nesterPart);
        OperatorDistributeEvenly::Params params;
        M3DBoundingBox<long> const d = voxelContainer->GetDimensions(voxelContainer->GetMaximalHeight());
        params.sizeX = d[1];
        params.sizeY = d[3];
        params.sizeZ = d[5];
        params.cylindrical = false;
        if (stop.timeLimit)
            params.timeLimit = *stop.timeLimit;
        params.maxNumThreads = 4;
        params.keepPartsOnFloor = mode == DistributeEvenlyOnFloor;
        distribute.SetParams(params);
        // A failed distribution is a failure, not an empty success.
        if (distribute.Operate() != 0)
            return 1;
        solution = distribute.GetSolution();
    }
    else
    {
        if (nesting.startFromCurrent)
        {
            try
            {
                SetPriorities(parts, *voxelContainer);
            }
            catch (std::bad_alloc const&)
            {
                return 1;
            }
        }
        Nester nester;
        nester.SetMaxNumThreads(4);
        nester.SetParams({true, false, 0, mode >= 2});
        if (mode >= 2)
            stop.heightTarget.reset();
        std::vector<double> volumes;
        // Volumes follow the input order, so they share their index with the parts.
        for (auto const& p : input)
            volumes.push_back(p.mesh->Volume());
        nester.SetProgressController(
            std::make_shared<NesterProgressController>(nester, stop, voxelContainer, volumes, voxel, parts.size()));
        nester.SetContainer(voxelContainer);
        for (auto const& part : parts)
            nester.AddPart(part->nesterPart);
        // Only the value 1 counts as failure; after any other result the solution is read.
        if (nester.Operate() == 1)
            return 1;
        solution = nester.GetSolution();
    }

    // Interlocking: per input part, true when the check showed it can be lifted out.
    std::vector<bool> free(parts.size(), false);
    if (nesting.checkInterlocking && !solution.parts.empty())
    {
        VoxelBasedInterlockingChecker checker;
        std::vector<bool> answers;
        checker.SetFlagVector(answers);
        for (auto const& e : solution.parts)
        {
            Nester::InputPart const& n = *parts.at(e.partIndex)->nesterPart;
            checker.AddVoxelObjectWithPlacing(*n.voxelObject, e.position, *e.orientation,
                                              n.freedomRestrictions == Nester::InputPart::Fixed);
        }
        if (checker.Operate() == 0 && !answers.empty())
            for (std::size_t i = 0; i < solution.parts.size() && i < answers.size(); ++i)
                free[solution.parts[i].partIndex] = answers[i];
    }

    Solution out;
    out.height = voxel * solution.height;
    for (auto const& e : solution.parts)
    {
        Solution::PartInfo info;
        info.partIndex = e.partIndex;
        info.isPlaced = true;
        info.possiblyInterlocked = !free[e.partIndex];
        info.transform = input[e.partIndex].transform;
        // A fixed part stays exactly where it is; the others move by their voxel placement.
        if (parts[e.partIndex]->nesterPart->freedomRestrictions != Nester::InputPart::Fixed)
        {
            // The steps run in this order: move the voxel origin of the part to zero, turn it
            // there, then move it to its grid position. With voxel 5, position 12 and a grid
            // origin of -5, the part's origin lands at 12 * 5 - 5 = 55.
            P const o = parts[e.partIndex]->voxelizedPart.GetOrigin();
            info.transform.PreMultiply(Translation(-static_cast<double>(o.x), -static_cast<double>(o.y), -static_cast<double>(o.z)));
            info.transform.PreMultiply(e.orientation->GetMatrix());
            info.transform.PreMultiply(Translation(static_cast<double>(voxel * e.position.x + gridOrigin.x),
                                                   static_cast<double>(voxel * e.position.y + gridOrigin.y),
                                                   static_cast<double>(voxel * e.position.z + gridOrigin.z)));
        }
        out.parts.push_back(info);
    }
    // One shift serves all unplaced parts, so they keep their arrangement among themselves. It
    // needs the largest X over all of them, hence a separate pass first. With the volume at 0 and
    // a largest X of 200, the shift is -500200. LONG_MIN means that no points were found, and the
    // parts then stay where they are.
    long maxX = LONG_MIN;
    std::vector<P> points;
    for (auto i : solution.notPlacedParts)
    {
        UserOperatorUtils::GetStlPoints(points, *input[i].mesh, input[i].transform);
        for (auto const& p : points)
            maxX = std::max(maxX, p.x);
    }
    for (auto i : solution.notPlacedParts)
    {
        Solution::PartInfo info;
        info.partIndex = i;
        info.isPlaced = false;
        info.possiblyInterlocked = true; // never checked
        info.transform = input[i].transform;
        if (maxX != LONG_MIN)
            info.transform.PreMultiply(Translation(static_cast<double>(container.origin.x - maxX - kParkingGap), 0.0, 0.0));
        out.parts.push_back(info);
    }

    if (layer)
        for (auto& info : out.parts)
        {
            if (!info.isPlaced)
                continue;
            MMTransformMatrix m = info.transform;
            // Points are measured from the volume's origin, so the layers count from there and not
            // from the world's zero. The shift to the origin stays in the copy m; the part itself
            // receives just the aligner's transform.
            m.PreMultiply(Translation(-static_cast<double>(container.origin.x), -static_cast<double>(container.origin.y),
                                      -static_cast<double>(container.origin.z)));
            UserOperatorUtils::GetStlPoints(points, *input[info.partIndex].mesh, m);
            LayerAligner aligner;
            aligner.SetParams({*layer, MMTransformMatrix()});
            aligner.SetShiftFromPoints(points.begin(), points.end());
            info.transform.PreMultiply(aligner.GetTransform());
        }
    m_solution = out;
    return 0;
}
