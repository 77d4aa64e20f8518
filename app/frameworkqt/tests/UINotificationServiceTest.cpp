#include "app/frameworkqt/IPropertySet.h"
#include "app/frameworkqt/UINotificationService.h"

#include "QtTestApp.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>

#include <gtest/gtest.h>

TEST(UINotificationServiceTest, FlagAndCodeFollowTheWarnings)
{
    QtTestApp();
    QQmlEngine engine;
    auto set = CreatePropertySet(*engine.rootContext());
    auto service = CreateUINotificationService(*set);
    auto* map = dynamic_cast<IPropertyMap*>(dynamic_cast<IPropertiesQuery&>(*set)._GetProperty("m_notification_service"));
    ASSERT_NE(map, nullptr);
    auto* code = dynamic_cast<IPropertyInteger*>(map->Get("m_notification_code"));
    auto* show = dynamic_cast<IPropertyBool*>(map->Get("m_notification_show"));
    ASSERT_TRUE(code && show);
    EXPECT_EQ(code->GetValue(), 0);
    EXPECT_FALSE(show->GetValue());
    QSignalSpy code_changed(dynamic_cast<QObject*>(code), SIGNAL(valueChanged()));
    QSignalSpy show_changed(dynamic_cast<QObject*>(show), SIGNAL(valueChanged()));

    struct Step
    {
        char const* what;
        EWarningCode code;
        bool user_closes_first;
        int code_signals;
        int show_signals;
    };
    Step const steps[] = {
        {"first warning opens", EWarningCode::PrinterNotConnected, false, 1, 1},
        {"another while open: code only", EWarningCode::JobStillRunning, false, 2, 1},
        {"same while open: nothing", EWarningCode::JobStillRunning, false, 2, 1},
        {"same after closing: flag again", EWarningCode::JobStillRunning, true, 2, 3},
    };
    for (Step const& step : steps)
    {
        if (step.user_closes_first)
            dynamic_cast<QObject*>(show)->setProperty("m_value", false);
        service->ShowWarning(step.code);
        EXPECT_EQ(code->GetValue(), static_cast<int>(step.code)) << step.what;
        EXPECT_TRUE(show->GetValue()) << step.what;
        EXPECT_EQ(code_changed.count(), step.code_signals) << step.what;
        EXPECT_EQ(show_changed.count(), step.show_signals) << step.what;
    }
}

TEST(UINotificationServiceTest, TheWarningsModelsRaiseCarryTheCodesTheWindowShows)
{
    // The main window picks its text by number: each warning a model raises must carry the number whose
    // text says what the model means.
    struct Row
    {
        EWarningCode code;
        int shown;
    };
    for (Row const row :
         {Row{EWarningCode::OutputFileNotCreated, 3}, Row{EWarningCode::BadPartsLoaded, 7},
          Row{EWarningCode::NoVisiblePartLoaded, 8}, Row{EWarningCode::PrinterNotConnected, 11},
          Row{EWarningCode::OperationStillRunning, 12}, Row{EWarningCode::ProfilesMissing, 13},
          Row{EWarningCode::JobStillRunning, 14}, Row{EWarningCode::PartsOutsidePlatform, 15}})
        EXPECT_EQ(static_cast<int>(row.code), row.shown);
}
