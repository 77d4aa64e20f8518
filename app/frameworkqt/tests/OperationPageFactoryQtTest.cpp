#include "app/frameworkqt/OperationPageFactoryQt.h"

#include "app/frameworkqt/IPropertySet.h"

#include <gtest/gtest.h>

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

} // namespace
