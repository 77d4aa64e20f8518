#include "am/jobfile/buildjob/GasFlowSorting.h"

#include <algorithm>

namespace TrevAM
{
namespace BuildJob
{

std::vector<std::vector<std::int64_t>> GasFlowSuperAGFSorting::GetGroups() const
{
    std::int64_t const rows = m_parameters.FieldRows;
    std::int64_t const columns = m_parameters.FieldColumns;
    std::int64_t const angle = m_parameters.GasFlowAngle;
    std::vector<std::vector<std::int64_t>> groups;
    if (rows <= 0 || columns <= 0 || rows > MaxFields || columns > MaxFields / rows)
        return groups;
    if (angle % 90 != 0 || angle >= 271)
        return groups;
    if (angle % 180 == 90)
    {
        for (std::int64_t r = rows - 1; r >= 0; --r)
        {
            groups.emplace_back();
            for (std::int64_t c = 0; c < columns; ++c)
                groups.back().push_back(columns * r + c);
        }
    }
    else
    {
        for (std::int64_t c = 0; c < columns; ++c)
        {
            groups.emplace_back();
            for (std::int64_t r = 0; r < rows; ++r)
                groups.back().push_back(columns * r + c);
        }
    }
    bool const rotate =
        m_rules.RotateFor90And180 ? (angle == 90 || angle == 180) : (angle == 180 || angle == 270);
    if (rotate)
        std::rotate(groups.begin(), groups.begin() + static_cast<std::ptrdiff_t>(groups.size() / 2),
                    groups.end());
    return groups;
}

void GasFlowSuperAGFSorting::Sort()
{
    std::vector<std::vector<std::int64_t>> const groups = GetGroups();
    if (groups.empty())
        return;
    std::vector<DataBlock>& blocks = m_layer.DataBlocks;
    // The blocks of each field in layer order; a block outside the grid leaves the layer as it is.
    std::int64_t const fields = m_parameters.FieldRows * m_parameters.FieldColumns;
    std::vector<std::vector<std::size_t>> byField(static_cast<std::size_t>(fields));
    for (std::size_t b = 0; b < blocks.size(); ++b)
    {
        std::int64_t const field = blocks[b].Refs.Field;
        if (field < 0 || field >= fields)
            return;
        byField[static_cast<std::size_t>(field)].push_back(b);
    }
    // The new order as positions in the old one, and the IDs each block of the new order waits for.
    std::vector<std::size_t> order;
    order.reserve(blocks.size());
    std::vector<std::pair<std::size_t, std::vector<std::int64_t>>> waits; // (old position, IDs)
    std::vector<std::int64_t> previousLast; // IDs of the last blocks of the previous group's fields
    for (std::vector<std::int64_t> const& group : groups)
    {
        std::vector<std::int64_t> last;
        for (std::int64_t field : group)
        {
            std::vector<std::size_t> const& mine = byField[static_cast<std::size_t>(field)];
            if (mine.empty())
                continue;
            if (!previousLast.empty())
                waits.emplace_back(mine.front(), previousLast);
            order.insert(order.end(), mine.begin(), mine.end());
            last.push_back(blocks[mine.back()].ID);
        }
        previousLast = std::move(last);
    }
    // A block that no group took leaves the layer as it is, without dependencies.
    if (order.size() != blocks.size())
        return;
    for (auto const& [at, ids] : waits)
        for (std::int64_t id : ids)
            blocks[at].Timing.Dependencies.emplace_back(id, DataBlockTiming::eWait);
    // The blocks are moved along the cycles of the new order within the layer: no second list of blocks,
    // whose fresh memory costs more than the moves, for each layer.
    std::vector<bool> placed(blocks.size(), false);
    for (std::size_t start = 0; start < order.size(); ++start)
    {
        if (placed[start] || order[start] == start)
            continue;
        DataBlock held = std::move(blocks[start]);
        std::size_t at = start;
        while (order[at] != start)
        {
            blocks[at] = std::move(blocks[order[at]]);
            placed[at] = true;
            at = order[at];
        }
        blocks[at] = std::move(held);
        placed[at] = true;
    }
}

} // namespace BuildJob
} // namespace TrevAM
