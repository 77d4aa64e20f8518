/*
 * Tracks the box around the selected parts for the rescale page and scales those parts about its
 * centre. While active, a database handler refreshes the stored box, and the page hears of it only
 * when a value differs. Scaling relies on that stored box, so Activate() has to come first.
 */
#include "app/scene/RescaleData.h"

#include "app/scene/RescalePage.h"

#include "SelectionGeometry.h"

#include <cmath>

using namespace SelectionGeometry;

void UpdateRescaleBoundingBox(PartDatabase& parts, BoundingBox& box, RescalePage& page)
{
    BoundingBox fresh = SelectedBox(parts);
    // An empty selection is stored as a box of zeros, not as an empty box.
    if (fresh.IsEmpty())
        fresh = BoundingBox{0, 0, 0, 0, 0, 0};
    double const now[6] = {fresh.minX, fresh.minY, fresh.minZ, fresh.maxX, fresh.maxY, fresh.maxZ};
    double const stored[6] = {box.minX, box.minY, box.minZ, box.maxX, box.maxY, box.maxZ};
    for (int i = 0; i < 6; ++i)
        if (!(now[i] == stored[i]))
        {
            box = fresh;
            page.OnBoundingBoxUpdate();
            return;
        }
}

RescaleData::RescaleData(PartDatabase& parts, RescalePage& page) : _parts(parts), _page(page) {}

RescaleData::~RescaleData() { Deactivate(); }

void RescaleData::Activate()
{
    // Drops an earlier handler, so activating twice does not register two.
    Deactivate();
    _handler = _parts.AddDataChangedHandler([this](PartDatabase::DataChanged const& change) {
        if (change.geometry_changed || change.selection_changed || change.parts_added)
            UpdateRescaleBoundingBox(_parts, _box, _page);
    });
    UpdateRescaleBoundingBox(_parts, _box, _page);
}

void RescaleData::Deactivate()
{
    if (_handler != InvalidEventId)
        _parts.RemoveDataChangedHandler(_handler);
    _handler = InvalidEventId;
}

bool RescaleData::RescaleSelectedParts(Vector3 const& f)
{
    // Checked before any part is touched: false means nothing was changed.
    for (double v : {f.x, f.y, f.z})
        if (!std::isfinite(v) || !(v > 0.0))
            return false;
    // Taken once, so every part scales about the same point even if `_box` is refreshed during the
    // loop.
    Vector3 const c{(_box.minX + _box.maxX) / 2.0, (_box.minY + _box.maxY) / 2.0, (_box.minZ + _box.maxZ) / 2.0};
    for (Part& part : _parts.GetSelectedParts())
    {
        // Measured before the scale. With bottom 10, centre 30 and factor 2 the scale moves the
        // bottom to -10, and the lift of (1 - 2)(10 - 30) = 20 brings it back to 10.
        double const bottom = PartBox(part).minZ;
        MMTransformMatrix m;
        m.MakeScale3D(f.x, f.y, f.z);
        MMTransformMatrix toOrigin, back, lift;
        toOrigin.MakeTranslation(ToPoint(Scale(c, -1.0)));
        back.MakeTranslation(ToPoint(c));
        m.PostMultiply(toOrigin);
        m.PreMultiply(back);
        // Keeps the part's lowest point at its height: the scale about c moved it by (f_z - 1)(b - c_z).
        lift.MakeTranslation(MMPoint3d<double>(0, 0, (1.0 - f.z) * (bottom - c.z)));
        m.PreMultiply(lift);
        MMTransformMatrix transform = part.GetTransformToWorld();
        // Applied after the part's own placement, so the factors act along the world axes.
        transform.PreMultiply(m);
        part.SetTransformToWorld(transform);
        part.InvalidateThumbnail();
    }
    UpdateRescaleBoundingBox(_parts, _box, _page);
    return true;
}
