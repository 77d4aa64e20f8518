// The mesh headers name a member "slots", which Qt defines as a keyword: they come first.
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/primitives/Boxes.h"

#include "SceneViewFixture.h"

#include "app/core/ICameraInteraction.h"
#include "app/core/Part.h"
#include "app/core/PartDatabase.h"
#include "app/scene/Platform.h"
#include "app/scene/VisualizationModeModel.h"

#include <QColor>
#include <QRect>

namespace
{

using SceneViewTest::Fixture;

bool IsEdgeBlue(QColor const& c)
{
    return std::abs(c.red() - 0) <= 12 && std::abs(c.green() - 117) <= 12 && std::abs(c.blue() - 187) <= 12;
}

bool IsPartRed(QColor const& c) { return c.red() > c.green() + 60 && c.red() > c.blue() + 60; }

bool IsBlack(QColor const& c) { return c.red() < 40 && c.green() < 40 && c.blue() < 40; }

bool IsYellow(QColor const& c) { return c.red() > 200 && c.green() > 200 && c.blue() < 80; }

/// The smallest rectangle holding every pixel for which `wanted` holds; null when none does.
QRect Extent(QImage const& image, std::function<bool(QColor const&)> const& wanted, QRect within = QRect())
{
    if (within.isNull())
        within = image.rect();
    int minX = INT_MAX, minY = INT_MAX, maxX = -1, maxY = -1;
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x)
            if (wanted(QColor(image.pixel(x, y))))
            {
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
    return maxX < 0 ? QRect() : QRect(QPoint(minX, minY), QPoint(maxX, maxY));
}

int Count(QImage const& image, std::function<bool(QColor const&)> const& wanted)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += wanted(QColor(image.pixel(x, y))) ? 1 : 0;
    return n;
}

class SceneView : public Fixture
{
protected:
    /// The platform of a 200 mm cube printer, as the printer client adds it.
    void AddPlatform()
    {
        Scene().AddItem(std::make_unique<Platform_Rendering>(Platform({200, 200, 200}, {0, 0, 0}, 16)), true);
    }

    /// A red box part of the given size standing on the plate at (x, y).
    std::shared_ptr<Part> AddBox(double x, double y, double sx, double sy, double sz, bool openTop = false)
    {
        auto mesh = std::make_unique<MStlBase>();
        double edge = 0.0;
        EXPECT_TRUE(TrevSDK::Triangles::Primitives::CreateBox(*mesh, MMPoint3d<double>(x + sx / 2, y + sy / 2, sz / 2), sx, sy, sz, edge));
        (void)openTop;
        auto part = std::make_shared<Part>("box");
        part->AttachStl(mesh, false);
        part->SetColor(TrevSDK::Common::Color(0.8f, 0.1f, 0.1f, 1.0f));
        _context->GetPartDatabase().AddPart(part);
        return part;
    }
};

TEST_F(SceneView, TopViewShowsTheSquarePlatformAndTheBoxToScale)
{
    AddPlatform();
    AddBox(60, 40, 20, 40, 10);
    Scene().SetCameraPosition(Top);
    QImage const shot = Shot("top-view");
    QRect const plate = Extent(shot, IsEdgeBlue);
    ASSERT_FALSE(plate.isNull());
    EXPECT_NEAR(plate.width(), plate.height(), 2) << "blue edges " << plate.width() << " x " << plate.height();
    QRect const box = Extent(shot, IsPartRed);
    ASSERT_FALSE(box.isNull());
    EXPECT_NEAR(0.1 * plate.width(), box.width(), 2) << box.width() << " of " << plate.width();
    EXPECT_NEAR(0.2 * plate.height(), box.height(), 2) << box.height() << " of " << plate.height();
}

} // namespace
