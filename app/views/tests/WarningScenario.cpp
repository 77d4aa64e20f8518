// Warnings of the real program: a code with a text opens the dialog and OK acknowledges it; a code without
// one is only logged and acknowledged, so the next warning still reaches the user.
#include "ScenarioSupport.h"

#include "app/core/ApplicationContext.h"
#include "app/frameworkqt/UINotificationService.h"

#include <QQuickItem>

#include <gtest/gtest.h>

namespace ViewsTest
{
namespace
{

TEST(WarningScenario, CodesWithTextOpenTheDialogOthersAreAcknowledged)
{
    int const result = RunProgram([](ProgramDriver& driver) {
        auto& notifications = driver.Session().context.GetNotificationService();
        QObject* show = driver.MapNode("m_notification_service", "m_notification_show");
        QObject* dialog = driver.FindObject("warningDialog");
        QObject* text = driver.FindObject("warningText");
        ASSERT_TRUE(show && dialog && text);

        struct Row
        {
            int code;
            char const* text; ///< null: no dialog
        };
        for (Row const& row : {Row{14, "Please wait for the current job to finish."}, Row{5, nullptr},
                               Row{14, "Please wait for the current job to finish."}, Row{0, nullptr},
                               Row{99, nullptr}, Row{3, "Something went wrong; could not create an output file."}})
        {
            notifications.ShowWarning(static_cast<EWarningCode>(row.code));
            if (row.text == nullptr)
            {
                EXPECT_TRUE(driver.WaitForProperty(show, "m_value", false)) << row.code;
                driver.WaitFor([] { return false; }, 200);
                EXPECT_FALSE(dialog->property("visible").toBool()) << row.code;
                continue;
            }
            ASSERT_TRUE(driver.WaitFor([&] { return dialog->property("opened").toBool(); })) << row.code;
            EXPECT_EQ(text->property("text").toString(), QString::fromUtf8(row.text));
            if (row.code == 14)
                EXPECT_FALSE(IsBlank(driver.Screenshot("warning-14.png")));
            EXPECT_TRUE(DismissWarning(driver));
            EXPECT_FALSE(show->property("m_value").toBool());
        }
    });
    EXPECT_EQ(result, 0);
}

} // namespace
} // namespace ViewsTest
