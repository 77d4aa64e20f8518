// Taking the parts of a packing out one by one, and finding the stuck parts that hold others.
#include "analysis/nesting/voxel/VoxelBasedInterlockingChecker.h"

#include "analysis/nesting/voxel/VoxelGrid.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <list>
#include <memory>
#include <random>

namespace NesterImpl
{
namespace
{
using Point = MMPoint3dIntegerTypes<long>;
using Box = M3DBoundingBox<long>;

// The order matters to callers of TryRemove: entry k of its moves belongs to direction k here.
constexpr std::array<std::array<long, 3>, 6> kDirections = {
    {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}};

// Holds plain pointers and owns nothing, so the object and the orientation must outlive it. The
// position is a copy that Operate shifts and shakes.
struct Placed
{
    VoxelObject const* object;
    Point position;
    Orientation const* orientation;
};

// A box of the part's cells turned by its orientation and shifted by its position.
Box PlacedBox(Placed const& p, Box const& cells)
{
    // Turned first and shifted second; the position refers to the part after its turn.
    Box b = p.orientation->ApplyTo(cells);
    b[0] += p.position.x;
    b[1] += p.position.x;
    b[2] += p.position.y;
    b[3] += p.position.y;
    b[4] += p.position.z;
    b[5] += p.position.z;
    return b;
}

Box PlacedBox(Placed const& p)
{
    return PlacedBox(p, p.object->GetBoundingBox());
}

Box Shifted(Box b, std::array<long, 3> const& d, long steps)
{
    for (int a = 0; a < 3; ++a)
    {
        b[2 * a] += d[static_cast<std::size_t>(a)] * steps;
        b[2 * a + 1] += d[static_cast<std::size_t>(a)] * steps;
    }
    return b;
}

Point Moved(Point p, std::array<long, 3> const& d, long steps)
{
    return {p.x + d[0] * steps, p.y + d[1] * steps, p.z + d[2] * steps};
}

// The packing box, from 0 to extent on each axis, together with the grid that records which cells
// are taken.
class Run
{
public:
    explicit Run(Point extent) : m_extent(extent), m_grid(extent, {0, 0, 0}) {}

    VoxelGrid& Grid() { return m_grid; }

    // True while the box lies wholly within the packing; touching the border is allowed.
    bool Inside(Box const& b) const
    {
        long const d[3] = {m_extent.x, m_extent.y, m_extent.z};
        for (int a = 0; a < 3; ++a)
            if (b[2 * a] < 0 || b[2 * a + 1] > d[a])
                return false;
        return true;
    }
    // The comparisons are strict, so a box that just touches the border is not yet out. At an
    // extent of 10, the range 10..12 still counts as touching and 11..13 is apart.
    bool Apart(Box const& b) const
    {
        long const d[3] = {m_extent.x, m_extent.y, m_extent.z};
        for (int a = 0; a < 3; ++a)
            if (b[2 * a + 1] < 0 || b[2 * a] > d[a])
                return true;
        return false;
    }

    /// Slides the part out along the six directions; true when it left the packing (it stays out of the
    /// grid). Otherwise it is back in the grid and `moves` holds the free distance of each direction.
    bool TryRemove(Placed const& p, std::array<long, 6>& moves)
    {
        // The part leaves the grid first, as it would otherwise collide with its own cells.
        m_grid.RemoveVoxelObject(*p.object, p.position, *p.orientation);
        Box const start = PlacedBox(p);
        for (std::size_t k = 0; k < 6; ++k)
        {
            long free = 0;
            moves[k] = 0;
            // Ends without a limit of its own: each step moves the box by one cell, so it is
            // either blocked or, in the end, apart from the packing.
            for (long step = 1;; ++step)
            {
                if (m_grid.CheckPutVoxelObjectTrim(*p.object, Moved(p.position, kDirections[k], step), *p.orientation) > 0)
                    break;
                Box const b = Shifted(start, kDirections[k], step);
                // Only positions wholly inside count as free distance. A later shake by at most
                // this distance therefore keeps the part in the packing box.
                if (Inside(b))
                    free = step;
                if (Apart(b))
                    return true;
            }
            moves[k] = free;
        }
        m_grid.PutVoxelObject(*p.object, p.position, *p.orientation);
        return false;
    }

private:
    Point m_extent;
    VoxelGrid m_grid;
};
} // namespace

// The object is kept by address and must live until Operate is done. The last field is the place
// in the answer vector.
void VoxelBasedInterlockingChecker::AddVoxelObjectWithPlacing(VoxelObject const& object, MMPoint3dIntegerTypes<long> const& position,
                                                              Orientation const& orientation, bool fixed)
{
    m_parts.push_back({&object, position, orientation, fixed, m_parts.size()});
}

// Returns 1 without parts, 2 without an answer vector, 3 when parts not marked fixed overlap
// earlier ones, and 0 when the answers are written. Loose parts are slid out one by one;
// overlapping ones are judged by whether they block a part that stays stuck.
int VoxelBasedInterlockingChecker::Operate()
{
    if (m_parts.empty())
        return 1;
    if (m_answers == nullptr)
        return 2;

    // Packing box, then positions relative to its minimum corner.
    std::vector<Placed> placed;
    // Taken by reference on purpose: the address of the orientation must point into m_parts, not
    // into a loop copy.
    for (auto const& p : m_parts)
        placed.push_back({p.object, p.position, &p.orientation});
    Box box = PlacedBox(placed[0]);
    for (auto const& p : placed)
    {
        Box const b = PlacedBox(p);
        for (int a = 0; a < 3; ++a)
        {
            box[2 * a] = std::min(box[2 * a], b[2 * a]);
            box[2 * a + 1] = std::max(box[2 * a + 1], b[2 * a + 1]);
        }
    }
    // Moves the packing to the corner 0, where the grid begins; a packing from -5 to 20 becomes 0
    // to 25.
    for (auto& p : placed)
        p.position = {p.position.x - box[0], p.position.y - box[2], p.position.z - box[4]};
    Point const extent{box[1] - box[0], box[3] - box[2], box[5] - box[4]};
    auto run = std::make_unique<Run>(extent);
    VoxelGrid& grid = run->Grid();

    // Loading: a part not marked fixed must meet nothing added before it.
    long sum = 0;
    for (std::size_t i = 0; i < placed.size(); ++i)
    {
        int const met = grid.PutVoxelObject(*placed[i].object, placed[i].position, *placed[i].orientation);
        if (!m_parts[i].fixed)
            sum += met;
    }
    if (sum != 0)
        return 3;
    std::vector<std::size_t> loose, overlapping;
    for (std::size_t i = 0; i < placed.size(); ++i)
    {
        // With all parts loaded, a part that meets just its own cells gets back exactly its
        // volume. Another figure means that it shares cells with a neighbour, which after the test
        // above involves a part marked fixed.
        bool const alone = grid.CheckPutVoxelObject(*placed[i].object, placed[i].position, *placed[i].orientation) ==
                           placed[i].object->GetVolume();
        (alone ? loose : overlapping).push_back(i);
    }
    // Parts start as removable. If no part is loose, this is already the final answer.
    m_answers->assign(m_parts.size(), true);
    if (loose.empty())
        return 0;

    // Taking out, with random shakes of the parts that stay.
    std::size_t const n = loose.size();
    // Fewer parts get more tries: 10 parts allow 200 passes without success, 80 allow 25, which
    // joins up with the constant for larger packings. n is at least 1 here, so the division is
    // valid.
    long const passLimit = n <= 80 ? static_cast<long>(2000 / n) : 25;
    std::vector<bool> out(n, false);
    std::size_t taken = 0;
    // The fixed seed makes runs with the same input repeat the same shakes.
    std::mt19937 random(42);
    std::uniform_int_distribution<long> draw(0, 2147483647L);
    // Counts passes since the last removal, not passes in total: each success sets idle back,
    // since a part that left may free others.
    for (long idle = 0; idle < passLimit && taken < n; ++idle)
        for (std::size_t k = 0; k < n && taken < n; ++k)
        {
            if (out[k])
                continue;
            Placed& p = placed[loose[k]];
            std::array<long, 6> moves{};
            if (run->TryRemove(p, moves))
            {
                out[k] = true;
                ++taken;
                // Overlapping parts are counted in from the start, although they are not slid, so
                // the figure reaches the number of all parts once the loose ones are out.
                if (m_callback != nullptr && *m_callback)
                    (*m_callback)(static_cast<int>(taken + overlapping.size()));
                idle = 0;
                continue;
            }
            std::size_t const dir = static_cast<std::size_t>(draw(random) % 6);
            double const f = static_cast<double>(draw(random)) / 2147483647.0;
            grid.RemoveVoxelObject(*p.object, p.position, *p.orientation);
            // A random share of the free distance, cut to whole cells: 0.5 of 7 gives 3. The way
            // is free, as TryRemove tested each step up to moves[dir].
            long const shift = static_cast<long>(f * static_cast<double>(moves[dir]));
            p.position = Moved(p.position, kDirections[dir], shift);
            // The part is taken out and put back around the change of position, so the grid and
            // p.position keep agreeing for the next part.
            grid.PutVoxelObject(*p.object, p.position, *p.orientation);
        }

    // Stuck parts against the overlapping ones: an identity per cell tells the overlapping parts apart.
    std::vector<bool> clear(overlapping.size(), true);
    if (!overlapping.empty())
    {
        // One entry per cell of the packing: 0 for no owner, 1 for a stuck loose part, j + 2 for
        // overlapping part j. Where overlapping parts share a cell, the one marked last owns it.
        std::vector<long> owner(static_cast<std::size_t>(extent.x * extent.y * extent.z), 0);
        auto mark = [&](Placed const& p, long value) {
            for (auto const& b : *p.object)
            {
                // A null object will do, because this overload of PlacedBox uses just the position
                // and the orientation.
                Box const t = PlacedBox({nullptr, p.position, p.orientation}, b);
                for (long z = std::max(t[4], 0L); z < std::min(t[5], extent.z); ++z)
                    for (long y = std::max(t[2], 0L); y < std::min(t[3], extent.y); ++y)
                        for (long x = std::max(t[0], 0L); x < std::min(t[1], extent.x); ++x)
                            owner[static_cast<std::size_t>(x + extent.x * (y + extent.y * z))] = value;
            }
        };
        for (std::size_t j = 0; j < overlapping.size(); ++j)
        {
            grid.PaintVolume(*placed[overlapping[j]].object, placed[overlapping[j]].position, *placed[overlapping[j]].orientation, 2);
            mark(placed[overlapping[j]], static_cast<long>(j) + 2);
        }
        for (std::size_t k = 0; k < n; ++k)
            if (!out[k])
            {
                grid.PaintVolume(*placed[loose[k]].object, placed[loose[k]].position, *placed[loose[k]].orientation, 1);
                mark(placed[loose[k]], 1);
            }
        for (std::size_t k = 0; k < n; ++k)
        {
            if (out[k])
                continue;
            Placed const& p = placed[loose[k]];
            // Its own cells are set to 0 while it is tested, so it does not block itself; they are
            // set back to 1 before the next stuck part has its turn.
            grid.PaintVolume(*p.object, p.position, *p.orientation, 0);
            Box const start = PlacedBox(p);
            for (auto const& d : kDirections)
            {
                long step = 0;
                // Stops at the first step that leaves the packing or meets something. The cells
                // met at that step are what blocks this direction.
                while (run->Inside(Shifted(start, d, step)) &&
                       grid.CheckPutVoxelObjectTrim(*p.object, Moved(p.position, d, step), *p.orientation) == 0)
                    ++step;
                std::list<Point> cells;
                grid.GetPenaltyCellsTrim(cells, *p.object, Moved(p.position, d, step), *p.orientation);
                for (auto const& c : cells)
                {
                    long const v = owner[static_cast<std::size_t>(c.x + extent.x * (c.y + extent.y * c.z))];
                    // Values of 1 are other stuck loose parts or the part's own marks and are
                    // passed over. A value of 5 stands for overlapping part 3, which is then no
                    // longer clear.
                    if (v >= 2)
                        clear[static_cast<std::size_t>(v - 2)] = false;
                }
            }
            grid.PaintVolume(*p.object, p.position, *p.orientation, 1);
        }
    }
    // A loose part is removable exactly when it was slid out. Answers go to the index stored when
    // the part was added, which is the order the caller relies on.
    for (std::size_t k = 0; k < n; ++k)
        (*m_answers)[m_parts[loose[k]].index] = out[k];
    // An overlapping part stays true unless it blocked a stuck part in at least one direction.
    for (std::size_t j = 0; j < overlapping.size(); ++j)
        (*m_answers)[m_parts[overlapping[j]].index] = clear[j];
    return 0;
}
} // namespace NesterImpl
