// The operation pages' own QML files, as the program holds them, over their real page objects: every
// page loads in its page's context without a warning, and what the pages write and invoke reaches the
// page objects.
#include "PageFixture.h"

#include "app/frameworkqt/OperationPageFactoryQt.h"
#include "app/scene/OperationPageManager.h"
#include "testsupport/QtWarnings.h"

#include <QCoreApplication>
#include <QKeyEvent>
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

// Each test gets its own engine, factory, manager and container item, so a value written by one
// test never reaches the next. Pages are shown through the factory and land as children of `root`;
// the helpers below then read and drive them by object name, the way a user's input or the page
// object would.
class PageViews : public PageTest::Fixture
{
protected:
    PageViews()
    {
        // The container stands in for the panel that normally holds the pages. It is compiled from
        // text in memory, so it needs no file, and its fixed size gives the pages something to lay
        // out in.
        QQmlComponent container(engine.get());
        container.setData("import QtQuick 2.12\nItem { width: 400; height: 800 }", QUrl());
        root.reset(qobject_cast<QQuickItem*>(container.create()));
        // The factory and the manager refer to each other. The manager is made over the factory
        // and initialised first; only then does the factory learn of it, so that no page can be
        // asked for from a manager that is half set up.
        manager = std::make_unique<OperationPageManager>(factory, *context);
        manager->Initialize();
        factory.SetOperationPageManager(manager.get());
    }
    // The order matters. The items go first, while the page objects their bindings read still
    // exist. Then the factory forgets the manager before the manager is destroyed, so it never
    // holds a pointer to a dead object. Leaving it to the members' own destruction would skip that
    // middle step.
    ~PageViews() override
    {
        root.reset();
        factory.SetOperationPageManager(nullptr);
        manager.reset();
    }

    /// Shows the page `name` the way its container does; returns its item.
    QQuickItem* Show(char const* name)
    {
        // The new page is recognised by the container having exactly one child more than before,
        // and new children come last. Pages shown earlier stay: a second call in one test goes
        // from 1 child to 2. If nothing was added, or more than one item, the result is null,
        // which the tests check before they go on.
        int const before = root->childItems().size();
        factory.CreatePage(root.get(), name);
        auto const shown = root->childItems();
        return shown.size() == before + 1 ? shown.back() : nullptr;
    }

    /// A published value of the page that `item` shows, as QML reads it.
    static QVariant Published(QQuickItem* item, char const* name)
    {
        // Looks the name up in the context the item was created in, and in that context's parents.
        // What is found there is an object, and the value itself sits in its "m_value" property.
        // An unknown name gives an invalid variant, which converts to false, 0 or empty text.
        QObject* node = QQmlEngine::contextForObject(item)->contextProperty(name).value<QObject*>();
        return node != nullptr ? node->property("m_value") : QVariant();
    }

    /// The object named `objectName` under `item`, among its children and its items' children (a
    /// repeater's items are only the latter); throws when there is none.
    static QObject* Child(QObject* item, char const* objectName)
    {
        // Throwing lets the tests use the result without a null check: googletest reports the
        // exception as a failure of the running test, and the text names the missing object.
        QObject* found = Find(item, objectName);
        if (found == nullptr)
            throw std::runtime_error(std::string("no object ") + objectName);
        return found;
    }
    static QObject* Find(QObject* object, char const* objectName)
    {
        // The search goes depth first, beginning with the object itself, and the first match wins.
        // Names therefore have to be unique within a page for a test to reach the object it means.
        if (object->objectName() == QLatin1String(objectName))
            return object;
        for (QObject* child : object->children())
            if (QObject* found = Find(child, objectName))
                return found;
        // Most items are both a child object and a child item and so are walked twice when nothing
        // matches. That costs time only, since a match in the first walk has already returned.
        if (auto* item = qobject_cast<QQuickItem*>(object))
            for (QQuickItem* child : item->childItems())
                if (QObject* found = Find(child, objectName))
                    return found;
        return nullptr;
    }

    TrevTest::QtWarnings const qt; ///< from before the first page is made to after the last goes
    // Declared before `manager`, whose constructor takes it by reference, so it is made earlier
    // and destroyed later.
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
        // A page that loads but lays out nothing would still pass the name check; asking for more
        // than 40 pixels of height catches it.
        EXPECT_GT(item->height(), 40.0) << c.name;
        factory.ActivatePage(c.name);
        factory.DeactivatePage(c.name);
    }
    // Checked once after the loop, so it covers loading, activating and deactivating all the
    // pages. Comparing with an empty list, not a count, makes a failure print the warnings
    // themselves.
    EXPECT_EQ(qt.NonBlankTexts(), std::vector<std::string>{});
}

TEST_F(PageViews, FieldsShowThePublishedValues)
{
    QQuickItem* rescale = Show("RescalePage");
    QQuickItem* duplicate = Show("DuplicatePage");
    ASSERT_NE(rescale, nullptr);
    ASSERT_NE(duplicate, nullptr);
    // No page has been activated here, so these are the values published when the page objects
    // were made. Factors and distances show two decimals, the count none.
    EXPECT_EQ(Child(rescale, "factorXInput")->property("text").toString().toStdString(), "100.00");
    EXPECT_EQ(Child(duplicate, "extraPartsInput")->property("text").toString().toStdString(), "1");
    EXPECT_EQ(Child(duplicate, "spacingInput")->property("text").toString().toStdString(), "5.00");
}

TEST_F(PageViews, RotateTurnsSnappingOnAt15WhenLoaded)
{
    QQuickItem* item = Show("RotatePage");
    ASSERT_NE(item, nullptr);
    // Read straight after loading, without activating the page or touching a control.
    EXPECT_TRUE(Published(item, "m_snap").toBool());
    EXPECT_EQ(Published(item, "m_snap_amount").toInt(), 15);
}

TEST_F(PageViews, MoveWritesTheTypedPositionThenMovesTheSelection)
{
    // The arguments are the corner and the extents, so the box starts with its centre at X 5, Y 5.
    auto part = AddBox(0, 0, 0, 10, 10, 10);
    QQuickItem* item = Show("TranslatePage");
    ASSERT_NE(item, nullptr);
    factory.ActivatePage("TranslatePage");
    Child(item, "moveXInput")->setProperty("text", "20");
    Child(item, "moveYInput")->setProperty("text", "-5.5");
    QVariant applied;
    // The function has to take the numbers from the fields itself, as no key press or Enter went
    // before it. The typed position is the centre of the box: X 20 puts a 10 mm box from 15 to 25,
    // Y -5.5 from -10.5 to -0.5. Z is left alone, so the bottom stays at 0.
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
    // "extraParts" is the whole field, with its label and its signals; "extraPartsInput" is the
    // text input inside it. Text goes into the inner one, Enter is reported by the outer one.
    QObject* count = Child(item, "extraParts");
    Child(item, "extraPartsInput")->setProperty("text", "2");
    QMetaObject::invokeMethod(count, "accepted");
    EXPECT_EQ(Published(item, "m_number_extra_parts").toInt(), 2);
    // The original and its 2 copies.
    EXPECT_EQ(Parts().GetAllParts().size(), 3u);
}

TEST_F(PageViews, RescaleEditReachesTheLinkedFieldsWithoutFeedingBack)
{
    AddBox(0, 0, 0, 10, 20, 30);
    QQuickItem* item = Show("RescalePage");
    ASSERT_NE(item, nullptr);
    // Activating makes the page follow the selection's box, which fills the size fields: 10, 20
    // and 30 mm.
    factory.ActivatePage("RescalePage");
    EXPECT_EQ(Child(item, "sizeYInput")->property("text").toString().toStdString(), "20.00");
    // A user's edit of the X factor, as the field reports it.
    QObject* factor = Child(item, "factorXInput");
    // Setting the text from C++ does not raise textEdited, which Qt keeps for typing, so the test
    // raises it itself. Uniform rescale is on by default, so 200 % carries to all axes: X becomes
    // 10 * 2 = 20 mm, Y 20 * 2 = 40 mm, and the Z factor 200. The edited field must still read
    // "200" and not "200.00"; reformatting it would disturb the user in the middle of typing.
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

// The "Apply" button runs the page's action on a click, Return or Enter, and not while it is disabled.
TEST_F(PageViews, TheApplyButtonRunsTheActionOnClickReturnAndEnterUnlessDisabled)
{
    AddBox(0, 0, 0, 10, 10, 10, "bracket");
    QQuickItem* item = Show("DuplicatePage");
    ASSERT_NE(item, nullptr);
    auto* button = qobject_cast<QQuickItem*>(Child(item, "applyButton"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->property("text").toString().toStdString(), "Apply");
    // The published number of extra parts is 1, so each run of the action adds one part: 1, then 2
    // after the click, 3 after Return and 4 after Enter. The count is read again before each step
    // for that reason.
    std::size_t parts = Parts().GetAllParts().size();
    ASSERT_TRUE(QMetaObject::invokeMethod(button, "clicked"));
    EXPECT_EQ(Parts().GetAllParts().size(), parts + 1) << "a click";
    // Qt reports the main key and the one on the number pad as different keys, so each needs its
    // own check.
    for (Qt::Key const key : {Qt::Key_Return, Qt::Key_Enter})
    {
        parts = Parts().GetAllParts().size();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        // Delivered directly and at once to the button, so the test needs neither a window nor
        // keyboard focus.
        QCoreApplication::sendEvent(button, &press);
        EXPECT_EQ(Parts().GetAllParts().size(), parts + 1) << key;
    }
    parts = Parts().GetAllParts().size();
    button->setEnabled(false);
    // Calling the function directly goes round Qt's own blocking of input to disabled items, so
    // this tests the button's own check of its enabled state.
    ASSERT_TRUE(QMetaObject::invokeMethod(button, "activate"));
    EXPECT_EQ(Parts().GetAllParts().size(), parts) << "disabled";
}

// The duplicate page's choices and fields: the three directions in the published order, the count and
// the spacing in mm, and Enter in the spacing writes it and duplicates.
TEST_F(PageViews, DuplicateChoicesFollowAndWriteTheDirection)
{
    AddBox(0, 0, 0, 10, 10, 10, "bracket");
    QQuickItem* item = Show("DuplicatePage");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(Child(item, "extraParts")->property("label").toString().toStdString(), "Number of extra parts");
    EXPECT_EQ(Child(item, "spacing")->property("label").toString().toStdString(), "Spacing");
    EXPECT_EQ(Child(item, "spacing")->property("unit").toString().toStdString(), "mm");
    // The position in this list is both the number in the object name and the value of
    // "m_along_options": 0 is X, 1 is Y, 2 is both.
    char const* const texts[3] = {"Along X", "Along Y", "Along X and Y"};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(
            Child(item, ("along" + std::to_string(i)).c_str())->property("text").toString().toStdString(),
            texts[i]);
    EXPECT_TRUE(Child(item, "along0")->property("checked").toBool());
    QObject* published =
        QQmlEngine::contextForObject(item)->contextProperty("m_along_options").value<QObject*>();
    ASSERT_NE(published, nullptr);
    // First the direction from page to view: a value written on the page's side has to move the
    // checked mark.
    published->setProperty("m_value", 2);
    EXPECT_TRUE(Child(item, "along2")->property("checked").toBool()) << "the choice follows the page";
    QObject* alongY = Child(item, "along1");
    // Then from view to page. Changing "checked" from code does not raise "toggled", which stands
    // for a user's click, so it is raised by hand. The value goes from 2 to 1, so a write that
    // never happened would show.
    alongY->setProperty("checked", true);
    ASSERT_TRUE(QMetaObject::invokeMethod(alongY, "toggled"));
    EXPECT_EQ(Published(item, "m_along_options").toInt(), 1);

    std::size_t const parts = Parts().GetAllParts().size();
    Child(item, "spacingInput")->setProperty("text", "7");
    ASSERT_TRUE(QMetaObject::invokeMethod(Child(item, "spacing"), "accepted"));
    EXPECT_DOUBLE_EQ(Published(item, "m_spacing").toString().toDouble(), 7.0);
    EXPECT_EQ(Parts().GetAllParts().size(), parts + 1) << "Enter duplicates";
}

// The autoplacement page offers all or the selected parts and the two distances in mm; Enter in a
// distance writes it and places the parts.
TEST_F(PageViews, AutoplacementChoosesThePartsAndWritesTheDistances)
{
    context->GetSelectedPlatform() = PlatformInfo{{0, 200, 0, 150, 0, 100}};
    QQuickItem* item = Show("AutoplacementPage");
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(Child(item, "allParts")->property("checked").toBool());
    EXPECT_FALSE(Child(item, "selectedParts")->property("checked").toBool());
    QObject* selected = Child(item, "selectedParts");
    // All parts is the choice at the start, so the other one is toggled first; each of the two
    // toggles then changes the value.
    selected->setProperty("checked", true);
    ASSERT_TRUE(QMetaObject::invokeMethod(selected, "toggled"));
    EXPECT_FALSE(Published(item, "m_parts_all").toBool());
    QObject* all = Child(item, "allParts");
    all->setProperty("checked", true);
    ASSERT_TRUE(QMetaObject::invokeMethod(all, "toggled"));
    EXPECT_TRUE(Published(item, "m_parts_all").toBool());
    QObject* partsAll = QQmlEngine::contextForObject(item)->contextProperty("m_parts_all").value<QObject*>();
    ASSERT_NE(partsAll, nullptr);
    // This also leaves the page on the selected parts for the loop below.
    partsAll->setProperty("m_value", false);
    EXPECT_FALSE(Child(item, "allParts")->property("checked").toBool()) << "the choice follows the page";
    EXPECT_TRUE(Child(item, "selectedParts")->property("checked").toBool());
    struct Field
    {
        char const* name;
        char const* label;
        char const* property;
    };
    for (Field const f : {Field{"platformMargin", "Platform margin", "m_platform_margin"},
                          Field{"partDistance", "Part distance", "m_part_distance"}})
    {
        QObject* field = Child(item, f.name);
        EXPECT_EQ(field->property("label").toString().toStdString(), f.label);
        EXPECT_EQ(field->property("unit").toString().toStdString(), "mm");
        // A new part each round, because the one of the round before has been placed already. At
        // 300 it lies beyond the platform, whose largest bound is 200, so placing it on the
        // platform has to change its position.
        auto part = AddBox(300, 300, 0, 10, 10, 10);
        Child(item, (std::string(f.name) + "Input").c_str())->setProperty("text", "12");
        ASSERT_TRUE(QMetaObject::invokeMethod(field, "accepted"));
        EXPECT_DOUBLE_EQ(Published(item, f.property).toString().toDouble(), 12.0) << f.name;
        EXPECT_NE(Box(*part).minX, 300.0) << f.name << ": Enter places the parts";
    }
}

// The lay-flat page: its plane and height choices write the page's flags, the height field is enabled
// only for "Translate to Z", and without a picked face the note shows and the button is disabled.
TEST_F(PageViews, LayFlatChoicesWriteTheFlagsAndWaitForAFace)
{
    QQuickItem* item = Show("BottomTopPage");
    ASSERT_NE(item, nullptr);
    // Acts like a click: the new state first, then the signal whose handler reads it. It uses
    // EXPECT because an ASSERT would leave only the lambda, not the test.
    auto toggle = [&](char const* name) {
        QObject* button = Child(item, name);
        button->setProperty("checked", true);
        EXPECT_TRUE(QMetaObject::invokeMethod(button, "toggled")) << name;
    };
    // The two plane choices share one flag, so choosing the top must clear the bottom's mark.
    // Toggling top and then bottom makes the flag take both values.
    toggle("topPlane");
    EXPECT_FALSE(Published(item, "m_bottom_plane").toBool());
    EXPECT_FALSE(Child(item, "bottomPlane")->property("checked").toBool());
    toggle("bottomPlane");
    EXPECT_TRUE(Published(item, "m_bottom_plane").toBool());
    QObject* bottom = QQmlEngine::contextForObject(item)->contextProperty("m_bottom_plane").value<QObject*>();
    ASSERT_NE(bottom, nullptr);
    bottom->setProperty("m_value", false);
    EXPECT_TRUE(Child(item, "topPlane")->property("checked").toBool()) << "the choice follows the page";
    bottom->setProperty("m_value", true);
    // Keeping the original height is the choice at the start, so there is no height to type yet.
    EXPECT_FALSE(Child(item, "translateValue")->property("fieldEnabled").toBool());
    toggle("translateToZ");
    EXPECT_FALSE(Published(item, "m_keep_original_z").toBool());
    EXPECT_TRUE(Child(item, "translateValue")->property("fieldEnabled").toBool());
    EXPECT_EQ(Child(item, "translateToZ")->property("text").toString().toStdString(), "Translate to Z");
    Child(item, "translateValueInput")->setProperty("text", "3");
    ASSERT_TRUE(QMetaObject::invokeMethod(Child(item, "translateValue"), "accepted"));
    EXPECT_DOUBLE_EQ(Published(item, "m_translate_value").toString().toDouble(), 3.0);
    toggle("keepOriginalZ");
    EXPECT_TRUE(Published(item, "m_keep_original_z").toBool());
    // Nothing has been picked, so the activated page has no face to lay flat. "visible" is the
    // effective state in Qt Quick: it is true only if the items around the note are visible too.
    factory.ActivatePage("BottomTopPage");
    EXPECT_TRUE(Child(item, "pickFaceNote")->property("visible").toBool());
    EXPECT_FALSE(Child(item, "applyButton")->property("enabled").toBool());
    factory.DeactivatePage("BottomTopPage");
}

// The rescale page: X, Y and Z rows of a size in mm and a factor in %, and the uniform box follows and
// writes "m_uniform_rescale".
TEST_F(PageViews, RescaleRowsAndTheUniformBox)
{
    QQuickItem* item = Show("RescalePage");
    ASSERT_NE(item, nullptr);
    // The axis letter serves twice: it completes the object names, such as "sizeX" and "factorX",
    // and it is the label expected on the size field.
    for (char const* axis : {"X", "Y", "Z"})
    {
        EXPECT_EQ(
            Child(item, (std::string("size") + axis).c_str())->property("label").toString().toStdString(),
            axis);
        EXPECT_EQ(
            Child(item, (std::string("size") + axis).c_str())->property("unit").toString().toStdString(),
            "mm");
        EXPECT_EQ(
            Child(item, (std::string("factor") + axis).c_str())->property("unit").toString().toStdString(),
            "%");
    }
    QObject* uniform = Child(item, "uniformBox");
    EXPECT_EQ(uniform->property("text").toString().toStdString(), "Uniform rescale");
    // On from the start; the linked fields in the edit test above rely on this default.
    EXPECT_TRUE(uniform->property("checked").toBool());
    uniform->setProperty("checked", false);
    ASSERT_TRUE(QMetaObject::invokeMethod(uniform, "toggled"));
    EXPECT_FALSE(Published(item, "m_uniform_rescale").toBool());
}

} // namespace
