// The operation pages' own QML files, as the program holds them, over their real page objects: every
// page loads in its page's context without a warning, and what the pages write and invoke reaches the
// page objects.
#include "PageFixture.h"

#include "app/frameworkqt/OperationPageFactoryQt.h"
#include "app/scene/OperationPageManager.h"
#include "testsupport/QtWarnings.h"

#include <QMetaObject>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickItem>
#include <QVariant>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace
{

class PageViews : public PageTest::Fixture
{
protected:
    PageViews()
    {
        QQmlComponent container(engine.get());
        container.setData("import QtQuick 2.12\nItem { width: 400; height: 800 }", QUrl());
        root.reset(qobject_cast<QQuickItem*>(container.create()));
        manager = std::make_unique<OperationPageManager>(factory, *context);
        manager->Initialize();
        factory.SetOperationPageManager(manager.get());
    }
    ~PageViews() override
    {
        root.reset();
        factory.SetOperationPageManager(nullptr);
        manager.reset();
    }

    /// Shows the page `name` the way its container does; returns its item.
    QQuickItem* Show(char const* name)
    {
        int const before = root->childItems().size();
        factory.CreatePage(root.get(), name);
        auto const shown = root->childItems();
        return shown.size() == before + 1 ? shown.back() : nullptr;
    }

    /// A published value of the page that `item` shows, as QML reads it.
    static QVariant Published(QQuickItem* item, char const* name)
    {
        QObject* node = QQmlEngine::contextForObject(item)->contextProperty(name).value<QObject*>();
        return node != nullptr ? node->property("m_value") : QVariant();
    }

    /// The object named `objectName` under `item`, among its children and its items' children (a
    /// repeater's items are only the latter); throws when there is none.
    static QObject* Child(QObject* item, char const* objectName)
    {
        QObject* found = Find(item, objectName);
        if (found == nullptr)
            throw std::runtime_error(std::string("no object ") + objectName);
        return found;
    }
    static QObject* Find(QObject* object, char const* objectName)
    {
        if (object->objectName() == QLatin1String(objectName))
            return object;
        for (QObject* child : object->children())
            if (QObject* found = Find(child, objectName))
                return found;
        if (auto* item = qobject_cast<QQuickItem*>(object))
            for (QQuickItem* child : item->childItems())
                if (QObject* found = Find(child, objectName))
                    return found;
        return nullptr;
    }

    TrevTest::QtWarnings const qt; ///< from before the first page is made to after the last goes
    OperationPageFactoryQt factory;
    std::unique_ptr<OperationPageManager> manager;
    std::unique_ptr<QQuickItem> root;
};

TEST_F(PageViews, EveryPageLoadsOverItsPageObjectWithoutWarnings)
{
    struct Case
    {
        char const* name;
        char const* objectName;
    };
    for (Case const& c : {Case{"AutoplacementPage", "autoplacementPage"}, Case{"TranslatePage", "translatePage"},
                          Case{"RotatePage", "rotatePage"}, Case{"BottomTopPage", "bottomTopPage"},
                          Case{"RescalePage", "rescalePage"}, Case{"DuplicatePage", "duplicatePage"}})
    {
        QQuickItem* item = Show(c.name);
        ASSERT_NE(item, nullptr) << c.name;
        EXPECT_EQ(item->objectName().toStdString(), c.objectName);
        EXPECT_GT(item->height(), 40.0) << c.name;
        factory.ActivatePage(c.name);
        factory.DeactivatePage(c.name);
    }
    EXPECT_EQ(qt.NonBlankTexts(), std::vector<std::string>{});
}

TEST_F(PageViews, FieldsShowThePublishedValues)
{
    QQuickItem* rescale = Show("RescalePage");
    QQuickItem* duplicate = Show("DuplicatePage");
    ASSERT_NE(rescale, nullptr);
    ASSERT_NE(duplicate, nullptr);
    EXPECT_EQ(Child(rescale, "factorXInput")->property("text").toString().toStdString(), "100.00");
    EXPECT_EQ(Child(duplicate, "extraPartsInput")->property("text").toString().toStdString(), "1");
    EXPECT_EQ(Child(duplicate, "spacingInput")->property("text").toString().toStdString(), "5.00");
}

TEST_F(PageViews, RotateTurnsSnappingOnAt15WhenLoaded)
{
    QQuickItem* item = Show("RotatePage");
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(Published(item, "m_snap").toBool());
    EXPECT_EQ(Published(item, "m_snap_amount").toInt(), 15);
}

TEST_F(PageViews, MoveWritesTheTypedPositionThenMovesTheSelection)
{
    auto part = AddBox(0, 0, 0, 10, 10, 10);
    QQuickItem* item = Show("TranslatePage");
    ASSERT_NE(item, nullptr);
    factory.ActivatePage("TranslatePage");
    Child(item, "moveXInput")->setProperty("text", "20");
    Child(item, "moveYInput")->setProperty("text", "-5.5");
    QVariant applied;
    ASSERT_TRUE(QMetaObject::invokeMethod(item, "applyPosition", Q_RETURN_ARG(QVariant, applied)));
    EXPECT_TRUE(applied.toBool());
    BoundingBox const box = Box(*part);
    EXPECT_NEAR((box.minX + box.maxX) / 2, 20.0, 1e-6);
    EXPECT_NEAR((box.minY + box.maxY) / 2, -5.5, 1e-6);
    EXPECT_NEAR(box.minZ, 0.0, 1e-6);
    factory.DeactivatePage("TranslatePage");
}

TEST_F(PageViews, DuplicateEnterWritesTheCountThenDuplicates)
{
    AddBox(0, 0, 0, 10, 10, 10, "bracket");
    QQuickItem* item = Show("DuplicatePage");
    ASSERT_NE(item, nullptr);
    QObject* count = Child(item, "extraParts");
    Child(item, "extraPartsInput")->setProperty("text", "2");
    QMetaObject::invokeMethod(count, "accepted");
    EXPECT_EQ(Published(item, "m_number_extra_parts").toInt(), 2);
    EXPECT_EQ(Parts().GetAllParts().size(), 3u);
}

TEST_F(PageViews, RescaleEditReachesTheLinkedFieldsWithoutFeedingBack)
{
    AddBox(0, 0, 0, 10, 20, 30);
    QQuickItem* item = Show("RescalePage");
    ASSERT_NE(item, nullptr);
    factory.ActivatePage("RescalePage");
    EXPECT_EQ(Child(item, "sizeYInput")->property("text").toString().toStdString(), "20.00");
    // A user's edit of the X factor, as the field reports it.
    QObject* factor = Child(item, "factorXInput");
    factor->setProperty("text", "200");
    ASSERT_TRUE(QMetaObject::invokeMethod(factor, "textEdited"));
    EXPECT_DOUBLE_EQ(Published(item, "m_x_factor").toString().toDouble(), 200.0);
    EXPECT_EQ(Child(item, "sizeXInput")->property("text").toString().toStdString(), "20.00");
    EXPECT_EQ(Child(item, "sizeYInput")->property("text").toString().toStdString(), "40.00");
    EXPECT_EQ(Child(item, "factorZInput")->property("text").toString().toStdString(), "200.00");
    // The edited field keeps the user's text.
    EXPECT_EQ(factor->property("text").toString().toStdString(), "200");
    factory.DeactivatePage("RescalePage");
}

} // namespace
