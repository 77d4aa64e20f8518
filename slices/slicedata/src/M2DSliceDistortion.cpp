/*
 * Maps points through a grid of nodes, each giving the target position for one pair of x and y,
 * with bilinear interpolation in between. The table is filled by Add or from CSV text, and Lookup
 * finds the grid lines around a point and blends the nodes where they cross. A transformation
 * accepts a table only if its grid is full, since Lookup and the export expect a node at every
 * crossing.
 */
#include "slices/slicedata/M2DSliceDistortion.h"

#include <cctype>
#include <cstdio>
#include <locale>
#include <stdexcept>
#include <string>
#include <vector>

namespace M2DSliceUtilities
{
namespace
{
// The comma-separated fields of a line; a comma at the end adds no field, an empty line has none.
std::vector<std::string> SplitFields(std::string const& line)
{
    std::vector<std::string> fields;
    std::istringstream in(line);
    std::string field;
    while (std::getline(in, field, ','))
        fields.push_back(field);
    return fields;
}

bool OnlySpace(std::string const& s, std::size_t from)
{
    for (std::size_t i = from; i < s.size(); ++i)
        if (!std::isspace(static_cast<unsigned char>(s[i])))
            return false;
    return true;
}

// A number surrounded by nothing but white space, read in the classic locale.
bool ParseNumber(std::string const& field, double& value)
{
    std::istringstream in(field);
    in.imbue(std::locale::classic());
    in >> value;
    if (in.fail())
        return false;
    // At the end of the stream nothing can follow the number, and tellg would give no usable
    // position.
    if (in.eof())
        return true;
    return OnlySpace(field, static_cast<std::size_t>(in.tellg()));
}

template <class T> void Bracket(std::map<T, std::uint64_t> const& values, T v, T& v0, T& v1)
{
    auto it = values.lower_bound(v);
    if (it == values.end())
    {
        v0 = v1 = std::prev(it)->first;
        return;
    }
    if (it->first == v || it == values.begin())
    {
        v0 = v1 = it->first;
        return;
    }
    v1 = it->first;
    v0 = std::prev(it)->first;
}
} // namespace

template <class T> void DistortionTable<T>::Add(T x, T y, T tx, T ty)
{
    // A new coordinate gets the next free index, a known one keeps its own. Indices thus follow
    // the order of arrival, not of size, and stored node keys stay valid as lines are added.
    auto const column = m_x.emplace(x, static_cast<std::uint64_t>(m_x.size())).first->second;
    auto const row = m_y.emplace(y, static_cast<std::uint64_t>(m_y.size())).first->second;
    // For a node given twice, the first target stays, as emplace does not overwrite.
    m_nodes.emplace(NodeKey(column, row), Point(tx, ty));
}

template <class T> void DistortionTable<T>::Clear()
{
    m_nodes.clear();
    m_y.clear();
    m_x.clear();
}

template <class T> void DistortionTable<T>::ImportFromCsv(std::stringstream& in)
{
    Clear();
    std::string line;
    bool first = true;
    while (std::getline(in, line))
    {
        std::vector<std::string> const fields = SplitFields(line);
        double v[4] = {0, 0, 0, 0};
        bool numbers = fields.size() == 4;
        int words = 0;
        for (std::size_t i = 0; numbers && i < 4; ++i)
            if (!ParseNumber(fields[i], v[i]))
                ++words;
        // Only the first line may be a header, and only if none of its four fields is a number; a
        // mix of words and numbers is rejected below.
        bool const header = first && numbers && words == 4;
        first = false;
        if (header)
            continue;
        if (!numbers || words != 0)
        {
            // A failed import leaves the table empty rather than half filled; the exception
            // carries the offending line. A blank line ends up here too, as it has no fields.
            Clear();
            throw std::runtime_error(line);
        }
        Add(static_cast<T>(v[0]), static_cast<T>(v[1]), static_cast<T>(v[2]), static_cast<T>(v[3]));
    }
}

template <class T> void DistortionTable<T>::ExportToCsv(std::stringstream& out) const
{
    // The maps are sorted, so lines come out by rising x, then y, whatever the order of arrival. A
    // missing node makes at() throw.
    for (auto const& [x, column] : m_x)
        for (auto const& [y, row] : m_y)
        {
            Point const& t = m_nodes.at(NodeKey(column, row));
            char line[512];
            std::snprintf(line, sizeof line, "%.6f,%.6f,%.6f,%.6f\n", static_cast<double>(x), static_cast<double>(y),
                          static_cast<double>(t.x), static_cast<double>(t.y));
            out << line;
        }
}

template <class T> typename DistortionTable<T>::Point DistortionTable<T>::Lookup(Point const& p) const
{
    if (m_x.empty() || m_y.empty() || m_nodes.empty())
        return p;
    T x0{}, x1{}, y0{}, y1{};
    // Both lines are equal when the point lies on a grid line or outside the grid, so outer points
    // get the value at the nearest edge.
    Bracket(m_x, p.x, x0, x1);
    Bracket(m_y, p.y, y0, y1);
    auto node = [&](T x, T y) -> Point const& { return m_nodes.at(NodeKey(m_x.at(x), m_y.at(y))); };
    Point const& sw = node(x0, y0);
    Point const& se = node(x1, y0);
    Point const& nw = node(x0, y1);
    Point const& ne = node(x1, y1);
    auto mix = [](Point const& a, T wa, Point const& b, T wb, T d) {
        return Point((wa * a.x + wb * b.x) / d, (wa * a.y + wb * b.y) / d);
    };
    // Equal lines leave no distance to divide by, so that direction is not interpolated.
    if (x0 == x1)
    {
        if (y0 == y1)
            return ne;
        return mix(se, y1 - p.y, ne, p.y - y0, y1 - y0);
    }
    // Each node is weighted by the distance to the opposite line: with x0 = 0, x1 = 10 and p.x =
    // 4, ne counts 4/10 and nw 6/10.
    Point const high = mix(ne, p.x - x0, nw, x1 - p.x, x1 - x0);
    if (y0 == y1)
        return high;
    Point const low = mix(se, p.x - x0, sw, x1 - p.x, x1 - x0);
    return mix(high, p.y - y0, low, y1 - p.y, y1 - y0);
}

// The member templates are defined in this source file, so other element types need their own
// instantiation here to link.
template class DistortionTable<double>;

void TransformationDistortion::SetLookupTable(DistortionTable<double> table)
{
    // Checked before the move, so a rejected table leaves the current one in place.
    if (!table.IsFullGrid())
        throw std::invalid_argument("Distortion table: not every grid node is given");
    m_table = std::move(table);
}

void TransformationDistortion::_Transform(double& x, double& y) const
{
    MMPoint2d<double> const q = m_table.Lookup(MMPoint2d<double>(x, y));
    x = q.x;
    y = q.y;
}
} // namespace M2DSliceUtilities
