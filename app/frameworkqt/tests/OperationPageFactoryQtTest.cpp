#include "app/frameworkqt/OperationPageFactoryQt.h"

#include "QtTestApp.h"

#include "app/frameworkqt/IPropertySet.h"
#include "testsupport/QtWarnings.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickItem>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

TEST(OperationPageFactoryQtTest, DestroyingItReleasesTheRegisteredPagesOnly)
{
    auto first = std::make_shared<int>(1);
    auto second = std::make_shared<int>(2);
    std::weak_ptr<int> const first_alive = first;
    std::weak_ptr<int> const second_alive = second;
    QObject parent;
    auto* factory = new OperationPageFactoryQt(&parent);
    factory->RegisterPage("TranslatePage", [first](std::unique_ptr<IPropertySet>) {});
    factory->RegisterPage("TranslatePage", [second](std::unique_ptr<IPropertySet>) {});
    first.reset();
    second.reset();
    // A second registration under a taken name is dropped at once; the first stays.
    EXPECT_FALSE(first_alive.expired());
    EXPECT_TRUE(second_alive.expired());

    delete factory;
    EXPECT_TRUE(first_alive.expired());
    EXPECT_TRUE(parent.children().isEmpty());
}

TEST(OperationPageFactoryQtTest, APageShowsInItsContainerWithTheComponentsErrorsWritten)
{
    QtTestApp();
    QQmlEngine engine;
    std::vector<std::unique_ptr<IPropertySet>> pages; // the page objects, which own their property sets
    OperationPageFactoryQt factory;
    for (char const* name : {"FixturePage", "MissingPage"})
        factory.RegisterPage(name, [&pages](std::unique_ptr<IPropertySet> set) { pages.push_back(std::move(set)); });
    QQmlComponent containerComponent(&engine);
    containerComponent.setData("import QtQuick 2.12\nItem { width: 400; height: 800 }", QUrl());
    std::unique_ptr<QQuickItem> container(qobject_cast<QQuickItem*>(containerComponent.create()));
    ASSERT_NE(container, nullptr);

    struct Case
    {
        char const* name;
        std::size_t pagesAfter;
        int itemsAfter;
        char const* warning; // a text a warning holds, "" for the one empty warning, null for none
    };
    // A page that loads writes the component's empty error text; one whose QML is missing writes the
    // component's error and shows nothing, its page object made all the same; an unknown name does nothing.
    TrevTest::QtWarnings qt;
    for (Case const& c : {Case{"FixturePage", 1, 1, ""}, Case{"MissingPage", 2, 1, "MissingPage.qml"},
                          Case{"NoSuchPage", 2, 1, nullptr}})
    {
        qt.Clear();
        factory.CreatePage(container.get(), c.name);
        std::vector<std::string> const warnings = qt.Texts();
        EXPECT_EQ(pages.size(), c.pagesAfter) << c.name;
        EXPECT_EQ(container->childItems().size(), c.itemsAfter) << c.name;
        if (c.warning == nullptr)
        {
            EXPECT_TRUE(warnings.empty()) << c.name;
            continue;
        }
        if (*c.warning == '\0')
        {
            EXPECT_EQ(warnings, std::vector<std::string>{""}) << c.name;
            continue;
        }
        // Qt adds its own line about the component that is not ready.
        EXPECT_NE(std::count_if(warnings.begin(), warnings.end(),
                                [&c](std::string const& w) { return w.find(c.warning) != std::string::npos; }),
                  0)
            << c.name << ": " << (warnings.empty() ? std::string("no warning") : warnings.back());
    }
    ASSERT_EQ(container->childItems().size(), 1);
    EXPECT_EQ(container->childItems()[0]->objectName().toStdString(), "fixturePage");
    container.reset();
}

} // namespace
