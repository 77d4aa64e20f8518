/*
 * Checks the 64-bit hash against a table of reference values, then the id class built on it:
 * construction, comparison, order and decimal text. The reference test pairs texts and table
 * entries by position, so both must keep the same order.
 */
#include "rendering/utilities/StringId.h"

#include "CityHash64.h"
#include "CityHashReferenceTexts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using TrevSDK::Rendering::StringId;

namespace
{

#include "CityHashReference.inc"

TEST(CityHash64Test, MatchesTheReferenceImplementationOnEveryLengthClass)
{
    auto const lengths = CityHashReference::Lengths();
    // This must stop the test, because the loop below uses positions from one list to index the
    // other.
    ASSERT_EQ(lengths.size(), std::size(kCityHashReference));
    for (std::size_t i = 0; i < lengths.size(); ++i)
    {
        std::string const text = CityHashReference::Text(lengths[i]);
        EXPECT_EQ(TrevSDK::Rendering::detail::CityHash64(text.data(), text.size()), kCityHashReference[i])
            << "length " << lengths[i];
    }
}

// A default id is not zero but equals the id of an empty or null text, and it counts as valid.
TEST(StringIdTest, EmptyTextIsTheDefaultId)
{
    StringId const none;
    EXPECT_EQ(none.Value(), 0x9AE16A3B2F90404Full);
    EXPECT_EQ(StringId(""), none);
    EXPECT_EQ(StringId(std::string()), none);
    EXPECT_EQ(StringId(static_cast<char const*>(nullptr)), none);
    EXPECT_EQ(none.ToString(), "11160318154034397263");
    EXPECT_TRUE(none.IsValid());
}

TEST(StringIdTest, BothConstructorsHashTheSameBytes)
{
    std::string const name = "WorldMatrix";
    EXPECT_EQ(StringId(name), StringId(name.c_str()));
    EXPECT_NE(StringId("WorldMatrix"), StringId("worldMatrix"));
    // Bytes after an embedded zero count for the string form only.
    std::string const withZero("ab\0c", 4);
    // c_str() is read up to the zero, so one side hashes 4 bytes and the other 2.
    EXPECT_NE(StringId(withZero), StringId(withZero.c_str()));
}

TEST(StringIdTest, OrderFollowsTheUnsignedHashesNotTheTexts)
{
    std::vector<std::string> const names = {"a", "b", "c", "Diffuse", "Specular", "WorldMatrix", "", "zz"};
    for (auto const& x : names)
        for (auto const& y : names)
        {
            StringId const a(x), b(y);
            EXPECT_EQ(a < b, a.Value() < b.Value()) << x << " " << y;
            // Equal ids mean equal texts just as long as no two names of this list share a hash; a
            // name added here has to keep that.
            EXPECT_EQ(a == b, x == y);
            EXPECT_EQ(a != b, x != y);
        }
}

TEST(StringIdTest, ToStringWritesTheValueInDecimal)
{
    StringId const id("Opacity");
    EXPECT_EQ(id.ToString(), std::to_string(id.Value()));
}

} // namespace
