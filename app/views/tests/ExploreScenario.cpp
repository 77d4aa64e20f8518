// The real program's explore page against the python3 stand-in of the online model service: signing in
// through the form, the first catalogue page as tiles with their preview pictures, and signing out.
#include "ProgramDriver.h"
#include "ModelServiceStandIn.h"
#include "ShareSupport.h"
#include "ScenarioSupport.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace ViewsTest
{
namespace
{

bool IsVisible(QQuickItem* item)
{
    return item != nullptr && item->isVisible();
}

/// Opens the Explore tab and signs in through the form; true once the catalogue's first page shows.
bool SignInThroughTheForm(ProgramDriver& driver)
{
    return SignInThroughTheExplorePage(driver) &&
           driver.WaitForProperty(driver.WaitForItem("exploreGrid"), "count", kCatalogueSize, 20000);
}

TEST(ExploreScenario, SignsInAndShowsTheCatalogueAsTiles)
{
    ModelService service(QString::fromStdString(ScratchFolder()) + "/service");
    ASSERT_TRUE(service.IsRunning());
    WritePictures(service);
    service.WriteConfig(ServiceConfig(service));
    setenv("TREV_MODEL_SERVICE_URL", service.BaseUrl().toUtf8().constData(), 1);

    int const result = RunProgram([&](ProgramDriver& driver) {
        ASSERT_TRUE(driver.Click(driver.WaitForItem("tabExplore")));
        QQuickItem* signIn = driver.WaitForItem("exploreSignIn");
        ASSERT_TRUE(driver.WaitFor([&] { return IsVisible(signIn); }));
        QImage const signedOut = driver.Screenshot("explore-signed-out.png");
        EXPECT_FALSE(IsBlank(signedOut));

        ASSERT_TRUE(driver.Click(driver.Find("signInUser")));
        driver.Type("adalind@stand-in.example");
        ASSERT_TRUE(driver.Click(driver.Find("signInPassword")));
        driver.Type("pw");
        driver.Key(Qt::Key_Return);

        QQuickItem* userName = driver.WaitForItem("exploreUserName");
        ASSERT_TRUE(driver.WaitForProperty(userName, "text", QString("Adalind Quennell"), 20000));
        QQuickItem* grid = driver.WaitForItem("exploreGrid");
        ASSERT_TRUE(driver.WaitForProperty(grid, "count", kCatalogueSize, 20000));
        ASSERT_TRUE(WaitForTilePreviews(driver, 20000));

        QImage const picture = driver.Screenshot("explore-signed-in.png");
        ASSERT_FALSE(IsBlank(picture));
        // The first three tiles show the three preview colours.
        auto const previews = driver.FindAll("tilePreview");
        ASSERT_GE(previews.size(), 3u);
        qreal const ratio = driver.Window().devicePixelRatio();
        for (int i = 0; i < 3; ++i)
        {
            QPointF const centre = previews[i]->mapToScene(QPointF(previews[i]->width() / 2, previews[i]->height() / 2));
            QColor const shown = picture.pixelColor((centre * ratio).toPoint());
            QColor const expected = kPreviewColours[i];
            EXPECT_LE(std::abs(shown.red() - expected.red()) + std::abs(shown.green() - expected.green()) +
                          std::abs(shown.blue() - expected.blue()),
                      12)
                << "tile " << i << " shows " << shown.name().toStdString();
        }

        // The page asked for five rows of three tiles, signed in with the typed name and password.
        auto const pages = service.RequestsTo("/api/searchService");
        ASSERT_GE(pages.size(), 1u);
        EXPECT_EQ(PairValue(pages[0].value("query"), "pageNumber"), "1");
        EXPECT_TRUE(PairValue(pages[0].value("query"), "pageSize").startsWith("15"))
            << PairValue(pages[0].value("query"), "pageSize").toStdString();
        auto const tokens = service.RequestsTo("/Token");
        // One sign-in, one request: a post is never sent again on a kept-alive connection.
        ASSERT_EQ(tokens.size(), 1u);
        EXPECT_EQ(PairValue(tokens[0].value("form"), "username"), "adalind@stand-in.example");
        EXPECT_EQ(PairValue(tokens[0].value("form"), "password"), "pw");
        EXPECT_FALSE(service.RequestsTo("/avatar.png").empty());

        ASSERT_TRUE(driver.Click(driver.Find("signOutButton")));
        ASSERT_TRUE(driver.WaitFor([&] { return IsVisible(signIn); }));
        EXPECT_EQ(driver.Find("exploreGrid")->property("count").toInt(), 0);
    });
    unsetenv("TREV_MODEL_SERVICE_URL");
    EXPECT_EQ(result, 0);
}

// A part shared for repair: the dialog shows the part's picture and follows the chain to the analysis.
TEST(ExploreScenario, TheShareDialogFollowsARepair)
{
    ModelService service(QString::fromStdString(ScratchFolder()) + "/service");
    ASSERT_TRUE(service.IsRunning());
    WritePictures(service);
    service.WriteConfig(ServiceConfig(service));
    setenv("TREV_MODEL_SERVICE_URL", service.BaseUrl().toUtf8().constData(), 1);

    int const result = RunProgram([&](ProgramDriver& driver) {
        driver.Invoke(ImportCommand({TestDataFolder() + "/stl/cube_ascii.stl"}));
        ASSERT_TRUE(WaitForOperationsToEnd(driver));
        // Without a printer the part cannot be placed, and the program says so.
        driver.WaitFor([&] { return DismissWarning(driver); }, 2000);
        ASSERT_TRUE(SignInThroughTheForm(driver));

        ASSERT_TRUE(driver.Click(driver.Find("shareButton")));
        QQuickItem* repair = driver.WaitForItem("shareRepair");
        ASSERT_TRUE(driver.WaitFor([&] { return IsVisible(repair); }));
        ASSERT_TRUE(driver.Click(driver.Find("shareTags")));
        driver.Type("cube, test");
        ASSERT_TRUE(driver.Click(repair));

        QObject* state = driver.MapNode("m_model_harbor", "m_repair_state");
        ASSERT_NE(state, nullptr);
        ASSERT_TRUE(driver.WaitForProperty(state, "m_value", 3, 20000));
        QQuickItem* step = driver.Find("shareStep");
        ASSERT_TRUE(driver.WaitForProperty(step, "text", QString("The service is analysing the model…")));
        QQuickItem* thumbnail = driver.Find("shareThumbnail");
        auto* picture = thumbnail->property("picture").value<QObject*>();
        ASSERT_NE(picture, nullptr) << "the program's part picture is used";
        ASSERT_TRUE(driver.WaitForProperty(picture, "m_updating_image", false));

        // The picture reaches the dialog's item a frame or two after it was made: a sanitizer build on a busy
        // machine takes a while for those.
        QRect const frame = SceneRect(*thumbnail, driver.Window().devicePixelRatio()).toAlignedRect();
        QImage shot;
        int background = 0;
        driver.WaitFor([&] {
            shot = driver.Screenshot("share-dialog-during-repair.png");
            background = CountColour(shot, frame, QColor(0xec, 0xef, 0xf1));
            return background < frame.width() * frame.height() * 9 / 10;
        }, 20000);
        ASSERT_FALSE(IsBlank(shot));
        EXPECT_LT(background, frame.width() * frame.height() * 9 / 10) << "the part is drawn over the placeholder";
        EXPECT_FALSE(IsVisible(driver.Find("shareUpload")) && driver.Find("shareUpload")->isEnabled());

        // One click, one upload.
        auto const uploads = service.RequestsTo("/api/model/file");
        ASSERT_EQ(uploads.size(), 1u);
        QString const parts = QString::fromUtf8(QJsonDocument(uploads[0].value("parts").toArray()).toJson());
        EXPECT_TRUE(parts.contains("cube") && parts.contains("test")) << parts.toStdString();
    });
    unsetenv("TREV_MODEL_SERVICE_URL");
    EXPECT_EQ(result, 0);
}

} // namespace
} // namespace ViewsTest
