// The explore page's sign-in as a user goes through it from outside the program: xdotool clicks the tab and
// the fields, types the address and password and presses Return; import takes the signed-in catalogue from
// the X server, against the python3 stand-in of the model service.
#include "BlackBoxSupport.h"
#include "ModelServiceStandIn.h"
#include "ScenarioSupport.h"

#include <QColor>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <cstdlib>

namespace ViewsTest
{
namespace
{

bool IsShown(QQuickItem const* item)
{
    return item != nullptr && item->isVisible();
}

/// How many pixels inside `area` are dark (text on a light field).
int CountDark(QImage const& image, QRect const& area)
{
    int count = 0;
    QRect const inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            count += qGray(image.pixel(x, y)) < 100;
    return count;
}

TEST(BlackBoxExploreScenario, SignInTypedThroughTheXServer)
{
    if (!HaveBlackBoxTools())
        GTEST_SKIP() << "xdotool or import is not installed";
    ModelService service(QString::fromStdString(ScratchFolder()) + "/blackbox-service");
    ASSERT_TRUE(service.IsRunning());
    WritePictures(service);
    service.WriteConfig(ServiceConfig(service));
    setenv("TREV_MODEL_SERVICE_URL", service.BaseUrl().toUtf8().constData(), 1);

    int const result = RunProgram([&](ProgramDriver& driver) {
        ASSERT_TRUE(driver.WaitFor([&] { return driver.Window().isExposed(); }, 30000));
        QQuickItem* tab = driver.WaitForItem("tabExplore");
        ASSERT_NE(tab, nullptr);
        ASSERT_TRUE(ClickThroughX(driver, *tab));
        QQuickItem* signIn = driver.WaitForItem("exploreSignIn", 30000);
        ASSERT_TRUE(driver.WaitFor([&] { return IsShown(signIn); }, 30000));

        struct Field
        {
            char const* name;
            char const* text;
        };
        for (Field const& field : {Field{"signInUser", "adalind@stand-in.example"}, Field{"signInPassword", "pw"}})
        {
            SCOPED_TRACE(field.name);
            QQuickItem* input = driver.Find(field.name);
            ASSERT_TRUE(IsShown(input));
            // The frame with the laid-out form is on the screen before the pointer aims at it.
            driver.WaitForFrame();
            ASSERT_TRUE(ClickThroughX(driver, *input));
            ASSERT_TRUE(driver.WaitFor([&] { return input->hasActiveFocus(); }, 20000));
            ASSERT_TRUE(TypeThroughX(driver, field.text));
            EXPECT_TRUE(driver.WaitForProperty(input, "text", QString(field.text), 20000));
        }
        QImage const filled = PictureThroughX(driver, "explore-sign-in-typed");
        ASSERT_FALSE(filled.isNull());
        EXPECT_FALSE(IsBlank(filled));
        // The typed address and the password's bullets are drawn in the fields.
        for (char const* name : {"signInUser", "signInPassword"})
            EXPECT_GT(CountDark(filled, SceneRect(*driver.Find(name)).toAlignedRect()), 30) << name;
        ASSERT_TRUE(KeyThroughX(driver, {"Return"}));

        QQuickItem* userName = driver.WaitForItem("exploreUserName", 30000);
        ASSERT_TRUE(driver.WaitForProperty(userName, "text", QString("Adalind Quennell"), 30000));
        QQuickItem* grid = driver.WaitForItem("exploreGrid");
        ASSERT_TRUE(driver.WaitForProperty(grid, "count", kCatalogueSize, 30000));
        ASSERT_TRUE(WaitForTilePreviews(driver, 30000));

        QImage const picture = PictureThroughX(driver, "explore-signed-in");
        ASSERT_FALSE(picture.isNull());
        EXPECT_FALSE(IsBlank(picture));
        EXPECT_FALSE(IsShown(signIn)) << "the form gave way to the catalogue";
        // The X server shows the first three tiles in the three preview colours.
        auto const previews = driver.FindAll("tilePreview");
        ASSERT_GE(previews.size(), 3u);
        for (int i = 0; i < 3; ++i)
        {
            QRect const tile = SceneRect(*previews[i]).toAlignedRect();
            EXPECT_GT(CountColour(picture, tile, kPreviewColours[i], 6), tile.width() * tile.height() / 4)
                << "tile " << i;
        }

        // The service was asked with what xdotool typed.
        auto const tokens = service.RequestsTo("/Token");
        ASSERT_GE(tokens.size(), 1u);
        EXPECT_EQ(PairValue(tokens[0].value("form"), "username"), "adalind@stand-in.example");
        EXPECT_EQ(PairValue(tokens[0].value("form"), "password"), "pw");
    });
    unsetenv("TREV_MODEL_SERVICE_URL");
    EXPECT_EQ(result, 0);
}

} // namespace
} // namespace ViewsTest
