#include "slices/processing/M2DSliceOperatorOffsetCorrector.h"

#include "common/shared/MInternalUnits.h"
#include "slices/processing/M2DSliceBoolean.h"
#include "slices/processing/M2DSliceBooleanConversions.h"
#include "slices/processing/M2DSliceOffset.h"
#include "slices/slicedata/M2DSliceDebugUtilities.h"
#include "slices/slicedata/M2DSliceTypeEditing.h"

#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>
#include <string>
#include <vector>

namespace
{
std::mutex g_factoryLock;
boost::shared_ptr<M2DSliceMedialAxis::IMedialAxisCalculatorFactory> m_default_medial_axis_calculator_factory;
std::atomic<std::int64_t> g_debugCounter{0};

void* const kBlockedTag = reinterpret_cast<void*>(std::uintptr_t(1));

M2DSliceUtilities::M2dOffsetParameters CorrectorOffsetParameters()
{
    M2DSliceUtilities::M2dOffsetParameters p = M2DSliceUtilities::GetDefaultOffsetParametersRounded();
    p.thickness.value = std::llround(TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm() / 100.0);
    return p;
}

void Offset(M2DSliceContourLayer const& in, M2DSliceContourLayer& out, std::int64_t distance,
            M2DSliceUtilities::M2dOffsetParameters const& p)
{
    M2DSliceUtilities::Offset2D(in, out, static_cast<long>(distance), &p);
}

// Every contour as a zero-width outline: closed ones get a reversed twin (outer flag inverted); open
// ones of more than two points run back over their inner points; open ones are then closed and outer.
void MakeDoubleSided(M2DSliceContourLayer& layer)
{
    M2DSliceContourLayer result;
    while (M2DSliceContour* c = layer.TakeFirstContour())
    {
        result.AppendContour(c);
        if (c->IsClosed())
        {
            M2DSliceContour* twin = result.CreateNewContour();
            *twin = *c;
            twin->Reverse();
            twin->SetOuter(!c->IsOuter());
            result.AppendContour(twin);
            continue;
        }
        std::vector<std::pair<std::int64_t, std::int64_t>> inner;
        M2DSliceContourPoint const* p = c->GetFirstPoint();
        for (std::uint64_t i = 0; i < c->GetNumPoints(); ++i, p = p->next)
            if (i > 0 && i + 1 < c->GetNumPoints())
                inner.emplace_back(p->x, p->y);
        for (auto it = inner.rbegin(); it != inner.rend(); ++it)
            c->AppendPoint(it->first, it->second);
        c->SetClosed(true);
        c->SetOuter(true);
    }
    layer.Add(result, true);
}

void SetTags(M2DSliceContourLayer& layer, void* tag)
{
    for (M2DSliceContour* c = layer.GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        M2DSliceContourPoint* p = c->GetFirstPoint();
        for (std::uint64_t i = 0; i < c->GetNumPoints(); ++i, p = p->next)
            p->data = tag;
    }
}
} // namespace

M2DSliceOperatorOffsetCorrector::M2DSliceOperatorOffsetCorrector() = default;
M2DSliceOperatorOffsetCorrector::~M2DSliceOperatorOffsetCorrector() = default;

void M2DSliceOperatorOffsetCorrector::SetDefaultMedialAxisCalculatorFactory(
    boost::shared_ptr<M2DSliceMedialAxis::IMedialAxisCalculatorFactory> f)
{
    std::lock_guard<std::mutex> lock(g_factoryLock);
    m_default_medial_axis_calculator_factory = std::move(f);
}

void M2DSliceOperatorOffsetCorrector::_Debug(M2DSliceContourLayer const& layer, char const* label) const
{
    if (m_debugging.enabled)
        M2DSliceDebugUtilities::Add(layer, label);
}

bool M2DSliceOperatorOffsetCorrector::Operate()
{
    if (!m_calculator)
    {
        boost::shared_ptr<M2DSliceMedialAxis::IMedialAxisCalculatorFactory> factory = m_factory;
        if (!factory)
        {
            std::lock_guard<std::mutex> lock(g_factoryLock);
            factory = m_default_medial_axis_calculator_factory;
        }
        if (factory)
            m_calculator = factory->CreateMedialAxisCalculator();
        if (!m_calculator)
            return false;
    }
    if (m_original == nullptr)
        return false;
    M2DSliceContourLayer const& original = *m_original;
    if (m_debugging.enabled)
    {
        auto number = [](std::int64_t n) { return n < 0 ? (++g_debugCounter) * 1000 : n; };
        M2DSliceDebugUtilities::SetCurrentProject("DebugOffsetCorrector", number(m_debugging.project));
        if (m_debugging.scene != -1)
            M2DSliceDebugUtilities::SetCurrentScene("Scene_" + std::to_string(m_debugging.scene),
                                                    number(m_debugging.scene));
        _Debug(original, "Input");
        M2DSliceContourLayer empty;
        for (char const* label : {"Initial", "CorrectedResult", "AfterInsert", "BlockedPath", "BlockedPathOffset",
                                  "MedialAxisInput", "MedialAxis", "MedialAxisTrimmed", "SimulatedResult"})
            _Debug(empty, label);
        if (m_offset != nullptr)
            _Debug(*m_offset, "Initial");
    }
    m_blocked = std::make_unique<M2DSliceContourLayer>();
    m_resulting.reset();
    m_enlarged.reset();
    std::int64_t d = m_parameters.offsetDistance;
    std::int64_t const e = m_parameters.additionalOffset;
    m_aux.extensionReach = d;
    M2DSliceUtilities::M2dOffsetParameters const offsetParameters = CorrectorOffsetParameters();

    M2DSliceContourLayer* offsetBorder = m_offset;
    if (offsetBorder == nullptr)
    {
        m_ownedOffset = std::make_unique<M2DSliceContourLayer>();
        Offset(original, *m_ownedOffset, d + e, offsetParameters);
        offsetBorder = m_ownedOffset.get();
    }
    m_current = offsetBorder;
    if (e != 0)
    {
        d += e;
        m_enlarged = std::make_unique<M2DSliceContourLayer>();
        Offset(original, *m_enlarged, d, offsetParameters);
        m_current = m_enlarged.get();
    }
    m_aux.extensionReach = d + 500;

    M2DSliceOperatorIslandEvaluate evaluate;
    evaluate.SetBorderOriginal(original);
    evaluate.SetBorderOffset(*m_current);
    evaluate.SetParameters(static_cast<long>(d), m_parameters.angleThreshold);
    evaluate.Operate();
    evaluate.GetIslands(m_islands);

    if (m_parameters.correctSharpCorners)
        for (auto const& island : m_islands)
            if (island.status == M2DSliceOperatorIslandEvaluate::CornerBeyondLimit)
                _CorrectCorner(island, d);
    _MedialAxis(d);
    if (m_parameters.insertIntoOffset)
        _InsertBlockedPaths(e);
    else
    {
        M2DSliceContourLayer copy(*m_blocked);
        offsetBorder->Add(copy, true);
    }
    if (e != 0)
        d -= e;
    if (m_parameters.computeResultingBorder || m_debugging.enabled)
    {
        M2DSliceUtilities::M2dOffsetParameters p = offsetParameters;
        p.roundingLength = d / 50;
        p.doubleSided = true;
        p.makeDoubleSided = true;
        m_resulting = std::make_unique<M2DSliceContourLayer>();
        Offset(*offsetBorder, *m_resulting, -d, p);
        _Debug(*m_resulting, "SimulatedResult");
    }
    if (m_debugging.enabled)
        _Debug(*offsetBorder, "CorrectedResult");
    return true;
}

void M2DSliceOperatorOffsetCorrector::_CorrectCorner(M2DSliceOperatorIslandEvaluate::IsLand const& island,
                                                     std::int64_t d)
{
    if (island.closestPoints.size() != 1 || island.closestPoints.begin()->point == nullptr)
        return;
    M2DSliceContourPoint const& q = *island.closestPoints.begin()->point;
    M2DSliceContourPoint const& p = island.farPoint;
    double const dx = static_cast<double>(p.x - q.x), dy = static_cast<double>(p.y - q.y);
    double const ax = std::abs(dx), ay = std::abs(dy);
    if (ax == 0 && ay == 0)
        return;
    double const big = std::max(ax, ay), small = std::min(ax, ay);
    double const length = big * std::sqrt(1.0 + (small / big) * (small / big));
    if (!(length > 0))
        return;
    double const s = std::min(static_cast<double>(d) * m_parameters.correctionFactor, length);
    M2DSliceContour* path = m_blocked->AddNewContour();
    path->SetClosed(false);
    path->AppendPoint(q.x, q.y);
    if (s == length)
        path->AppendPoint(q.x, q.y);
    else
        path->AppendPoint(std::llround(static_cast<double>(p.x) - s * dx / length),
                          std::llround(static_cast<double>(p.y) - s * dy / length));
}

void M2DSliceOperatorOffsetCorrector::_MedialAxis(std::int64_t d)
{
    if (!m_calculator)
        return;
    M2DSliceContourLayer a;
    for (auto const& island : m_islands)
        if (island.status == M2DSliceOperatorIslandEvaluate::Other)
        {
            M2DSliceContour* c = a.CreateNewContour();
            *c = island.contour;
            a.AppendContour(c);
        }
    if (a.GetNumContours() == 0)
        return;
    M2DSliceUtilities::M2dOffsetParameters const parameters = CorrectorOffsetParameters();
    M2DSliceContourLayer grown, b;
    Offset(a, grown, -(d + 10000), parameters);
    M2DSliceUtilities::BooleanIntersect(grown, *m_original, b);
    M2DSliceUtilities::Offset2D(a, static_cast<long>(-d), &parameters);
    M2DSliceUtilities::Offset2D(a, 50, &parameters);

    M2DSliceContourLayer m;
    m_calculator->CalculateMedialAxis(b, m);
    _Debug(b, "MedialAxisInput");
    _Debug(m, "MedialAxis");
    for (M2DSliceContour* c = m.GetFirstContour(); c != nullptr; c = c->GetNextContour())
        if (!c->IsClosed() && c->GetNumPoints() > 1 && c->GetFirstPoint()->x == c->GetLastPoint()->x &&
            c->GetFirstPoint()->y == c->GetLastPoint()->y)
        {
            c->GetLastPoint()->x += 1;
            c->GetFirstPoint()->x -= 1;
        }
    M2DSliceContourLayer inside, outside;
    M2DSliceUtilities::BooleanTrim(m, a, inside, true);
    M2DSliceUtilities::BooleanTrim(inside, *m_current, outside, false);
    _Debug(outside, "MedialAxisTrimmed");
    _ExtendMedialAxis(outside);
    if (m_parameters.trimBlockedPath)
    {
        M2DSliceContourLayer t, kept;
        Offset(*m_original, t, m_parameters.trimThreshold, parameters);
        M2DSliceUtilities::BooleanTrim(outside, t, kept, true);
        outside.Clear();
        outside.Add(kept, true);
    }
    SetTags(outside, nullptr);
    m_blocked->Add(outside, true);
}

bool M2DSliceOperatorOffsetCorrector::_FindClosestPointOnOffset(M2DSliceContourLayer const& layer,
                                                                M2DSliceContourPoint const& point,
                                                                ClosestPoint& closest)
{
    double best = std::numeric_limits<double>::infinity();
    bool found = false;
    for (M2DSliceContour const* c = layer.GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        M2DSliceContourPoint const* p = c->GetFirstPoint();
        for (std::uint64_t i = 0; i < c->GetNumPoints(); ++i, p = p->next)
        {
            double const dx = static_cast<double>(p->x - point.x), dy = static_cast<double>(p->y - point.y);
            double const d2 = dx * dx + dy * dy;
            if (d2 < best)
            {
                best = d2;
                closest.contour = c;
                closest.point = p;
                closest.distance = std::sqrt(d2);
                found = true;
            }
        }
    }
    return found;
}

void M2DSliceOperatorOffsetCorrector::_ExtendMedialAxis(M2DSliceContourLayer& axes) const
{
    double const reach = 2.0 * static_cast<double>(m_aux.extensionReach);
    for (M2DSliceContour* c = axes.GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        if (c->IsClosed() || c->GetNumPoints() == 0)
            continue;
        ClosestPoint first, last;
        if (!_FindClosestPointOnOffset(*m_current, *c->GetFirstPoint(), first) ||
            !_FindClosestPointOnOffset(*m_current, *c->GetLastPoint(), last))
            continue;
        bool extendFirst = first.distance < reach, extendLast = last.distance < reach;
        if (first.point == last.point)
        {
            if (last.distance > first.distance)
                extendLast = false;
            else
                extendFirst = false;
        }
        if (extendFirst)
            c->_SetFirstPoint(c->InsertAfter(c->GetLastPoint(), first.point->x, first.point->y));
        if (extendLast)
            c->AppendPoint(last.point->x, last.point->y);
    }
}

void M2DSliceOperatorOffsetCorrector::_InsertBlockedPaths(std::int64_t e)
{
    if (m_parameters.splitOffset)
        SetTags(*m_blocked, kBlockedTag);
    if (e <= 0)
    {
        M2dBoolean graph;
        M2DSliceBooleanConversions::AddContourLayerLines(graph, *m_current, false, false, false);
        M2DSliceBooleanConversions::AddContourLayerLines(graph, *m_blocked, false, false, false);
        if (!m_parameters.oneWayBlockedPaths)
            M2DSliceBooleanConversions::AddContourLayerLines(graph, *m_blocked, true, false, false);
        M2DSliceBooleanConversions::MakeContourLayerPreferLeft(graph, *m_current, true, false, true);
    }
    else
        _ThickenBlockedPaths(e);
    if (m_parameters.splitOffset)
        M2DSliceUtilities::SplitContours(*m_current,
                                         boost::shared_ptr<SplitContourPredicateOffsetCorrector>(
                                             new SplitContourPredicateOffsetCorrector));
    _Debug(*m_current, "AfterInsert");
}

void M2DSliceOperatorOffsetCorrector::_ThickenBlockedPaths(std::int64_t e)
{
    _Debug(*m_blocked, "BlockedPath");
    M2DSliceContourLayer thick(*m_blocked);
    MakeDoubleSided(thick);
    M2DSliceContourLayer grown;
    Offset(thick, grown, -e, CorrectorOffsetParameters());
    M2DSliceUtilities::M2DBooleanOptions options;
    options.reduceResult = false;
    M2DSliceContourLayer* target = m_offset != nullptr ? m_offset : m_ownedOffset.get();
    M2DSliceUtilities::BooleanUnite(*target, grown, *target, &options);
    _Debug(grown, "BlockedPathOffset");
}

void M2DSliceOperatorOffsetCorrector::_AddContour(M2DSliceContourLayer const& layer)
{
    if (m_current == nullptr)
        return;
    M2DSliceContourLayer copy(layer);
    M2DSliceUtilities::SetType(copy, M2DSliceVectorTypeInfo(e2DSliceVectorTypeBorder));
    m_current->Add(copy, true);
}

bool SplitContourPredicateOffsetCorrector::IsSplitPoint(M2DSliceContourPoint const& point)
{
    return point.prev != nullptr && point.data != point.prev->data;
}

void SplitContourPredicateOffsetCorrector::OnNewContour(M2DSliceContourPoint const& start, M2DSliceContour& piece)
{
    piece.GetTypeInfo().SetFlag(e2DSliceVectorTypeFlagIsBlockedPath, start.data == kBlockedTag);
}
