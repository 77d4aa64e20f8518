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

#include <functional>
#include <string>
#include <type_traits>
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

TEST(PropertyMapTest, DumpWritesTheNamesInNameOrderOnePerLine)
{
    QtTestApp();
    QtPropertyMap map;
    map.AddInteger("b", 1);
    map.AddString("a", "text");
    testing::internal::CaptureStderr();
    map.Dump();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "a\nb\n");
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

namespace
{
/// What QML reads of each kind of node, in the order in which FillAll adds them; %1 stands for the node.
struct NodeRow
{
    char const* what;
    char const* expression;
    char const* expected;
};
NodeRow const AddedNodes[] = {
    {"boolean", "%1.m_value", "true"},
    {"integer", "%1.m_value", "7"},
    {"real", "%1.m_value", "2.5"},
    {"real with a range", "%1.m_value", "12.5"},
    {"real with a range, written past its maximum", "(%1.m_value = '25', %1.m_value)", "20"},
    {"string", "%1.m_value", "s"},
    {"colour", "%1.m_value", "#ff0000"},
    {"action", "typeof %1.Invoke", "function"},
    {"list", "%1.m_list.length", "0"},
    {"map", "typeof %1.get", "function"},
    {"option", "%1.m_selected_index", "-1"},
};

/// Adds one node of every kind to `container`, the i-th named `name(i)` (lists take no names).
template <typename Container> void FillAll(Container& container, std::function<std::string(int)> const& name)
{
    int i = 0;
    auto const next = [&] { return name(i++); };
    if constexpr (std::is_same_v<Container, IPropertyList>)
    {
        (void)next;
        container.AddBoolean(true);
        container.AddInteger(7);
        container.AddReal(2.5);
        container.AddReal(12.5, 3, 1, 1, 20);
        container.AddReal(12.5, 3, 1, 1, 20);
        container.AddString("s");
        container.AddColor(TrevSDK::Common::Color(1, 0, 0, 1));
        container.AddAction([] {});
        container.AddList();
        container.AddMap();
        container.AddOption();
    }
    else
    {
        container.AddBoolean(next(), true);
        container.AddInteger(next(), 7);
        container.AddReal(next(), 2.5);
        container.AddReal(next(), 12.5, 3, 1, 1, 20);
        container.AddReal(next(), 12.5, 3, 1, 1, 20);
        container.AddString(next(), "s");
        container.AddColor(next(), TrevSDK::Common::Color(1, 0, 0, 1));
        container.AddAction(next(), [] {});
        container.AddList(next());
        container.AddMap(next());
        container.AddOption(next());
    }
}
} // namespace

TEST(PropertySetTest, EveryKindOfNodeReachesQmlWithItsInitialValueFromEveryContainer)
{
    QtTestApp();
    QQmlEngine engine;
    auto set = CreatePropertySet(*engine.rootContext());
    QQmlContext& context = *GetPropertySetContext(*set);
    auto const named = [](int i) { return "m_node" + std::to_string(i); };
    FillAll(*set, named);
    IPropertyMap& map = *set->AddMap("m_map");
    FillAll(map, named);
    IPropertyList& list = *set->AddList("m_list_of_all");
    FillAll(list, named);
    map.AddReadOnlyString("m_fixed", "read only");

    std::size_t const count = sizeof(AddedNodes) / sizeof(AddedNodes[0]);
    ASSERT_EQ(map.Count(), static_cast<int>(count) + 1);
    ASSERT_EQ(list.Count(), static_cast<int>(count));
    for (std::size_t i = 0; i < count; ++i)
    {
        QString const name = QString::fromStdString(named(static_cast<int>(i)));
        for (QString const& node : {name, QStringLiteral("m_map.get(\"%1\")").arg(name),
                                    QStringLiteral("m_list_of_all.m_list[%1]").arg(i)})
        {
            QString const expression = QString::fromUtf8(AddedNodes[i].expression).arg(node);
            EXPECT_EQ(Evaluate(context, expression.toUtf8().constData()).toString(),
                      QString::fromUtf8(AddedNodes[i].expected))
                << AddedNodes[i].what << ": " << expression.toStdString();
        }
    }
    EXPECT_EQ(Evaluate(context, "m_map.get(\"m_fixed\").m_value").toString(), QStringLiteral("read only"));
}
