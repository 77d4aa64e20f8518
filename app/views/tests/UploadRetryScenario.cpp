// An upload through the share dialog of the real program to a stand-in service that reads the first upload
// and drops its connection without an answer: the user sees the error, uploads again, and the service
// receives exactly one upload for each click.
#include "ModelServiceStandIn.h"
#include "ScenarioSupport.h"
#include "ShareSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>

#include <gtest/gtest.h>

#include <cstdlib>

namespace ViewsTest
{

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
        QQuickItem* const upload = OpenTheShareDialogSignedIn(driver);
        ASSERT_NE(upload, nullptr);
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
