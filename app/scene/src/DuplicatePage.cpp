/*
 * Copies the visible selected parts onto a grid whose step is their common bounding box plus a
 * spacing. The constructor binds the inputs and the apply action to the property set; applying
 * reads them, asks Cells for the grid positions and tries to make one copy of each source per
 * cell. The sources themselves occupy cell (0, 0), which Cells leaves out.
 */
#include "app/scene/DuplicatePage.h"

#include "app/core/ApplicationContext.h"
#include "app/frameworkqt/IPropertySet.h"

#include "PageLog.h"
#include "SelectionGeometry.h"

#include <cmath>
#include <stdexcept>

using namespace SelectionGeometry;

DuplicatePage::DuplicatePage(BaseMembers& members) : OperationPageBase(members)
{
    IPropertySet& set = _GetPropertySet();
    auto& logger = _GetApplicationContext().GetLogger();
    _extra = set.AddInteger("m_number_extra_parts", 1);
    _spacing = set.AddReal("m_spacing", 5.0);
    _along = set.AddInteger("m_along_options", 0);
    set.AddAction("m_action_apply", [this] { _OnApply(); });
    _extra->RegisterValueChangedHandler([&logger](int& v) { TraceValue(logger, "mp_number_extra_parts ", v); });
    _spacing->RegisterValueChangedHandler([&logger](double& v) { TraceValue(logger, "mp_spacing ", v); });
    _along->RegisterValueChangedHandler([&logger](int& v) { TraceValue(logger, "mp_along_options ", v); });
}

// Lists the cells to fill: along 0 gives a row in x, 1 a row in y, 2 a near-square block; any
// other value, or extra below 1, gives none.
std::vector<std::pair<int, int>> DuplicatePage::Cells(int extra, int along)
{
    std::vector<std::pair<int, int>> cells;
    if (extra < 1)
        return cells;
    if (along == 0 || along == 1)
        for (int j = 1; j <= extra; ++j)
            cells.emplace_back(along == 0 ? j : 0, along == 0 ? 0 : j);
    else if (along == 2)
    {
        // The originals take one cell, so the side is the rounded root of extra + 1: extra = 3
        // gives f = 2 and the cells (0,1), (1,0), (1,1). With extra = 5, f is also 2 but six cells
        // are needed, which is why j runs past f - 1.
        int const f = static_cast<int>(std::floor(std::sqrt(extra + 1.0) + 0.5));
        for (int j = 0; j <= f + 1; ++j)
            for (int k = 0; k < f; ++k)
                if ((j != 0 || k != 0) && static_cast<int>(cells.size()) < extra)
                    cells.emplace_back(j, k);
    }
    return cells;
}

void DuplicatePage::_OnApply()
{
    ApplicationContext& context = _GetApplicationContext();
    int const extra = _extra->GetValue();
    TraceValue(context.GetLogger(), "on duplicatepage ok ", extra);
    PartDatabase& database = context.GetPartDatabase();
    std::vector<std::shared_ptr<Part>> sources;
    BoundingBox box;
    // Sources are gathered before any copy is made, so new copies cannot become sources in the
    // same run.
    for (auto const& part : database.GetAllParts())
        if (part->GetIsVisible() && part->GetIsSelected())
        {
            sources.push_back(part);
            box.Unite(PartBox(*part));
        }
    if (sources.empty())
        return;
    // Parts 20 wide together with a spacing of 5 step by 25, so cell a = 2 lies 50 away in x.
    double const stepX = box.maxX - box.minX + _spacing->GetValue();
    double const stepY = box.maxY - box.minY + _spacing->GetValue();
    for (auto const& [a, b] : Cells(extra, _along->GetValue()))
        for (auto const& source : sources)
        {
            Part* copy = nullptr;
            try
            {
                copy = &database.CreatePartCopy(*source);
            }
            catch (std::logic_error const&)
            {
                continue; // a part whose mesh is not loaded yet has nothing to copy
            }
            MMTransformMatrix transform = source->GetTransformToWorld();
            transform.AddTranslation(MMPoint3d<double>(a * stepX, b * stepY, 0.0));
            copy->SetTransformToWorld(transform);
            copy->SetName(source->GetName() + "_" + std::to_string(a) + "_" + std::to_string(b));
            copy->SetIsSelected(false);
            copy->SetColor(source->GetColor());
            copy->UpdatePrintInfo(source->GetPrintInfo());
            copy->SetVisualizationMode(source->GetVisualizationMode());
        }
}
