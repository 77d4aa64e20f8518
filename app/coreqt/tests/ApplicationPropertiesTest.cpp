/*
 * Checks that the application properties and the project state's view model show up in QML under
 * the names the interface uses. The tests read values back through QML expressions evaluated in
 * the property set's context, so they cover the published path and not just the C++ objects. The
 * view model's test also destroys state and view model in both orders.
 */
#include "CoreQtTestSupport.h"

#include "app/core/ProjectState.h"
#include "app/coreqt/ApplicationProperties.h"
#include "app/coreqt/ProjectStateViewModel.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>

#include <gtest/gtest.h>

namespace
{

QVariant Evaluate(QQmlContext& context, char const* expression)
{
    // An expression that fails gives an invalid variant, which converts to false or to an empty
    // string. The checks that expect true or a text are therefore the ones that show a path
    // exists.
    QQmlExpression e(&context, nullptr, QString::fromUtf8(expression));
    return e.evaluate();
}

TEST(ApplicationPropertiesTest, PublishesTheFourEntries)
{
    CoreQtTest::App();
    QQmlEngine engine;
    auto set = CreatePropertySet(*engine.rootContext());
    ApplicationProperties properties(*set);
    QQmlContext& context = *GetPropertySetContext(*set);
    EXPECT_FALSE(Evaluate(context, "m_is_debug.m_value").toBool());
    EXPECT_FALSE(Evaluate(context, "m_block_actions.m_value").toBool());
    properties.GetBlockActions().SetValue(true);
    EXPECT_TRUE(Evaluate(context, "m_block_actions.m_value").toBool());
    properties.GetPreferencesMap().AddString("x", "y");
    EXPECT_EQ(Evaluate(context, "m_preferences.get(\"x\").m_value").toString(), QStringLiteral("y"));
    EXPECT_NE(properties.GetQuery()._GetProperty("m_version"), nullptr);
}

TEST(ProjectStateViewModelTest, FollowsTheStateUntilEitherIsGone)
{
    CoreQtTest::App();
    QQmlEngine engine;
    auto set = CreatePropertySet(*engine.rootContext());
    QQmlContext& context = *GetPropertySetContext(*set);
    CoreQtTest::Logger logger;
    PartDatabase parts;
    auto state = std::make_unique<ProjectState>(parts, logger);
    auto viewModel = std::make_unique<ProjectStateViewModel>(*state, *set, logger);
    EXPECT_FALSE(Evaluate(context, "m_project_model.get(\"m_is_dirty\").m_value").toBool());
    // Adding a part is enough to mark the project as changed; nobody calls SetProjectState here.
    parts.AddPart(std::make_shared<Part>());
    EXPECT_TRUE(Evaluate(context, "m_project_model.get(\"m_is_dirty\").m_value").toBool());
    state->SetProjectState(false);
    EXPECT_FALSE(Evaluate(context, "m_project_model.get(\"m_is_dirty\").m_value").toBool());
    EXPECT_EQ(logger.Lines(), (std::vector<std::string>{"trace: Project state changed to true.",
                                                        "trace: Project state changed to false."}));
    viewModel.reset();
    state->SetProjectState(true); // the handler left with the view model
    EXPECT_EQ(logger.Lines().size(), 2u);

    viewModel = std::make_unique<ProjectStateViewModel>(*state, *set, logger);
    // Now the opposite order: the view model's listener outlives the event it was registered with.
    state.reset();
    viewModel.reset(); // after the state's event is gone: nothing happens
}

} // namespace
