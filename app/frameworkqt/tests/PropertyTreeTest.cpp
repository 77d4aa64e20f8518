#include "app/frameworkqt/IPropertySet.h"

#include "QtPropertyList.h"
#include "QtPropertyMap.h"
#include "QtTestApp.h"

#include <QPointer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <vector>

namespace
{
QVariant Evaluate(QQmlContext& context, char const* expression)
{
    QQmlExpression qml(&context, nullptr, QString::fromUtf8(expression));
    QVariant const result = qml.evaluate();
    EXPECT_FALSE(qml.hasError()) << qml.error().toString().toStdString();
    return result;
}
}

TEST(PropertyListTest, AddAtAndClear)
{
    QtTestApp();
    QtPropertyList list;
    QSignalSpy changed(&list, SIGNAL(listChanged()));
    EXPECT_EQ(list.At(0), nullptr) << "any index on an empty list";
    auto* flag = list.AddBoolean(true);
    auto* real = list.AddReal(2.5, 3, 1, 1, 5);
    list.AddAction([] {});
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.At(0), flag);
    EXPECT_EQ(list.At(1), real);
    EXPECT_EQ(list.At(3), nullptr) << "index equal to Count";
    EXPECT_EQ(list.At(-1), nullptr);
    EXPECT_TRUE(flag->GetValue());
    EXPECT_DOUBLE_EQ(real->GetValue(), 2.5);

    QPointer<QObject> child(dynamic_cast<QObject*>(flag));
    list.Clear();
    EXPECT_EQ(changed.count(), 4);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_FALSE(child.isNull()) << "deletion waits for the event loop";
    DrainEvents();
    EXPECT_TRUE(child.isNull());
}

TEST(PropertyListTest, RemoveFirstDropsTheOldestChildren)
{
    QtTestApp();
    struct Case
    {
        int count;
        std::vector<int> left;
        int notices;
    };
    for (Case const& c : {Case{0, {1, 2, 3}, 0}, Case{-2, {1, 2, 3}, 0}, Case{2, {3}, 1}, Case{3, {}, 1},
                          Case{7, {}, 1}})
    {
        QtPropertyList list;
        std::vector<QPointer<QObject>> children;
        for (int value : {1, 2, 3})
            children.emplace_back(dynamic_cast<QObject*>(list.AddInteger(value)));
        QSignalSpy changed(&list, SIGNAL(listChanged()));
        list.RemoveFirst(c.count);
        EXPECT_EQ(changed.count(), c.notices) << c.count;
        std::vector<int> left;
        for (int i = 0; i < list.Count(); ++i)
            left.push_back(dynamic_cast<IPropertyInteger*>(list.At(i))->GetValue());
        EXPECT_EQ(left, c.left) << c.count;
        DrainEvents();
        int alive = 0;
        for (auto const& child : children)
            alive += child.isNull() ? 0 : 1;
        EXPECT_EQ(alive, static_cast<int>(c.left.size())) << "removed children are deleted: " << c.count;
    }
}

TEST(PropertyListTest, TakesOverAMapMadeApart)
{
    QtTestApp();
    QtPropertyList list;
    auto map = CreatePropertyMap();
    IPropertyMap* raw = map.get();
    EXPECT_EQ(list.AddMap(map), raw);
    EXPECT_EQ(map, nullptr);
    EXPECT_EQ(list.At(0), raw);
}

TEST(PropertyMapTest, NamedEntriesAndDuplicates)
{
    QtTestApp();
    QtPropertyMap map;
    QSignalSpy added(&map, SIGNAL(propertyAdded(QString, QObject*)));
    auto* first = map.AddInteger("n", 1);
    map.AddString("s", "text");
    EXPECT_EQ(added.count(), 2);
    EXPECT_EQ(added.at(0).at(0).toString(), QStringLiteral("n"));
    EXPECT_EQ(map.Get("n"), first);
    EXPECT_EQ(map.Get("absent"), nullptr);
    EXPECT_EQ(map.get(QStringLiteral("absent")), nullptr);
    EXPECT_EQ(map.Count(), 2) << "lookups add nothing";

    // A name added twice: lookups keep the first node, the map still owns the second.
    QPointer<QObject> second(dynamic_cast<QObject*>(map.AddInteger("n", 2)));
    EXPECT_EQ(map.Get("n"), first);
    EXPECT_EQ(map.Count(), 2);
    EXPECT_EQ(added.count(), 3);

    QSignalSpy any_signal(&map, SIGNAL(propertyAdded(QString, QObject*)));
    map.Clear();
    EXPECT_EQ(any_signal.count(), 0) << "clearing a map emits nothing";
    EXPECT_EQ(map.Count(), 0);
    DrainEvents();
    EXPECT_TRUE(second.isNull());
}

TEST(PropertySetTest, EntriesAreContextPropertiesQmlCanEdit)
{
    QtTestApp();
    QQmlEngine engine;
    auto set = CreatePropertySet(*engine.rootContext());
    QQmlContext& context = *GetPropertySetContext(*set);

    auto* service = set->AddMap("m_notification_service");
    auto* code = service->AddInteger("m_notification_code", 4);
    auto* option = set->AddOption("m_choice");
    option->AddOptions({"a", "b"});
    auto* items = set->AddList("m_items");
    items->AddString("first");
    int invoked = 0;
    set->AddAction("m_go", [&] { ++invoked; });
    int handled = 0;
    code->RegisterValueChangedHandler([&](int& value) { handled = value; });

    EXPECT_EQ(Evaluate(context, "m_notification_service.get(\"m_notification_code\").m_value").toInt(), 4);
    Evaluate(context, "m_notification_service.get(\"m_notification_code\").m_value = 9");
    EXPECT_EQ(handled, 9);
    Evaluate(context, "m_choice.m_selected_index = 1");
    EXPECT_EQ(option->GetSelectedOption(), "b");
    EXPECT_EQ(Evaluate(context, "m_items.m_list.length").toInt(), 1);
    EXPECT_EQ(Evaluate(context, "m_items.m_list[0].m_value").toString(), QStringLiteral("first"));
    Evaluate(context, "m_go.Invoke()");
    EXPECT_EQ(invoked, 1);
    EXPECT_TRUE(Evaluate(context, "m_notification_service.get(\"nothing\") === null").toBool());

    // An object handed to QML stays the program's: collecting garbage keeps it.
    engine.collectGarbage();
    DrainEvents();
    EXPECT_EQ(code->GetValue(), 9);
}

TEST(PropertySetTest, LookupsAddNothingAndDuplicatesStayOwned)
{
    QtTestApp();
    QQmlEngine engine;
    auto set = CreatePropertySet(*engine.rootContext());
    auto* query = dynamic_cast<IPropertiesQuery*>(set.get());
    ASSERT_NE(query, nullptr);
    EXPECT_EQ(query->_GetProperty("m_later"), nullptr);
    auto* later = set->AddBoolean("m_later", true);
    EXPECT_EQ(query->_GetProperty("m_later"), later) << "an earlier lookup must not hide a later add";

    QPointer<QObject> duplicate(dynamic_cast<QObject*>(set->AddBoolean("m_later", false)));
    EXPECT_EQ(query->_GetProperty("m_later"), later);
    set.reset();
    EXPECT_TRUE(duplicate.isNull()) << "the set frees a duplicate too";
}
