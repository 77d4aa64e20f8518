// Quitting while a print runs, as a user meets it: the question says that a print is running and that
// quitting stops it, its title and its button say so, Save is offered only for unsaved changes; Cancel lets
// the print go on.
#include "PreviewSupport.h"
#include "PrinterScenarioSupport.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <memory>

namespace ViewsTest
{
namespace
{

/// Closes the main window as its Quit does and waits for the question; its text, or "" when none came.
QString AskToQuit(ProgramDriver& driver)
{
    QMetaObject::invokeMethod(&driver.Window(), "close");
    QObject* question = driver.FindObject("projectQuestion");
    if (question == nullptr || !driver.WaitForProperty(question, "opened", true))
        return {};
    return driver.FindObject("projectQuestionText")->property("text").toString();
}

void Cancel(ProgramDriver& driver)
{
    QObject* question = driver.FindObject("projectQuestion");
    ASSERT_TRUE(driver.Click(driver.Find("projectQuestionCancel", question)));
    ASSERT_TRUE(driver.WaitForProperty(question, "visible", false));
}

TEST(QuitQuestionScenario, QuittingDuringAPrintSaysThatItStopsThePrint)
{
    std::string const input = ScratchFolder() + "cube.stl";
    WriteBox(input, 90, 90, 20);
    // Moves of 20 ms each: the print runs long after the questions.
    auto printer = std::make_unique<ScriptedPrinter>(std::filesystem::path(ScratchFolder()) / "printer", 1000.0, 0.02);
    if (!printer->error.empty())
        GTEST_SKIP() << printer->error;
    int const result = RunProgram([&](ProgramDriver& driver) {
        QQuickItem* print = nullptr;
        ASSERT_NO_FATAL_FAILURE(ReadyToPrint(driver, *printer, input, print));
        ASSERT_TRUE(driver.Click(print));
        ASSERT_TRUE(driver.WaitFor([&] { return Evaluate(driver, "m_printer_state.m_value").toInt() == 7; }, 300000))
            << "printing";

        auto const button = [&](char const* name) {
            return driver.Find(name, driver.FindObject("projectQuestion"));
        };
        // With unsaved changes: both are said; Save is offered, and the quit says that it stops the print.
        QString text = AskToQuit(driver);
        EXPECT_TRUE(
            text.startsWith("A print is running: quitting stops it. When closing the application, all "
                            "changes will be lost. Save current project first?"))
            << text.toStdString();
        EXPECT_EQ(driver.FindObject("projectQuestion")->property("title").toString(),
                  "Stop the print and quit?");
        EXPECT_EQ(button("projectQuestionNo")->property("text").toString(), "Stop the print and quit");
        EXPECT_TRUE(button("projectQuestionYes")->isVisible());
        EXPECT_EQ(button("projectQuestionYes")->property("text").toString(), "Save");
        driver.Screenshot("quit-question-during-a-print.png");
        ASSERT_NO_FATAL_FAILURE(Cancel(driver));
        EXPECT_EQ(Evaluate(driver, "m_printer_state.m_value").toInt(), 7) << "Cancel lets the print go on";

        // Saved, quitting still asks, for the print's sake alone.
        std::string const project = ScratchFolder() + "printing.builder";
        driver.Invoke(QStringLiteral(R"({"name":"Project.Export","parameters":{"file_name":"%1"}})")
                          .arg(QString::fromStdString(project)));
        QObject* dirty = driver.MapNode("m_project_model", "m_is_dirty");
        ASSERT_TRUE(driver.WaitFor([&] { return dirty != nullptr && !dirty->property("m_value").toBool(); }));
        text = AskToQuit(driver);
        EXPECT_EQ(text, "A print is running: quitting stops it. Quit anyway?");
        EXPECT_EQ(driver.FindObject("projectQuestion")->property("title").toString(),
                  "Stop the print and quit?");
        EXPECT_EQ(button("projectQuestionNo")->property("text").toString(), "Stop the print and quit");
        EXPECT_FALSE(button("projectQuestionYes")->isVisible()) << "nothing to save";
        EXPECT_TRUE(button("projectQuestionCancel")->isVisible());
        driver.Screenshot("quit-question-during-a-saved-print.png");
        ASSERT_NO_FATAL_FAILURE(Cancel(driver));
        EXPECT_EQ(Evaluate(driver, "m_printer_state.m_value").toInt(), 7);
    });
    EXPECT_EQ(result, 0);
}

} // namespace
} // namespace ViewsTest
