/*
 * Voxelises the added parts and nests them in a box or sphere in one or more passes, a later pass
 * starting from the placement the former one left. Operate wraps _Operate, which checks the input,
 * sets m_voxelSize, voxelises on several threads and then runs the passes. The index of a part is
 * the same in m_parts, in the voxelised list and in the nester input. Container dimensions are
 * counted in voxels, so m_voxelSize has to be chosen before them. The result goes to m_solution,
 * which GetSolution copies out.
 */
#include "analysis/nesting/MUserOperatorSubnester.h"

#include "analysis/nesting/UserOperatorUtils.h"
#include "analysis/nesting/voxel/MultithreadedLoop.h"
#include "analysis/nesting/voxel/PartVoxelizer.h"
#include "common/progress/ProgressReporters.h"
#include "common/shared/MInternalUnits.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <thread>

using namespace NesterImpl;
using TrevSDK::Common::BranchingProgressReporter;
using TrevSDK::Common::IncrementalProgressReporter;
using P = MMPoint3dIntegerTypes<long>;

namespace
{
char const* const kScope = "Subnesting";

Nester::InputPart::FreedomRestrictions ConvertFreedomRestrictions(MUserOperatorSubnester::EFreedomRestrictions r)
{
    // Values cross over by number, so 0 to 5 must mean the same in both enumerations. Others, such
    // as 6 or -1, become AnyOrientation.
    int const v = static_cast<int>(r);
    return v >= 0 && v <= 5 ? static_cast<Nester::InputPart::FreedomRestrictions>(v) : Nester::InputPart::AnyOrientation;
}

std::shared_ptr<Container> GetContainer(MUserOperatorSubnester::EContainerType type, P const& d)
{
    // The template flags come in pairs for x, y and z, and the second of a pair is true where the
    // type includes that axis: XZ sets it for x and z and leaves y false.
    switch (type)
    {
    case MUserOperatorSubnester::XYZ: return std::make_shared<BoxContainerMultipurpose<false, true, false, true, false, true>>(d);
    case MUserOperatorSubnester::XY: return std::make_shared<BoxContainerMultipurpose<false, true, false, true, false, false>>(d);
    case MUserOperatorSubnester::XZ: return std::make_shared<BoxContainerMultipurpose<false, true, false, false, false, true>>(d);
    case MUserOperatorSubnester::YZ: return std::make_shared<BoxContainerMultipurpose<false, false, false, true, false, true>>(d);
    case MUserOperatorSubnester::X: return std::make_shared<BoxContainerMultipurpose<false, true, false, false, false, false>>(d);
    case MUserOperatorSubnester::Y: return std::make_shared<BoxContainerMultipurpose<false, false, false, true, false, false>>(d);
    case MUserOperatorSubnester::Z: return std::make_shared<BoxContainerMultipurpose<false, false, false, false, false, true>>(d);
    case MUserOperatorSubnester::SphereContainer:
    {
        // The longest dimension is used, with the centre at half of it on each axis: 10, 7 and 8
        // give 10 and the centre (5, 5, 5).
        long const n = std::max({d.x, d.y, d.z});
        double const c = static_cast<double>(n) / 2.0;
        return std::make_shared<NesterImpl::SphereContainer>(n, MMPoint3d<double>(c, c, c));
    }
    }
    return nullptr;
}
} // namespace

MUserOperatorSubnester::MUserOperatorSubnester() = default;
MUserOperatorSubnester::~MUserOperatorSubnester() = default;

std::size_t MUserOperatorSubnester::AddPart(InputPart const& part)
{
    m_parts.push_back(part);
    return m_parts.size() - 1;
}

bool MUserOperatorSubnester::GetSolution(Solution& out) const
{
    if (!m_solution)
        return false;
    out = *m_solution;
    return true;
}

int MUserOperatorSubnester::_CheckInputParams() const
{
    if (m_parts.empty())
        return 1;
    if (!m_params)
        return 2;
    // With three given box sides there is no axis left to minimise. A sphere does not use the
    // sizes, so they are accepted there.
    if (m_params->subnestingType == Box && m_params->sizeX && m_params->sizeY && m_params->sizeZ)
        return 4;
    return 0;
}

int MUserOperatorSubnester::_ChooseOptimalVoxelSize() const
{
    // Half of the smallest spacing distance sets the resolution: 10 and 7 give 5 and 3, hence 3. A
    // distance of 0 or 1 halves to 0 and leads to the one-millimetre fallback.
    int s = INT_MAX;
    for (auto const& p : m_parts)
        s = std::min(s, p.GetDistance() / 2);
    // A negative spacing distance is no voxel size either.
    if (s <= 0)
        s = static_cast<int>(std::lround(TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm()));
    s = std::max(1, s);
    for (auto const& p : m_parts)
    {
        M3DBoundingBox<long> box;
        UserOperatorUtils::GetBoundingBox(box, p);
        if (box[1] < box[0])
            continue;
        for (int a = 0; a < 3; ++a)
        {
            long const e = std::labs(box[2 * a + 1] - box[2 * a]);
            // One long part coarsens the voxels for the whole run. If the limit were 100, e = 5000
            // and s = 20 would give 250 voxels, so s would become 50. This step cannot make s
            // smaller, because e / s above the limit implies that e / limit is at least s.
            if (e / s > MAX_LINEAR_PART_SIZE_IN_VOXELS)
                s = static_cast<int>(std::min<long>(INT_MAX, e / MAX_LINEAR_PART_SIZE_IN_VOXELS));
        }
    }
    return s;
}

int MUserOperatorSubnester::Operate()
{
    try
    {
        return _Operate();
    }
    catch (...)
    {
        return 3; // a failure inside the run reaches the caller as a code; the earlier solution stays
    }
}

int MUserOperatorSubnester::_Operate()
{
    if (int const rc = _CheckInputParams())
        return rc;
    m_voxelSize = _ChooseOptimalVoxelSize();
    // k counts the given sides. For a box the nesting weight is two units per pass: no given side
    // means four passes and 8, one means three and 6, two mean one and 2. Voxelising and the
    // interlocking check take one unit each, so the shares add up to 1.
    int const k = (m_params->sizeX ? 1 : 0) + (m_params->sizeY ? 1 : 0) + (m_params->sizeZ ? 1 : 0);
    int const w = k == 2 ? 2 : 2 * (4 - k);
    double const total = w + 2;

    BranchingProgressReporter progress(m_delegate, kScope, true);
    std::vector<VoxelizedPart> voxelized(m_parts.size());
    _VoxelizeParts(voxelized, progress.CreateNestedDelegate(1.0 / total));
    if (progress.IsCancelled())
        return 5;

    Nester::OutputSolution solution;
    // A failed pass gives 3, but a cancelled optimisation returns true, so that the check below
    // can report 5 instead.
    if (!_MinContainerVolumeOptimization(solution, voxelized, progress.CreateNestedDelegate(w / total)))
        return 3;
    if (progress.IsCancelled())
        return 5;

    // Replaced after both cancellation checks above, so a run cancelled there keeps the previous
    // solution.
    m_solution = Solution();
    _GenerateResultSolution(solution, voxelized);
    _PerformInterlockingCheck(solution, voxelized, progress.CreateNestedDelegate(1.0 / total));
    return 0;
}

bool MUserOperatorSubnester::_VoxelizeParts(std::vector<VoxelizedPart>& out,
                                            std::shared_ptr<TrevSDK::Common::IProgressDelegate> const& d) const
{
    IncrementalProgressReporter reporter(d, kScope, m_parts.size(), true);
    int const s = m_voxelSize;
    // hardware_concurrency may return 0, and the loop does no work with zero threads, hence the
    // lower bound of 1. A worker writes its voxels to out[i] alone, and the caller has already
    // sized the vector, so this needs no lock.
    PerformMultithreadedLoop(std::max(1u, std::thread::hardware_concurrency()), m_parts.size(),
                             [&](std::size_t i, std::size_t) {
                                 std::vector<UserOperatorUtils::Triangle> triangles;
                                 UserOperatorUtils::GetPartTriangles(triangles, m_parts[i]);
                                 PartVoxelizer voxelizer;
                                 voxelizer.SetParams({s, m_parts[i].GetDistance() / 2, true, true});
                                 voxelizer.SetOutputPart(&out[i]);
                                 voxelizer.Operate(triangles.data(), triangles.data() + triangles.size());
                                 ++reporter;
                                 return !reporter.IsCancelled();
                             });
    reporter = reporter.GetMaxValue();
    return !reporter.IsCancelled();
}

std::vector<MUserOperatorSubnester::EContainerType> MUserOperatorSubnester::_GetContainerTypesForMinimization() const
{
    // For a box the first entry covers the axes without a given size together, and the entries
    // after it take one of them at a time. With only sizeX given the list is YZ, Y, Z.
    if (m_params->subnestingType == Sphere)
        return {SphereContainer};
    bool const x = m_params->sizeX.has_value(), y = m_params->sizeY.has_value(), z = m_params->sizeZ.has_value();
    if (!x && !y && !z)
        return {XYZ, X, Y, Z};
    if (!x && !y)
        return {XY, X, Y};
    if (!x && !z)
        return {XZ, X, Z};
    if (!y && !z)
        return {YZ, Y, Z};
    if (!x)
        return {X};
    if (!y)
        return {Y};
    if (!z)
        return {Z};
    return {};
}

// Estimates a roomy starting container in voxels. For a sphere it also clears the three sizes in
// m_params, which is a lasting change to the parameters.
MMPoint3dIntegerTypes<long> MUserOperatorSubnester::_GetInitialContainerDimensions(std::vector<VoxelizedPart> const& parts)
{
    long volume = 0;
    for (auto const& p : parts)
        volume += p.GetVoxelObject().GetVolume();
    bool const sphere = m_params->subnestingType == Sphere;
    if (sphere)
    {
        m_params->sizeX.reset();
        m_params->sizeY.reset();
        m_params->sizeZ.reset();
    }
    boost::optional<long> const sizes[3] = {m_params->sizeX, m_params->sizeY, m_params->sizeZ};
    P dims{0, 0, 0};
    int k = 0;
    for (int a = 0; a < 3; ++a)
        if (sizes[a])
        {
            // A given side becomes whole voxels plus two: 100 at voxel size 5 gives 22. Dividing
            // the volume by it leaves what the open sides have to cover.
            dims[a] = *sizes[a] / m_voxelSize + 2;
            ++k;
            if (dims[a] > 0)
                volume /= dims[a];
        }
    if (k == 3)
        return dims;
    double const f = sphere ? 3.0 : k + 2.0;
    // The root of the remaining volume is enlarged by f. For a box with one side of 22 voxels and
    // parts of 2200 voxels, 100 remain, the root is 10, f is 3 and the edge becomes 30.
    long edge = static_cast<long>(f * std::pow(static_cast<double>(volume), 1.0 / (3 - k)));
    for (auto const& p : parts)
    {
        auto const b = p.GetVoxelObject().GetBoundingBox();
        if (!VoxelObject::IsValid(b))
            continue;
        // A long thin part needs more room than its volume suggests, so the edge is raised to at
        // least f times the largest part extent along an open axis.
        for (int a = 0; a < 3; ++a)
            if (!sizes[a])
                edge = std::max(edge, static_cast<long>(f * static_cast<double>(b[2 * a + 1] - b[2 * a])));
    }
    for (int a = 0; a < 3; ++a)
        if (!sizes[a])
            dims[a] = edge;
    return dims;
}

bool MUserOperatorSubnester::_MinContainerVolumeOptimization(Nester::OutputSolution& solution,
                                                             std::vector<VoxelizedPart> const& parts,
                                                             std::shared_ptr<TrevSDK::Common::IProgressDelegate> const& d)
{
    auto const types = _GetContainerTypesForMinimization();
    BranchingProgressReporter reporter(d, kScope, true);
    std::vector<VoxelObject const*> objects;
    for (auto const& p : parts)
        objects.push_back(&p.GetVoxelObject());
    bool result = true;
    for (std::size_t t = 0; t < types.size(); ++t)
    {
        P dims;
        if (t == 0)
            dims = _GetInitialContainerDimensions(parts);
        else if (solution.parts.empty())
            dims = {2, 2, 2};
        else
            dims = UserOperatorUtils::GetPartsBoxDimensions(solution, objects);

        // Built anew for each pass, so that a part the previous pass did not place carries no old
        // placement or priority.
        std::vector<std::shared_ptr<Nester::InputPart>> input;
        for (std::size_t i = 0; i < parts.size(); ++i)
        {
            auto in = std::make_shared<Nester::InputPart>();
            in->voxelObject = objects[i];
            in->freedomRestrictions = ConvertFreedomRestrictions(m_parts[i].freedomRestrictions);
            input.push_back(in);
        }
        for (auto const& e : solution.parts)
        {
            // _RunNester adds the parts in this order, so partIndex leads back into this list. An
            // index out of range throws, which Operate turns into 3.
            Nester::InputPart& in = *input.at(e.partIndex);
            in.position = e.position;
            in.orientation = e.orientation;
            in.useInitialPlacement = true;
            in.priority = 10;
        }
        // A failing pass does not end the loop: the next one starts from the solution it left, and
        // the failure is remembered for the return value.
        if (!_RunNester(solution, GetContainer(types[t], dims), input, reporter.CreateNestedDelegate(1.0 / types.size())))
            result = false;
        if (reporter.IsCancelled())
            return true;
    }
    return result;
}

bool MUserOperatorSubnester::_RunNester(Nester::OutputSolution& solution, std::shared_ptr<Container> const& container,
                                        std::vector<std::shared_ptr<Nester::InputPart>> const& parts,
                                        std::shared_ptr<TrevSDK::Common::IProgressDelegate> const& d) const
{
    Nester nester;
    IncrementalProgressReporter reporter(d, kScope, parts.size(), true);
    std::shared_ptr<Nester::ProgressController> controller;
    // A given iteration limit takes precedence over control by time. Both controllers use the
    // reporter, and the time-based one also the nester, so these two are created first.
    if (m_params->maxIterations)
        controller = std::make_shared<NesterProgressControllerIterationsBased>(*m_params->maxIterations, reporter);
    else
        controller = std::make_shared<NesterProgressControllerTimeBased>(
            reporter, m_params->subnestingType == Box ? MAX_TIME_BETWEEN_UPDATE_BOX : MAX_TIME_BETWEEN_UPDATE_SPHERE,
            parts.size(), nester);
    for (auto const& p : parts)
        nester.AddPart(p);
    nester.SetContainer(container);
    nester.SetParams({false, false, 0, false});
    nester.SetMaxNumThreads(MAX_NUM_THREADS);
    nester.SetProgressController(controller);
    int const rc = nester.Operate();
    solution = nester.GetSolution();
    reporter = reporter.GetMaxValue();
    return rc == 0;
}
