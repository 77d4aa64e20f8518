/*
 * Shared helpers for scenarios that drive the program: they write binary STL models of a chosen
 * triangle count, build the import command, wait for background operations, and find or measure
 * items on screen. Waiting rests on a progress figure computed from the operation database, so a
 * slow machine is given time as long as that figure keeps changing. Several helpers report through
 * gtest expectations as well as through their result.
 */
#include "ScenarioSupport.h"

#include "app/core/ApplicationContext.h"
#include "app/core/OperationDatabase.h"

#include <QJsonArray>
#include <gtest/gtest.h>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickWindow>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <numbers>

namespace ViewsTest
{

QString ImportCommand(std::vector<std::string> const& files)
{
    QJsonArray names;
    for (auto const& file : files)
        names.append(QString::fromStdString(file));
    QJsonObject const command{{"name", "PartList.Import"}, {"parameters", QJsonObject{{"file_names", names}}}};
    return QString::fromUtf8(QJsonDocument(command).toJson(QJsonDocument::Compact));
}

// Writes n * m * 2 triangles, for example 100 * 50 * 2 = 10,000. The tube's centre lies at height
// r, so the solid spans z from 0 to 2r; with R = 8 and r = 3 it is 22 across and 6 high.
void WriteTorus(std::string const& path, int n, int m, double R, double r, double cx, double cy)
{
    std::ofstream out(path, std::ios::binary);
    char header[80] = "torus";
    out.write(header, sizeof header);
    std::uint32_t const count = static_cast<std::uint32_t>(n) * static_cast<std::uint32_t>(m) * 2;
    out.write(reinterpret_cast<char const*>(&count), 4);
    auto point = [&](int i, int j) {
        // The remainders send index n or m back to 0, so the last facets reuse exactly the first
        // vertices and the surface closes without a rounding gap.
        double const u = 2 * std::numbers::pi * (i % n) / n, v = 2 * std::numbers::pi * (j % m) / m;
        return std::array<float, 3>{static_cast<float>(cx + (R + r * std::cos(v)) * std::cos(u)),
                                    static_cast<float>(cy + (R + r * std::cos(v)) * std::sin(u)),
                                    static_cast<float>(r + r * std::sin(v))};
    };
    std::vector<char> records;
    records.reserve(static_cast<std::size_t>(m) * 2 * 50);
    auto facet = [&](std::array<float, 3> const& a, std::array<float, 3> const& b, std::array<float, 3> const& c) {
        // A binary STL record has 50 bytes: the normal, three corners of 12 bytes each and a
        // 2-byte attribute. The normal stays zero here, so the facet's direction is given by the
        // order of its corners alone.
        char record[50] = {};
        std::memcpy(record + 12, a.data(), 12);
        std::memcpy(record + 24, b.data(), 12);
        std::memcpy(record + 36, c.data(), 12);
        records.insert(records.end(), record, record + sizeof record);
    };
    for (int i = 0; i < n; ++i)
    {
        // Clearing keeps the reserved capacity, so one buffer serves each ring of 2 * m facets.
        records.clear();
        for (int j = 0; j < m; ++j)
        {
            // Wound outwards: u grows anticlockwise seen from above, v outwards over the top.
            auto const p00 = point(i, j), p10 = point(i + 1, j), p01 = point(i, j + 1), p11 = point(i + 1, j + 1);
            facet(p00, p10, p11);
            facet(p00, p11, p01);
        }
        out.write(records.data(), static_cast<std::streamsize>(records.size()));
    }
}

// Writes a flat, open sheet with its corner at the origin. With 50 columns and 100 rows on 20 x
// 20, a cell is 0.4 by 0.2 and the file holds 10,000 triangles. The path is handed back so that a
// call can stand where a file name is needed.
std::string WriteGridStl(std::string const& path, int columns, int rows, float width, float depth, float z)
{
    std::ofstream out(path, std::ios::binary);
    char header[80] = "grid";
    out.write(header, sizeof header);
    std::uint32_t const count = static_cast<std::uint32_t>(columns) * static_cast<std::uint32_t>(rows) * 2;
    out.write(reinterpret_cast<char const*>(&count), 4);
    float const dx = width / static_cast<float>(columns);
    float const dy = depth / static_cast<float>(rows);
    auto facet = [&](float const(&a)[3], float const(&b)[3], float const(&c)[3]) {
        float const normal[3] = {0, 0, 1};
        char record[50] = {};
        std::memcpy(record, normal, 12);
        std::memcpy(record + 12, a, 12);
        std::memcpy(record + 24, b, 12);
        std::memcpy(record + 36, c, 12);
        out.write(record, sizeof record);
    };
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i)
        {
            float const x0 = static_cast<float>(i) * dx, x1 = x0 + dx;
            float const y0 = static_cast<float>(j) * dy, y1 = y0 + dy;
            // Both halves run anticlockwise seen from above, in agreement with the upward normal.
            facet({x0, y0, z}, {x1, y0, z}, {x1, y1, z});
            facet({x0, y0, z}, {x1, y1, z}, {x0, y1, z});
        }
    return path;
}

// stallMs limits the time without a change in progress, not the whole wait: each change, up or
// down, starts a new period. With 480000, work that moves once a minute may run for hours, while
// work that stands still is given up after eight minutes.
bool WaitWhileAdvancing(ProgramDriver& driver, std::function<bool()> const& done,
                        std::function<double()> const& progress, int stallMs)
{
    double last = progress();
    for (;;)
    {
        bool moved = false;
        bool const ended = driver.WaitFor(
            [&] {
                if (done())
                    return true;
                // Movement also ends the inner wait, and `moved` tells that apart from being done.
                // It is reset for each round, so a stale value cannot keep the loop going.
                double const now = progress();
                moved = now != last;
                last = now;
                return moved;
            },
            stallMs);
        // Reached on a stall or on completion; asking once more lets work that finished at the
        // last moment count as done.
        if (!ended || !moved)
            return done();
    }
}

double OperationsProgress(ProgramDriver& driver)
{
    // Ten for each operation, and its share done on top, a completed one's counted as 2.
    double figure = 0;
    for (auto const& operation : driver.Session().context.GetOperationDatabase().GetItems())
    {
        // The clamp keeps a share at or below 1, so completion still changes the figure when the
        // share already stood at 1. One operation half done and one complete give 10.5 + 12 =
        // 22.5; a new one at zero adds 10 and so counts as movement too.
        float const share = std::clamp(operation->GetProgressValue(), 0.0f, 1.0f);
        figure += 10.0 + (operation->GetProgressComplete() ? 2.0 : share);
    }
    return figure;
}

// An empty database counts as ended, so the work must already be registered there before this is
// called, or the wait returns at once.
bool WaitForOperationsToEnd(ProgramDriver& driver, int ms)
{
    auto& operations = driver.Session().context.GetOperationDatabase();
    return WaitWhileAdvancing(
        driver,
        [&] {
            for (auto const& operation : operations.GetItems())
                if (!operation->GetProgressComplete())
                    return false;
            return true;
        },
        [&] { return OperationsProgress(driver); }, ms);
}

// Returns false at once when no warning is showing, which lets a caller poll it until one appears.
// True means that a warning was found; a failed click or close is recorded as a test failure
// instead.
bool DismissWarning(ProgramDriver& driver)
{
    QObject* dialog = driver.FindObject("warningDialog");
    if (dialog == nullptr || !dialog->property("visible").toBool())
        return false;
    QQuickItem* ok = nullptr;
    // The type check leaves out other items with the text "OK", such as a label inside the button.
    for (QQuickItem* button : driver.FindAll(""))
        if (button->property("text").toString() == "OK" && button->isVisible() && button->inherits("QQuickAbstractButton"))
            ok = button;
    EXPECT_TRUE(driver.Click(ok));
    EXPECT_TRUE(driver.WaitFor([&] { return !dialog->property("visible").toBool(); }));
    return true;
}

std::vector<QQuickItem*> RowsTopDown(ProgramDriver const& driver, QString const& objectName)
{
    std::vector<QQuickItem*> rows;
    for (QQuickItem* item : driver.FindAll(objectName))
        if (item->isVisible() && item->width() > 0 && item->height() > 0)
            rows.push_back(item);
    // Scene positions make rows comparable even when their parents differ; the order of the search
    // need not be the order on screen.
    std::sort(rows.begin(), rows.end(),
              [](QQuickItem* a, QQuickItem* b) { return a->mapToScene({0, 0}).y() < b->mapToScene({0, 0}).y(); });
    return rows;
}

// Converts an item's area to the pixels of a screenshot: at a ratio of 2, a 30 x 40 item at (10,
// 20) becomes 60 x 80 at (20, 40).
QRectF SceneRect(QQuickItem const& item, qreal devicePixelRatio)
{
    QRectF const rect = item.mapRectToScene(QRectF(0, 0, item.width(), item.height()));
    return {rect.x() * devicePixelRatio, rect.y() * devicePixelRatio, rect.width() * devicePixelRatio,
            rect.height() * devicePixelRatio};
}

int CountColour(QImage const& image, QRect const& area, QColor const& colour, int tolerance)
{
    int count = 0;
    // Clipping keeps pixel reads inside the image; an area wholly outside it counts 0.
    QRect const inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
        {
            QColor const pixel = image.pixelColor(x, y);
            // The tolerance applies to each channel separately and includes its limit: with 10, a
            // red of 210 matches 200 and 211 does not. Alpha is ignored.
            if (std::abs(pixel.red() - colour.red()) <= tolerance &&
                std::abs(pixel.green() - colour.green()) <= tolerance &&
                std::abs(pixel.blue() - colour.blue()) <= tolerance)
                ++count;
        }
    return count;
}

void Resize(ProgramDriver& driver, int width, int height)
{
    QQuickWindow& window = driver.Window();
    // A maximized or full-screen window has to return to its normal state before a requested size
    // can hold.
    window.showNormal();
    window.resize(width, height);
    // The content item is checked as well because the scene is laid out from it. A failed
    // assertion leaves just this function, so callers need ASSERT_NO_FATAL_FAILURE to stop too.
    ASSERT_TRUE(driver.WaitFor([&] {
        return window.width() == width && window.height() == height && window.contentItem()->height() == height;
    })) << window.width() << " x " << window.height();
    driver.WaitForFrame();
}

} // namespace ViewsTest
