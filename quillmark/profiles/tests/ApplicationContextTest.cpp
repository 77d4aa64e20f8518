/*
 * Checks that a context built on a Qt application and a QML engine gives C++ and QML the same
 * application folder, and that its one service, the UI update manager, runs work posted from
 * another thread.
 */
#include "QtApp.h"

#include "app/framework/UIUpdateQueue.h"
#include "quillmark/profiles/ApplicationContext.h"

#include <QCoreApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>

#include <gtest/gtest.h>

TEST(ApplicationContextTest, PublishesTheFolderAndHoldsTheUIQueue)
{
    QGuiApplication& app = ProfilesTestApp();
    QQmlEngine engine;
    Quillmark::ApplicationContextQt context(app, engine);
    Quillmark::ApplicationContext* application = context.GetApplicationContext();
    ASSERT_NE(application, nullptr);
    std::string const folder = QCoreApplication::applicationDirPath().toStdString();
    EXPECT_EQ(application->GetApplicationDirectory(), folder);
    QQmlExpression published(context.GetQmlContext(), nullptr, QStringLiteral("m_dir_exe.m_value"));
    EXPECT_EQ(published.evaluate().toString().toStdString(), folder);
    ASSERT_EQ(application->_GetServices().size(), 1u);
    auto* manager = dynamic_cast<IUIUpdateManager*>(application->_GetServices()[0]);
    ASSERT_NE(manager, nullptr);
    // work posted from another thread runs on this one once the wake-up is delivered
    bool ran = false;
    // Joining first makes sure the work is queued before processEvents looks for it, and ends the
    // thread before the locals it refers to go out of scope.
    std::thread([&] { dynamic_cast<IUIUpdateQueue&>(*manager).RunOnUIThread([&] { ran = true; }); }).join();
    QCoreApplication::processEvents();
    EXPECT_TRUE(ran);
    application->OnApplicationClosed();
}

TEST(ApplicationContextTest, UserDataFolderIsSharedWithTheMainProgram)
{
    EXPECT_EQ(GetUserDataSubFolder(), "Trevalis/NordaxBuilder");
}
