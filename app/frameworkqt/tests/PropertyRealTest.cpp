#include "QtPropertyReal.h"
#include "QtTestApp.h"

#include <QLocale>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <locale>
#include <string>

namespace
{
struct EditCase
{
    char const* what;
    bool range;      // range 1 to 10 on
    char const* old_text;
    int caret;       // caret before the edit
    char const* edit;
    char const* text;  // text after the edit
    double value;      // value after the edit
    int new_caret;
};

class PropertyRealEditTest : public ::testing::TestWithParam<EditCase> {};

TEST_P(PropertyRealEditTest, EditsAreCheckedAndTheCaretFollows)
{
    QtTestApp();
    EditCase const& c = GetParam();
    QtPropertyReal real;
    if (c.range)
        real.SetRange(1, 10);
    real.SetValueString(QString::fromUtf8(c.old_text));
    real.SetCaretPosition(c.caret);
    QSignalSpy caret_changed(&real, SIGNAL(caretPositionChanged()));
    real.SetValueString(QString::fromUtf8(c.edit));
    EXPECT_EQ(real.GetValueString().toStdString(), c.text);
    EXPECT_DOUBLE_EQ(real.GetValue(), c.value);
    EXPECT_EQ(real.GetCaretPosition(), c.new_caret);
    EXPECT_EQ(caret_changed.count(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    CLocale, PropertyRealEditTest,
    ::testing::Values(
        EditCase{"five integer digits refused", false, "1234", 4, "12345", "1234", 1234, 4},
        EditCase{"three decimals refused", false, "12.34", 5, "12.345", "12.34", 12.34, 5},
        EditCase{"lone minus accepted as 0", false, "", 0, "-", "-", 0, 1},
        EditCase{"trailing separator gives 12", false, "12", 2, "12.", "12.", 12, 3},
        EditCase{"deleting moves the caret back", false, "12.5", 4, "12", "12", 12, 2},
        EditCase{"an edit of the same length keeps the caret", false, "12", 1, "13", "13", 13, 1},
        EditCase{"unreadable text gives 0", false, "3", 1, "ab", "ab", 0, 2},
        EditCase{"below the minimum", true, "", 0, "0.5", "1", 1, 1},
        EditCase{"only the integer part meets the minimum", true, "", 0, "1.5", "1.5", 1.5, 1},
        EditCase{"only the integer part meets the maximum", true, "10", 2, "10.5", "10.5", 10.5, 3},
        EditCase{"above the maximum", true, "1", 1, "11", "10", 10, 2}));

struct FocusCase
{
    char const* text;
    char const* completed;
    double value;
};

class PropertyRealFocusTest : public ::testing::TestWithParam<FocusCase> {};

TEST_P(PropertyRealFocusTest, EndOfEditingCompletesTheText)
{
    QtTestApp();
    QtPropertyReal real;
    real.SetValueString(QString::fromUtf8(GetParam().text));
    real.HandleFocusLost();
    EXPECT_EQ(real.GetValueString().toStdString(), GetParam().completed);
    EXPECT_DOUBLE_EQ(real.GetValue(), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(CLocale, PropertyRealFocusTest,
                         ::testing::Values(FocusCase{"12", "12.00", 12}, FocusCase{"0", ".00", 0},
                                           FocusCase{"007", "7.00", 7}, FocusCase{"3.", "3.00", 3},
                                           FocusCase{"0.5", ".5", 0.5}));
}

// The integer part is taken towards zero: -0.5 has the integer part 0, which a minimum of 0 lets through.
TEST(PropertyRealTest, ANegativeFractionAboveTheMinimumIsKept)
{
    QtTestApp();
    QtPropertyReal real;
    real.SetRange(0, 10);
    real.SetValueString(QStringLiteral("-0.5"));
    EXPECT_EQ(real.GetValueString().toStdString(), "-0.5");
    EXPECT_DOUBLE_EQ(real.GetValue(), -0.5);
}

TEST(PropertyRealTest, SetValueWritesSixDigitsAndKeepsTheExactValue)
{
    QtTestApp();
    QtPropertyReal real;
    QSignalSpy changed(&real, SIGNAL(valueChanged()));
    int signals_at_handler = -1;
    real.RegisterValueChangedHandler([&](double&) { signals_at_handler = changed.count(); });
    real.SetValue(1234567);
    EXPECT_EQ(real.GetValueString(), QStringLiteral("1.23457e+06"));
    EXPECT_DOUBLE_EQ(real.GetValue(), 1234567);
    EXPECT_EQ(signals_at_handler, 1) << "the text update signals before the handler";
    EXPECT_EQ(changed.count(), 2);
    real.SetValue(1234567);
    EXPECT_EQ(changed.count(), 2);
}

TEST(PropertyRealTest, CommaLocaleEditsWithItsOwnSeparator)
{
    QtTestApp();
    char const* const name = "de_DE.UTF-8";
    if (std::setlocale(LC_ALL, name) == nullptr)
        GTEST_SKIP() << name << " is not installed";
    std::setlocale(LC_ALL, "C");
    std::string const saved = std::getenv("LC_ALL") ? std::getenv("LC_ALL") : "";
    setenv("LC_ALL", name, 1);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));

    QtPropertyReal real;
    real.SetValueString(QStringLiteral("12,5"));
    EXPECT_EQ(real.GetValueString(), QStringLiteral("12,5"));
    EXPECT_DOUBLE_EQ(real.GetValue(), 12.5);
    real.SetValueString(QStringLiteral("12,555"));
    EXPECT_EQ(real.GetValueString(), QStringLiteral("12,5")) << "three decimals refused";
    real.SetValueString(QStringLiteral("7"));
    real.HandleFocusLost();
    EXPECT_EQ(real.GetValueString(), QStringLiteral("7,00"));
    EXPECT_DOUBLE_EQ(real.GetValue(), 7);

    QLocale::setDefault(QLocale::c());
    if (saved.empty())
        unsetenv("LC_ALL");
    else
        setenv("LC_ALL", saved.c_str(), 1);
}
