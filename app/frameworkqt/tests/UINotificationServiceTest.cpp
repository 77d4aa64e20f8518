/*
 * Raises warnings through the notification service and watches the three properties it publishes
 * to QML: code, visibility flag and detail. Signal spies show which calls really changed
 * something, and a second test pins the numeric codes.
 */
#include "app/frameworkqt/IPropertySet.h"
#include "app/frameworkqt/UINotificationService.h"

#include "QtTestApp.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>

#include <gtest/gtest.h>

TEST(UINotificationServiceTest, FlagCodeAndDetailFollowTheWarnings)
{
    // Qt needs its application object before a QML engine is created.
    QtTestApp();
    QQmlEngine engine;
    auto set = CreatePropertySet(*engine.rootContext());
    auto service = CreateUINotificationService(*set);
    // The set is reached through its query interface, and the property found there is itself a
    // map. The pointer cast yields null for a property of another kind, which the next check
    // reports.
    auto* map = dynamic_cast<IPropertyMap*>(dynamic_cast<IPropertiesQuery&>(*set)._GetProperty("m_notification_service"));
    ASSERT_NE(map, nullptr);
    auto* code = dynamic_cast<IPropertyInteger*>(map->Get("m_notification_code"));
    auto* show = dynamic_cast<IPropertyBool*>(map->Get("m_notification_show"));
    auto* detail = dynamic_cast<IPropertyString*>(map->Get("m_notification_detail"));
    ASSERT_TRUE(code && show && detail);
    EXPECT_EQ(code->GetValue(), 0);
    EXPECT_FALSE(show->GetValue());
    // The property interface does not expose its signals, so the spy goes through the QObject
    // behind it and names the signal by string.
    QSignalSpy code_changed(dynamic_cast<QObject*>(code), SIGNAL(valueChanged()));
    QSignalSpy show_changed(dynamic_cast<QObject*>(show), SIGNAL(valueChanged()));

    struct Step
    {
        char const* what;
        EWarningCode code;
        char const* detail; ///< given with the warning; null: the warning alone
        bool user_closes_first;
        // Both signal counts are totals since the spies were made, not per step.
        int code_signals;
        int show_signals;
        char const* shown_detail;
    };
    // A warning while the flag is up changes at most the code: "late" is dropped and the flag
    // stays silent. In the fourth step closing lowers the flag (2) and the same warning raises it
    // again (3), while the code keeps its 2 signals.
    Step const steps[] = {
        {"first warning opens", EWarningCode::PrinterNotConnected, nullptr, false, 1, 1, ""},
        {"another while open: code only", EWarningCode::JobStillRunning, "late", false, 2, 1, ""},
        {"same while open: nothing", EWarningCode::JobStillRunning, nullptr, false, 2, 1, ""},
        {"same after closing: flag again", EWarningCode::JobStillRunning, nullptr, true, 2, 3, ""},
        {"a detail with the warning", EWarningCode::PartsOutsidePlatform, "Part \"a\" is larger.", true, 3, 5,
         "Part \"a\" is larger."},
        {"the next warning alone has none", EWarningCode::PartsOutsidePlatform, nullptr, true, 3, 7, ""},
    };
    for (Step const& step : steps)
    {
        if (step.user_closes_first)
            dynamic_cast<QObject*>(show)->setProperty("m_value", false);
        if (step.detail != nullptr)
            service->ShowWarningDetail(step.code, step.detail);
        else
            service->ShowWarning(step.code);
        EXPECT_EQ(code->GetValue(), static_cast<int>(step.code)) << step.what;
        EXPECT_TRUE(show->GetValue()) << step.what;
        EXPECT_EQ(code_changed.count(), step.code_signals) << step.what;
        EXPECT_EQ(show_changed.count(), step.show_signals) << step.what;
        EXPECT_EQ(detail->GetValue(), step.shown_detail) << step.what;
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
