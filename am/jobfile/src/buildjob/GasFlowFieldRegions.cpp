#include "am/jobfile/buildjob/GasFlowFieldRegions.h"

#include "slices/processing/M2DSliceOffset.h"
#include "slices/processing/M2DSliceOperatorDetermineRegions.h"

#include <cstdint>

namespace TrevAM
{
namespace BuildJob
{

namespace
{
std::int64_t Word(void const* data)
{
    return static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(data));
}

// The shrink, then of every contour in order its point count, flags, value and data word and the
// coordinates, value and data word of each point: all that the offset takes from the layer.
std::vector<std::int64_t> KeyOf(M2DSliceContourLayer const& field, long shrink)
{
    std::vector<std::int64_t> key{shrink};
    for (M2DSliceContour const* c = field.GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        std::int64_t const flags = std::int64_t(c->IsClosed()) | std::int64_t(c->IsOuter()) << 1 |
                                   std::int64_t(c->GetMark()) << 2 | std::int64_t(c->GetStatusByte()) << 8 |
                                   std::int64_t(c->GetGroup()) << 16 |
                                   std::int64_t(c->GetTurningDirection()) << 24;
        key.insert(key.end(), {std::int64_t(c->GetNumPoints()), flags, c->GetValue(), Word(c->GetData())});
        M2DSliceContourPoint const* p = c->GetFirstPoint();
        for (std::uint64_t i = 0; i < c->GetNumPoints(); ++i, p = p->next)
            key.insert(key.end(), {p->x, p->y, p->value, Word(p->data)});
    }
    return key;
}
} // namespace

GasFlowFieldRegions::Regions::Regions() = default;
GasFlowFieldRegions::Regions::~Regions() = default;

std::shared_ptr<GasFlowFieldRegions::Regions const> GasFlowFieldRegions::Get(
    M2DSliceContourLayer const& field, long shrink)
{
    std::vector<std::int64_t> key = KeyOf(field, shrink);
    std::lock_guard<std::mutex> const lock(m_mutex);
    auto const found = m_regions.find(key);
    if (found != m_regions.end())
        return found->second;
    auto made = std::make_shared<Regions>();
    M2DSliceUtilities::Offset2D(field, made->shrunk, shrink);
    made->determined = std::make_unique<M2DSliceOperatorDetermineRegions>();
    made->determined->DetermineRegions(&made->shrunk);
    // The boxes are computed on first use; computing them now keeps later readers from writing.
    for (M2DSliceRegion const& region : made->determined->GetRegions())
        region._ValidateExtremes();
    m_regions.emplace(std::move(key), made);
    return made;
}

} // namespace BuildJob
} // namespace TrevAM
