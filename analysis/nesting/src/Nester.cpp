/*
 * Holds the groundwork of the voxel nesting search: unit steps, permitted orientations,
 * precomputed data per part, secondary penalties and the assembly of the result. PartData depends
 * on the nester's steps and container, so the container must be set before it is built. Its
 * per-step lists follow the order of m_steps, which the constructor fixes. The penalty manager
 * hides whether a function rates a whole solution or a single part.
 */
#include "analysis/nesting/voxel/Nester.h"

#include "analysis/nesting/voxel/VoxelObjectOps.h"

#include <algorithm>
#include <thread>

namespace NesterImpl
{
Orientation::Orientations const& Nester::m_orientations = GetOrientations();

Nester::Nester()
{
    // Steps change one or two coordinates by 1, which gives 6 + 12 = 18. The zero step and the 8
    // corner steps keep the index -1.
    m_stepIndex.fill(-1);
    for (long x = -1; x <= 1; ++x)
        for (long y = -1; y <= 1; ++y)
            for (long z = -1; z <= 1; ++z)
            {
                long const n = std::labs(x) + std::labs(y) + std::labs(z);
                if (n == 1 || n == 2)
                {
                    m_stepIndex[_StepKey(x, y, z)] = static_cast<int>(m_steps.size());
                    m_steps.emplace_back(x, y, z);
                }
            }
}

std::size_t Nester::AddPart(std::shared_ptr<InputPart> const& part)
{
    m_parts.push_back(part);
    return m_parts.size() - 1;
}

void Nester::SetSecondaryPenaltyCalculator(PartPenaltyFunction const& f, bool withHeight, bool whileAdding)
{
    // An empty function removes the calculator. Setting a function of either kind replaces the one
    // set before.
    m_secondary = f ? std::make_shared<SecondaryPenaltyCalculationManager>(f) : nullptr;
    m_optimizeSecondaryWithHeight = withHeight;
    m_secondaryWhileAdding = whileAdding;
}

void Nester::SetSecondaryPenaltyCalculator(SolutionPenaltyFunction const& f, bool withHeight, bool whileAdding)
{
    m_secondary = f ? std::make_shared<SecondaryPenaltyCalculationManager>(f) : nullptr;
    m_optimizeSecondaryWithHeight = withHeight;
    m_secondaryWhileAdding = whileAdding;
}

std::size_t Nester::_GetThreadCount() const
{
    auto const limit = static_cast<unsigned int>(m_maxThreads);
    return std::min(limit, std::thread::hardware_concurrency());
}

std::vector<Orientation const*> Nester::_GetAllowedOrientations(InputPart::FreedomRestrictions r)
{
    std::vector<unsigned long> ids;
    switch (r)
    {
    case InputPart::AnyOrientation:
        for (unsigned long i = 0; i < Orientation::Orientations::Count; ++i)
            ids.push_back(i);
        break;
    case InputPart::VerticalAxisKept: ids = {0, 8, 1, 9, 2, 10, 3, 11}; break;
    case InputPart::UprightQuarterTurns: ids = {0, 1, 2, 3}; break;
    case InputPart::HalfTurnsUprightOrFlipped: ids = {0, 2, 8, 10}; break;
    case InputPart::UprightHalfTurns: ids = {0, 2}; break;
    case InputPart::IdentityOnly: ids = {0}; break;
    // Fixed ends up here and gets an empty list, so PartData returns early for such parts.
    default: break;
    }
    std::vector<Orientation const*> out;
    for (auto id : ids)
        out.push_back(&m_orientations.GetOrientation(id));
    return out;
}

Nester::PartData::PartData(Nester& nester, InputPart const& part)
{
    auto const allowed = _GetAllowedOrientations(part.freedomRestrictions);
    if (allowed.empty() || part.voxelObject == nullptr)
        return;
    Container& container = *nester.m_container;
    int const maxHeight = container.GetMaximalHeight();
    auto const box = part.voxelObject->GetBoundingBox();
    for (Orientation const* o : allowed)
    {
        // This local hides the member of the same name, which is filled further down.
        auto const turned = o->ApplyTo(box);
        auto fits = [&](int h) {
            auto const d = container.GetDimensions(h);
            for (int k = 0; k < 3; ++k)
                if (d[2 * k + 1] - d[2 * k] < turned[2 * k + 1] - turned[2 * k])
                    return false;
            return true;
        };
        // Finds the lowest height whose container box holds the turned part, assuming that a
        // height which fits also fits above. With a maximum of 7 and a fit from 5 on, it tries 4
        // (no), 6 (yes) and 5 (yes). If nothing fits, low ends at maxHeight + 1 and the
        // orientation is dropped.
        int low = 0;
        int high = maxHeight + 1;
        while (low < high)
        {
            int const mid = (low + high) / 2;
            if (fits(mid))
                high = mid;
            else
                low = mid + 1;
        }
        if (low <= maxHeight)
            allowedOrientations.emplace_back(o, low);
    }
    VoxelObjectDeltaCalculator delta;
    delta.SetInput(part.voxelObject);
    delta.PreOperate();
    deltaObjects.resize(nester.m_steps.size());
    for (std::size_t i = 0; i < nester.m_steps.size(); ++i)
        delta.GetOutput(&deltaObjects[i], nester.m_steps[i]);

    // The orientations the search places the part in, turned once while they stay small.
    std::vector<Orientation const*> used;
    for (auto const& [o, h] : allowedOrientations)
        used.push_back(o);
    // The starting orientation may be one that is not allowed or does not fit, but it is prepared
    // as well.
    if (part.orientation && std::find(used.begin(), used.end(), part.orientation) == used.end())
        used.push_back(part.orientation);
    std::size_t perOrientation = part.voxelObject->GetBoxes().size();
    for (auto const& d : deltaObjects)
        perOrientation += 2 * d.GetBoxes().size();
    // Deltas count twice, since they are stored as gained and as left: 100 boxes and 300 delta
    // boxes make 700 per orientation, or 2800 for four. Above the limit nothing is turned ahead,
    // and the entries of turned stay null.
    if (perOrientation * used.size() > kMaxTurnedBoxes)
        return;
    auto const& steps = nester.m_steps;
    for (Orientation const* o : used)
    {
        if (o->GetId() >= turned.size() || turned[o->GetId()])
            continue;
        auto t = std::make_unique<Turned>();
        t->orientation = o;
        t->object = TurnedObject(*part.voxelObject, *o);
        t->gained.reserve(steps.size());
        t->left.reserve(steps.size());
        for (auto const& d : steps)
        {
            // A step in the container is translated into the part's own frame. If the orientation
            // takes x to y, the step (0, 1, 0) becomes s = (1, 0, 0). The left list reuses the
            // delta of the opposite step, here (-1, 0, 0), so no second calculation is needed.
            auto const s = o->Inverse().ApplyTo(d);
            t->gained.emplace_back(deltaObjects[nester._StepIndex(s)], *o);
            t->left.emplace_back(deltaObjects[nester._StepIndex({-s.x, -s.y, -s.z})], *o);
        }
        turned[o->GetId()] = std::move(t);
    }
}

Nester::OutputSolution Nester::GetSolution() const
{
    OutputSolution out;
    // Fixed parts come first, with identity orientation and their given position, so entries are
    // not sorted by index and must be matched through partIndex.
    for (std::size_t i = 0; i < m_parts.size(); ++i)
        if (m_parts[i]->freedomRestrictions == InputPart::Fixed)
            out.parts.push_back({i, &m_orientations.Identity(), m_parts[i]->position});
    out.parts.insert(out.parts.end(), m_best.parts.begin(), m_best.parts.end());
    out.height = m_best.height;
    out.notPlacedParts = m_notPlaced;
    return out;
}

std::wstring Nester::Solution::_DebugSerialize() const
{
    std::wstring out = std::to_wstring(height) + L"\n" + std::to_wstring(parts.size()) + L"\n";
    for (auto const& p : parts)
        out += std::to_wstring(p.partIndex) + L" " + std::to_wstring(p.orientation->GetId()) + L" (" +
               std::to_wstring(p.position.x) + L"," + std::to_wstring(p.position.y) + L"," +
               std::to_wstring(p.position.z) + L")\n";
    return out;
}

double Nester::SecondaryPenaltyCalculationManager::GetPenalty(Solution const& s) const
{
    if (m_solution)
        return m_solution(s);
    double sum = 0.0;
    for (auto const& e : s.parts)
        sum += m_part(e.partIndex, e.position, *e.orientation);
    return sum;
}

double Nester::SecondaryPenaltyCalculationManager::GetPenalty(Solution const& s, Solution::PartInfo const& entry) const
{
    if (m_solution)
        return m_solution(s);
    return m_part(entry.partIndex, entry.position, *entry.orientation);
}

double Nester::SecondaryPenaltyCalculationManager::GetAddedPenalty(Penalty const& current, Solution const& s,
                                                                   std::size_t part, MMPoint3dIntegerTypes<long> const& p,
                                                                   Orientation const& r,
                                                                   MMPoint3dIntegerTypes<long> const& p2,
                                                                   Orientation const& r2) const
{
    // A solution function has to rate a changed copy as a whole, so current must be the penalty of
    // s. A part function needs two calls: 7.5 after and 9.0 before give -1.5.
    if (m_solution)
        return m_solution(_GetModifiedSolution(s, part, p2, r2)) - current.secondary;
    double const after = m_part(part, p2, r2);
    double const before = m_part(part, p, r);
    return after - before;
}

Nester::Solution Nester::SecondaryPenaltyCalculationManager::_GetModifiedSolution(Solution const& s, std::size_t part,
                                                                                  MMPoint3dIntegerTypes<long> const& p,
                                                                                  Orientation const& r)
{
    Solution copy = s;
    for (auto& e : copy.parts)
        if (e.partIndex == part)
        {
            e.position = p;
            // The copy stores the address of r, so r has to outlive it. If the part is not in the
            // solution, the copy stays equal to s.
            e.orientation = &r;
            break;
        }
    return copy;
}
} // namespace NesterImpl
