#include "ScenarioSupport.h"

#include "app/core/ApplicationContext.h"
#include "app/core/OperationDatabase.h"

#include <QJsonArray>
#include <gtest/gtest.h>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdlib>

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

bool WaitForOperationsToEnd(ProgramDriver& driver, int ms)
{
    auto& operations = driver.Session().context.GetOperationDatabase();
    return driver.WaitFor(
        [&] {
            for (auto const& operation : operations.GetItems())
                if (!operation->GetProgressComplete())
                    return false;
            return true;
        },
        ms);
}

bool DismissWarning(ProgramDriver& driver)
{
    QObject* dialog = driver.FindObject("warningDialog");
    if (dialog == nullptr || !dialog->property("visible").toBool())
        return false;
    QQuickItem* ok = nullptr;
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
    std::sort(rows.begin(), rows.end(),
              [](QQuickItem* a, QQuickItem* b) { return a->mapToScene({0, 0}).y() < b->mapToScene({0, 0}).y(); });
    return rows;
}

QRectF SceneRect(QQuickItem const& item, qreal devicePixelRatio)
{
    QRectF const rect = item.mapRectToScene(QRectF(0, 0, item.width(), item.height()));
    return {rect.x() * devicePixelRatio, rect.y() * devicePixelRatio, rect.width() * devicePixelRatio,
            rect.height() * devicePixelRatio};
}

int CountColour(QImage const& image, QRect const& area, QColor const& colour, int tolerance)
{
    int count = 0;
    QRect const inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
        {
            QColor const pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - colour.red()) <= tolerance &&
                std::abs(pixel.green() - colour.green()) <= tolerance &&
                std::abs(pixel.blue() - colour.blue()) <= tolerance)
                ++count;
        }
    return count;
}

} // namespace ViewsTest
