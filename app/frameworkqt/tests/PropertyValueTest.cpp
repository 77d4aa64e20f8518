#include "QtPropertyOption.h"
#include "QtPropertyValues.h"
#include "QtTestApp.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using TrevSDK::Common::Color;

namespace
{
// Records the handler calls and change signals of one node, in order.
template <typename Node, typename T>
struct ValueRecorder
{
    explicit ValueRecorder(Node& node) : signals_(&node, SIGNAL(valueChanged()))
    {
        node.RegisterValueChangedHandler([this, &node](T& value) {
            handled.push_back(value);
            signals_before_handler.push_back(signals_.count());
            (void)node;
        });
    }
    QSignalSpy signals_;
    std::vector<T> handled;
    std::vector<int> signals_before_handler;
};

template <typename Node, typename T>
void ExpectChangeRule(T initial, T changed)
{
    QtTestApp();
    Node node;
    node.SetValue(initial);
    ValueRecorder<Node, T> recorder(node);
    node.SetValue(initial);
    EXPECT_TRUE(recorder.handled.empty()) << "an equal value calls no handler";
    EXPECT_EQ(recorder.signals_.count(), 0) << "an equal value emits nothing";
    node.SetValue(changed);
    ASSERT_EQ(recorder.handled.size(), 1u);
    EXPECT_TRUE(recorder.handled[0] == changed);
    EXPECT_EQ(recorder.signals_before_handler[0], 0) << "the handler runs before the signal";
    EXPECT_EQ(recorder.signals_.count(), 1);
    EXPECT_TRUE(node.GetValue() == changed);
}
}

TEST(PropertyValueTest, EqualValueChangesNothingAndHandlerRunsBeforeSignal)
{
    ExpectChangeRule<QtPropertyBool, bool>(true, false);
    ExpectChangeRule<QtPropertyInteger, int>(3, 4);
    ExpectChangeRule<QtPropertyString, std::string>("a", "b");
    ExpectChangeRule<QtPropertyReadOnlyString, std::string>("a", "b");
    ExpectChangeRule<QtPropertyColor, Color>(Color(1, 0, 0, 1), Color(1, 0, 0, 0.5f));
}

TEST(PropertyValueTest, QmlWritesReachTheHandlerThroughTheSetter)
{
    QtTestApp();
    QtPropertyInteger integer;
    int handled = 0;
    integer.RegisterValueChangedHandler([&](int& value) { handled = value; });
    EXPECT_TRUE(integer.setProperty("m_value", 7));
    EXPECT_EQ(handled, 7);

    QtPropertyString text;
    text.setProperty("m_value", QString::fromUtf8("Grün"));
    EXPECT_EQ(text.GetValue(), "Grün");
    EXPECT_EQ(text.property("m_value").toString(), QString::fromUtf8("Grün"));

    QtPropertyReadOnlyString read_only;
    read_only.SetValue("fixed");
    EXPECT_FALSE(read_only.setProperty("m_value", QStringLiteral("other")));
    EXPECT_EQ(read_only.GetValue(), "fixed");
}

TEST(PropertyValueTest, ColourReadsAsBytesAndWritesAsFloats)
{
    QtTestApp();
    QtPropertyColor colour;
    colour.SetValue(Color(1.0f, 0.5f, 0.0f, 1.0f));
    EXPECT_EQ(colour.property("m_value").value<QColor>(), QColor(255, 128, 0, 255));
    colour.setProperty("m_value", QColor(0, 255, 0, 51));
    float r, g, b, a;
    colour.GetValue().Get(r, g, b, a);
    EXPECT_FLOAT_EQ(g, 1.0f);
    EXPECT_NEAR(a, 0.2f, 1e-6);
}

TEST(PropertyValueTest, ActionRunsItsFunction)
{
    QtTestApp();
    int calls = 0;
    QtPropertyAction action([&] { ++calls; });
    action.Invoke();
    QMetaObject::invokeMethod(&action, "Invoke");
    EXPECT_EQ(calls, 2);
}

TEST(PropertyOptionTest, SelectionRules)
{
    QtTestApp();
    QtPropertyOption option;
    QSignalSpy options_changed(&option, SIGNAL(optionsChanged()));
    QSignalSpy selection_changed(&option, SIGNAL(selectedIndexChanged()));
    std::vector<unsigned long> handled;
    option.RegisterSelectionChangedHandler([&](unsigned long index) { handled.push_back(index); });

    EXPECT_FALSE(option.HasSelectedOption());
    EXPECT_EQ(option.GetSelectedOptionIndex(), -1);
    option.AddOptions({"a", "b", "c"});
    EXPECT_EQ(options_changed.count(), 1) << "three texts, one signal";
    option.AddOptions({});
    EXPECT_EQ(options_changed.count(), 2);

    option.SetSelectedOption("b");
    EXPECT_EQ(option.GetSelectedOption(), "b");
    option.SetSelectedOption("missing");
    option.SetSelectedOptionByIndex(3);
    option.setProperty("m_selected_index", -1);
    option.SetSelectedOptionByIndex(1);
    EXPECT_EQ(handled, std::vector<unsigned long>{1});
    EXPECT_EQ(selection_changed.count(), 1);

    option.setProperty("m_selected_index", 2);
    EXPECT_EQ(option.GetSelectedOption(), "c");
    EXPECT_EQ(handled.size(), 2u);

    int const before_clear = options_changed.count();
    option.Clear();
    EXPECT_EQ(options_changed.count(), before_clear + 1) << "clearing is announced";
    EXPECT_EQ(option.GetNumberOfOptions(), 0u);
    EXPECT_EQ(option.GetSelectedOptionIndex(), 2) << "clearing keeps the index";
    option.AddOptions({"x", "y", "z"});
    option.SetSelectedOptionByIndex(2);
    EXPECT_EQ(handled.size(), 2u) << "the same index again calls no handler";
    EXPECT_EQ(selection_changed.count(), 2);
    EXPECT_EQ(option.property("m_list").toStringList(), (QStringList{"x", "y", "z"}));
    option.SetSelectedOption("x"); // the first text selects index 0
    EXPECT_EQ(option.GetSelectedOptionIndex(), 0);
}
