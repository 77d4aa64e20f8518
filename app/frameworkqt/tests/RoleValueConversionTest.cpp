// The role values as QML reads them, and what a QML write of each Qt type becomes.

#include "app/frameworkqt/RoleValueConversion.h"

#include <QColor>
#include <QString>

#include <gtest/gtest.h>

#include <string>

using TrevSDK::Common::Color;

// Each row goes through ToQVariant once, and the outcome must match in type as well as in value.
TEST(RoleValueConversion, EachAlternativeReachesQmlAsItsQtType)
{
    struct Row
    {
        char const* what;
        RoleValue value;
        QVariant expected; // invalid: undefined in QML
    };
    // The long long alternative has no counterpart and arrives as undefined. 1 << 40 does not fit
    // 32 bits, so a narrowing conversion would show. Colour channels are rounded to 8 bits: 0.5 *
    // 255 = 127.5 gives 128, and 0.25 * 255 = 63.75 gives 64.
    Row const rows[] = {
        {"float", RoleValue(2.5f), QVariant(2.5f)},
        {"int", RoleValue(-7), QVariant(-7)},
        {"long long", RoleValue(-5ll), QVariant()},
        {"bool", RoleValue(true), QVariant(true)},
        {"UTF-8 string", RoleValue(std::string("Gr\xc3\xbcn")), QVariant(QString::fromUtf8("Gr\xc3\xbcn"))},
        {"unsigned long", RoleValue(static_cast<unsigned long>(1ull << 40)),
         QVariant(qulonglong(1ull << 40))},
        {"colour", RoleValue(Color(1.0f, 0.0f, 0.5f, 0.25f)), QVariant(QColor(255, 0, 128, 64))},
    };
    for (Row const& row : rows)
    {
        QVariant const converted = ToQVariant<RoleValue>::Convert(row.value);
        // QVariant's equality can convert between number types, so equal values alone would not
        // prove the type.
        EXPECT_EQ(converted.userType(), row.expected.userType()) << row.what;
        EXPECT_EQ(converted, row.expected) << row.what;
    }
}

TEST(RoleValueConversion, AQmlWriteOfEachQtTypeBecomesItsAlternative)
{
    struct Row
    {
        char const* what;
        QVariant value;
        RoleValue expected;
        bool convertible;
    };
    // 4000000000 is beyond the range of int and lands in the unsigned long alternative. A double
    // is turned down even when it holds a whole number, as are both 64-bit integers.
    Row const rows[] = {
        {"bool", QVariant(true), RoleValue(true), true},
        {"int", QVariant(-3), RoleValue(-3), true},
        {"unsigned int", QVariant(4000000000u), RoleValue(static_cast<unsigned long>(4000000000u)), true},
        {"string", QVariant(QString::fromUtf8("\xe2\x82\xac")), RoleValue(std::string("\xe2\x82\xac")), true},
        {"float", QVariant(0.75f), RoleValue(0.75f), true},
        {"colour, made opaque", QVariant(QColor(255, 0, 0, 10)), RoleValue(Color(1.0f, 0.0f, 0.0f, 1.0f)),
         true},
        {"double", QVariant(1.0), RoleValue(false), false},
        {"64-bit integer", QVariant(qlonglong(4)), RoleValue(false), false},
        {"unsigned 64-bit integer", QVariant(qulonglong(4)), RoleValue(false), false},
        {"invalid", QVariant(), RoleValue(false), false},
    };
    for (Row const& row : rows)
    {
        // A refused value converts to false, just like a genuine false, so IsConvertible has to be
        // asked to tell them apart.
        EXPECT_EQ(FromQVariant<RoleValue>::IsConvertible(row.value), row.convertible) << row.what;
        RoleValue const converted = FromQVariant<RoleValue>::Convert(row.value);
        EXPECT_EQ(converted.which(), row.expected.which()) << row.what;
        EXPECT_TRUE(converted == row.expected) << row.what;
    }
}
