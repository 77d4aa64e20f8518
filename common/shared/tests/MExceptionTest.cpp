/*
 * Builds a derived and a base table of error codes and checks which entry a lookup finds,
 * including codes that neither table holds.
 */
#include "common/shared/MException.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// Ordinary entries carry a description, while the end entry carries `base`, null here because the
// chain stops.
MException::sType const g_baseTable[] = {
    {3, "BaseThree", {"the base's code three"}},
    {4, "BaseFour", {"the base's code four"}},
    {MException::kTableEnd, nullptr, {.base = nullptr}},
};

// Code 4 is in both tables, and the end entry links to the base's table.
MException::sType const g_derivedTable[] = {
    {7, "DerivedSeven", {"the derived class's code seven"}},
    {4, "DerivedFour", {"the derived class overrides four"}},
    {MException::kTableEnd, nullptr, {.base = g_baseTable}},
};

// Hands its own table to MException, which does the searching.
class DerivedException : public MException
{
public:
    explicit DerivedException(std::uint64_t code) : MException(code, g_derivedTable) {}
};

} // namespace

struct ExceptionCase
{
    std::uint64_t code;
    char const* name;
    char const* description;
};

void PrintTo(ExceptionCase const& c, std::ostream* os)
{
    *os << "code " << c.code;
}

class MExceptionLookup : public testing::TestWithParam<ExceptionCase>
{
};

// The calls go through a base reference, so the table passed at construction must decide the
// result.
TEST_P(MExceptionLookup, WalksTheOwnTableThenTheBases)
{
    DerivedException const e(GetParam().code);
    MException const& base = e;
    EXPECT_STREQ(base.GetName(), GetParam().name);
    EXPECT_STREQ(base.GetDescription(), GetParam().description);
}

// 7 is found in the first table, 3 only after moving on to the base, 4 in both with the derived
// entry winning, and 9 in neither.
INSTANTIATE_TEST_SUITE_P(Cases, MExceptionLookup,
                         testing::Values(ExceptionCase{7, "DerivedSeven", "the derived class's code seven"},
                                         ExceptionCase{3, "BaseThree", "the base's code three"},
                                         ExceptionCase{4, "DerivedFour", "the derived class overrides four"},
                                         ExceptionCase{9, "Unknown exception type.\n",
                                                       "Unknown exception type.\n"},
                                         // the end marker itself is never a match
                                         ExceptionCase{MException::kTableEnd, "Unknown exception type.\n",
                                                       "Unknown exception type.\n"}));
