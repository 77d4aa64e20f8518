#pragma once
// Measured distortion grids: a table of grid points and the positions they map to, with bilinear
// interpolation between nodes, its comma-separated text form, and the plane transformation built on it.

#include "math/mathcore/MMPoint2d.h"
#include "slices/slicedata/M2DSliceTransformation.h"

#include <cstdint>
#include <map>
#include <sstream>
#include <utility>

namespace M2DSliceUtilities
{
// A grid of nodes (x, y) -> target position. Columns and rows are numbered in the order their x and y
// values first appear; a node is addressed by (column, row). Only double is provided.
template <class T> class DistortionTable
{
public:
    using Point = MMPoint2d<T>;
    using NodeKey = std::pair<std::uint64_t, std::uint64_t>; // (column, row)

    DistortionTable() = default;

    // Enters the node at (x, y) with the target (tx, ty); a node that exists already keeps its target.
    // x and y are matched exactly.
    void Add(T x, T y, T tx, T ty);
    void Add(Point const& grid, Point const& target) { Add(grid.x, grid.y, target.x, target.y); }
    // Empties the nodes and both value maps.
    void Clear();

    // Replaces the table by the lines of `in`: "x,y,target x,target y" per line. A first line whose four
    // fields are all words (column names) is skipped. Throws std::runtime_error whose message is the text
    // of the offending line when a line has other than four fields or a field that is not a number; the
    // table is then empty.
    void ImportFromCsv(std::stringstream& in);
    // Appends one line per node, x ascending, then y ascending, six digits after the point, each line
    // ended by a line feed. Throws std::out_of_range at the first missing node (lines before it stay).
    void ExportToCsv(std::stringstream& out) const;

    // The target of p by bilinear interpolation between the surrounding nodes; outside the grid p is
    // clamped to the first or last column and row. An empty table returns p. Throws std::out_of_range when
    // a node it needs is missing.
    Point Lookup(Point const& p) const;

    // True when every (column, row) pair has a node.
    bool IsFullGrid() const { return m_nodes.size() == m_x.size() * m_y.size(); }
    std::size_t GetNumNodes() const { return m_nodes.size(); }
    std::map<T, std::uint64_t> const& GetXValues() const { return m_x; }
    std::map<T, std::uint64_t> const& GetYValues() const { return m_y; }
    std::map<NodeKey, Point> const& GetNodes() const { return m_nodes; }

private:
    std::map<T, std::uint64_t> m_x;
    std::map<T, std::uint64_t> m_y;
    std::map<NodeKey, Point> m_nodes;
};

extern template class DistortionTable<double>;

// Moves every point to the position its distortion table gives.
class TransformationDistortion : public iTransformation
{
public:
    struct PlatformCoordinates
    {
        double left = 0;
        double top = 0;
        double right = 0;
        double bottom = 0;
    };

    TransformationDistortion() = default;
    // Replaces the held table. Throws std::invalid_argument (keeping the previous table) when the table is
    // not a full grid, so that no lookup can fail while a contour is being transformed.
    void SetLookupTable(DistortionTable<double> table);
    // Stored and cloned with the transformation; read by no operation.
    void SetPlatformCoordinates(PlatformCoordinates coordinates) { m_platform = coordinates; }
    PlatformCoordinates const& GetPlatformCoordinates() const { return m_platform; }
    DistortionTable<double> const& GetLookupTable() const { return m_table; }
    MMPoint2d<double> _Lookup(MMPoint2d<double> const& p) const { return m_table.Lookup(p); }

protected:
    iTransformation* _Clone() const override { return new TransformationDistortion(*this); }
    void _Transform(double& x, double& y) const override;

private:
    DistortionTable<double> m_table;
    PlatformCoordinates m_platform;
};
} // namespace M2DSliceUtilities
