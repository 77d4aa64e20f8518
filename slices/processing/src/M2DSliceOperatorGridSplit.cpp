#include "slices/processing/M2DSliceOperatorGridSplit.h"

#include "slices/processing/M2DSliceBoolean.h"

#include <cmath>

namespace
{
using M2DSliceUtilities::TransformationMatrix;

void AddRectangle(M2DSliceContourLayer& layer, double x0, double y0, double x1, double y1)
{
    M2DSliceContour* c = layer.AddNewContour();
    c->SetClosed(true);
    c->SetOuter(true);
    auto const ix0 = static_cast<std::int64_t>(std::floor(x0)), iy0 = static_cast<std::int64_t>(std::floor(y0));
    auto const ix1 = static_cast<std::int64_t>(std::ceil(x1)), iy1 = static_cast<std::int64_t>(std::ceil(y1));
    c->AppendPoint(ix0, iy0);
    c->AppendPoint(ix0, iy1);
    c->AppendPoint(ix1, iy1);
    c->AppendPoint(ix1, iy0);
}

std::int32_t Parity(std::int64_t v)
{
    return static_cast<std::int32_t>(((v % 2) + 2) % 2);
}
} // namespace

bool M2DSliceOperatorGridSplit::Operate()
{
    m_outlines.clear();
    if (input == nullptr || output == nullptr || parameters.Size <= 0)
        return false;
    if (input->GetNumPointsTotal() == 0)
        return true;
    m_rotation = parameters.Rotation + static_cast<double>(layerIndex) * parameters.RotationIncrement;
    if (parameters.Type == M2DSliceGridSplitParameters::Diamond)
        m_rotation += 45.0;
    TransformationMatrix toGrid;
    toGrid.MakeRotation(m_rotation);
    TransformationMatrix toSlice;
    toSlice.MakeRotation(-m_rotation);

    M2DSliceContourLayer grid(*input);
    M2DSliceUtilities::Transform(grid, toGrid, M2DSliceUtilities::TransformOptions());
    std::int64_t minX = 0, minY = 0, maxX = 0, maxY = 0;
    M2DSliceUtilities::GetExtremes(grid, minX, minY, maxX, maxY);

    double const s = static_cast<double>(parameters.Size);
    double const ov = static_cast<double>(parameters.Overlap);
    bool const stripes = parameters.Type == M2DSliceGridSplitParameters::Stripe;
    auto const i0 = static_cast<std::int64_t>(std::floor(double(minX) / s));
    auto const i1 = static_cast<std::int64_t>(std::floor(double(maxX) / s));
    auto const j0 = stripes ? 0 : static_cast<std::int64_t>(std::floor(double(minY) / s));
    auto const j1 = stripes ? 0 : static_cast<std::int64_t>(std::floor(double(maxY) / s));
    std::int32_t running = 0;
    for (std::int64_t j = j0; j <= j1; ++j)
        for (std::int64_t i = i0; i <= i1; ++i)
        {
            double const x0 = double(i) * s, x1 = x0 + s;
            double const y0 = stripes ? double(minY) - 1.0 : double(j) * s;
            double const y1 = stripes ? double(maxY) + 1.0 : y0 + s;
            M2DSliceContourLayer rect;
            AddRectangle(rect, x0 - ov, y0 - (stripes ? 0.0 : ov), x1 + ov, y1 + (stripes ? 0.0 : ov));
            auto piece = boost::shared_ptr<M2DSliceContourLayer>(new M2DSliceContourLayer());
            M2DSliceUtilities::BooleanIntersect(grid, rect, *piece);
            if (piece->GetNumContours() == 0)
                continue;
            M2DSliceUtilities::Translate(*piece, -static_cast<std::int64_t>(x0), -static_cast<std::int64_t>(y0));
            auto t = boost::shared_ptr<M2DSliceUtilities::TransformationVector>(
                new M2DSliceUtilities::TransformationVector());
            TransformationMatrix shift;
            shift.MakeTranslation(static_cast<double>(static_cast<std::int64_t>(x0)),
                                  static_cast<double>(static_cast<std::int64_t>(y0)));
            t->AddTransformation(shift);
            t->AddTransformation(toSlice);
            Cell cell;
            cell.area = piece;
            cell.transformation = t;
            cell.cellId = static_cast<std::int64_t>(m_outlines.size());
            cell.cellNumber = 2 * running + Parity(stripes ? i : i + j);
            ++running;
            m_outlines.push_back({x0, y0, x1, y1});
            output->push_back(cell);
        }
    return true;
}

bool M2DSliceOperatorGridSplit::CreateCellContour(std::int64_t cellId, M2DSliceContour& contour) const
{
    if (cellId < 0 || static_cast<std::size_t>(cellId) >= m_outlines.size())
        return false;
    Outline const& o = m_outlines[static_cast<std::size_t>(cellId)];
    TransformationMatrix toSlice;
    toSlice.MakeRotation(-m_rotation);
    contour.MakeEmpty();
    double const xs[4] = {o.x0, o.x0, o.x1, o.x1};
    double const ys[4] = {o.y0, o.y1, o.y1, o.y0};
    for (int k = 0; k < 4; ++k)
    {
        double x = xs[k], y = ys[k];
        toSlice.Transform(x, y);
        contour.AppendPoint(M2DSliceUtilities::TruncateToInt64(std::round(x), 0),
                            M2DSliceUtilities::TruncateToInt64(std::round(y), 0));
    }
    contour.SetClosed(true);
    contour.SetOuter(true);
    return true;
}
