// An upload through the share dialog of the real program to a stand-in service that reads the first upload
// and drops its connection without an answer: the user sees the error, uploads again, and the service
// receives exactly one upload for each click.
#include "ModelServiceStandIn.h"
#include "ScenarioSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>

#include <gtest/gtest.h>

#include <cstdlib>

namespace ViewsTest
{
namespace
{

bool Shown(QQuickItem* item)
{
    return item != nullptr && item->isVisible();
}

} // namespace

TEST(UploadRetryScenario, AnUploadDroppedByTheServiceShowsItsErrorAndATryAgainArrivesOnce)
{
    ModelService service(QString::fromStdString(ScratchFolder()) + "/service");
    ASSERT_TRUE(service.IsRunning());
    WritePictures(service);
    QJsonObject config = ServiceConfig(service);
    QJsonObject routes = config.value("routes").toObject();
    // The first upload is read and then its connection dropped after a while; the next ones are answered.
    routes.insert("POST /api/model/file",
                  QJsonObject{{"sequence", QJsonArray{QJsonObject{{"drop", true}, {"delay", 0.3}},
                                                      Body(QJsonDocument(QJsonObject{{"modelId", 4}}))}}});
    config.insert("routes", routes);
    service.WriteConfig(config);
    setenv("TREV_MODEL_SERVICE_URL", service.BaseUrl().toUtf8().constData(), 1);

    int const result = RunProgram([&](ProgramDriver& driver) {
        driver.Invoke(ImportCommand({TestDataFolder() + "/stl/cube_ascii.stl"}));
        ASSERT_TRUE(WaitForOperationsToEnd(driver));
        driver.WaitFor([&] { return DismissWarning(driver); }, 2000);
        ASSERT_TRUE(driver.Click(driver.WaitForItem("tabExplore")));
        QQuickItem* const signIn = driver.WaitForItem("exploreSignIn");
        ASSERT_TRUE(driver.WaitFor([&] { return Shown(signIn); }));
        ASSERT_TRUE(driver.Click(driver.Find("signInUser")));
        driver.Type("adalind@stand-in.example");
        ASSERT_TRUE(driver.Click(driver.Find("signInPassword")));
        driver.Type("pw");
        driver.Key(Qt::Key_Return);
        ASSERT_TRUE(driver.WaitForProperty(driver.WaitForItem("exploreUserName"), "text", QString("Adalind Quennell"),
                                           20000));

        ASSERT_TRUE(driver.Click(driver.Find("shareButton")));
        QQuickItem* const upload = driver.WaitForItem("shareUpload");
        ASSERT_TRUE(driver.WaitFor([&] { return Shown(upload) && upload->isEnabled(); }));
        ASSERT_TRUE(driver.Click(driver.Find("shareTags")));
        driver.Type("cube");
        QObject* const error = driver.MapNode("m_model_harbor", "m_last_error");
        QObject* const state = driver.MapNode("m_model_harbor", "m_repair_state");
        ASSERT_NE(error, nullptr);
        ASSERT_NE(state, nullptr);

        ASSERT_TRUE(driver.Click(upload));
        ASSERT_TRUE(driver.WaitForProperty(error, "m_value", QString("Upload model failed"), 30000));
        ASSERT_TRUE(driver.WaitFor([&] { return upload->isEnabled(); }, 20000)) << "the user can try again";
        driver.Screenshot("upload-retry-failed.png");
        EXPECT_EQ(service.RequestsTo("/api/model/file").size(), 1u) << "the dropped upload was not sent again";

        ASSERT_TRUE(driver.Click(upload));
        ASSERT_TRUE(driver.WaitFor([&] { return state->property("m_value").toInt() != 0; }, 20000));
        ASSERT_TRUE(driver.WaitFor([&] { return state->property("m_value").toInt() == 0; }, 30000));
        driver.Screenshot("upload-retry-sent.png");
        EXPECT_EQ(service.RequestsTo("/api/model/file").size(), 2u) << "one upload for each click";
    });
    unsetenv("TREV_MODEL_SERVICE_URL");
    EXPECT_EQ(result, 0);
}

} // namespace ViewsTest
