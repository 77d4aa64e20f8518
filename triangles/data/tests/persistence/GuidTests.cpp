#include "triangles/data/persistence/MGuid.h"

#include <gtest/gtest.h>

#include "testsupport/Command.h"
#include <cstdio>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace MStlRevisionSystem;

namespace
{

std::string const kNilText = "{00000000-0000-0000-0000-000000000000}";

TEST(GuidText, NilIsBracedZeros)
{
    MGuid nil;
    EXPECT_TRUE(nil.IsNil());
    EXPECT_EQ(nil.GetString(true), kNilText);
    EXPECT_EQ(nil.GetString(true).size(), 38u);
    MRevGuid rev;
    EXPECT_TRUE(rev.IsNil());
    EXPECT_EQ(rev.GetNumber(), -1);
}

TEST(GuidText, ByteOrderAndCase)
{
    MGuid guid("0123456789abcdefFEDCBA9876543210");
    EXPECT_EQ(guid.GetString(true), "{01234567-89AB-CDEF-FEDC-BA9876543210}");
    EXPECT_EQ(guid.GetString(false), "{01234567-89ab-cdef-fedc-ba9876543210}");
    EXPECT_EQ(guid.GetUuid().data[0], 0x01);
    EXPECT_EQ(guid.GetUuid().data[15], 0x10);
}

struct ParseCase
{
    char const* text;
    bool valid;
};

class GuidParse : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(GuidParse, AcceptsOrRefuses)
{
    MGuid guid;
    guid.MakeUnique();
    MGuid const before = guid;
    if (GetParam().valid)
    {
        ASSERT_NO_THROW(guid.SetString(GetParam().text));
        EXPECT_EQ(guid.GetString(true), "{01234567-89AB-CDEF-FEDC-BA9876543210}");
    }
    else
    {
        EXPECT_THROW(guid.SetString(GetParam().text), std::runtime_error);
        EXPECT_EQ(guid, before) << "a failed parse must leave the GUID unchanged";
        EXPECT_THROW(MGuid{GetParam().text}, std::runtime_error);
        try
        {
            guid.SetString(GetParam().text);
        }
        catch (std::runtime_error const& error)
        {
            EXPECT_STREQ("invalid uuid string", error.what()); // the text the file reader passes on
        }
    }
}

INSTANTIATE_TEST_SUITE_P(GuidTexts, GuidParse,
                         ::testing::Values(ParseCase{"{01234567-89AB-CDEF-FEDC-BA9876543210}", true},
                                           ParseCase{"01234567-89ab-cdef-fedc-ba9876543210", true},
                                           ParseCase{"0123456789ABCDEFFEDCBA9876543210", true},
                                           ParseCase{"{0123456789abcdefFEDCBA9876543210}", true},
                                           ParseCase{"01234567-89AB-CDEF-FEDC-BA9876543210 trailing", true},
                                           ParseCase{"", false},
                                           ParseCase{"{01234567-89AB-CDEF-FEDC-BA9876543210", false},
                                           ParseCase{"01234567-89AB-CDEF-FEDC-BA987654321", false},
                                           ParseCase{"01234567-89ABCDEF-FEDC-BA9876543210", false},
                                           ParseCase{"0123456G-89AB-CDEF-FEDC-BA9876543210", false},
                                           ParseCase{"{01234567-89AB-CDEF-FEDC-BA9876543210]", false}));

TEST(GuidText, RoundTripOfMadeUnique)
{
    for (int i = 0; i < 20; ++i)
    {
        MGuid guid;
        guid.MakeUnique();
        std::string const upper = guid.GetString(true);
        std::string const lower = guid.GetString(false);
        for (std::string const& text : {upper, lower, upper.substr(1, 36), lower.substr(1, 36)})
        {
            MGuid back;
            back.SetString(text);
            EXPECT_EQ(back, guid) << text;
        }
    }
}

TEST(GuidCompare, UuidBytesOnly)
{
    MRevGuid a("{00000000-0000-0000-0000-000000000001}");
    MRevGuid b = a;
    b.SetNumber(42);
    EXPECT_EQ(a, b);
    EXPECT_FALSE(a < b || b < a);
    MGuid high("{80000000-0000-0000-0000-000000000000}");
    MGuid low("{7FFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF}");
    EXPECT_LT(low, high) << "bytes compare as unsigned";
    EXPECT_LT(MGuid(), low);
}

TEST(GuidKinds, CopiesKeepExtraMembers)
{
    MRevGuid rev;
    rev.MakeUnique();
    rev.SetNumber(7);
    MRevGuid copy = rev;
    EXPECT_EQ(copy.GetNumber(), 7);
    EXPECT_EQ(copy, rev);
    rev.MakeUnique();
    EXPECT_EQ(rev.GetNumber(), 7) << "making unique keeps the number";
    EXPECT_NE(copy, rev);

    MSplitGuid split(5);
    MSplitGuid splitCopy = split;
    EXPECT_EQ(splitCopy.GetQuantity(), 5);
    EXPECT_EQ(splitCopy.GetSerial(), split.GetSerial());
}

TEST(GuidKinds, SerialNumbersAreConsecutive)
{
    MGlobalGuid first;
    MGlobalGuid second;
    EXPECT_NE(first, second);
    EXPECT_EQ(second.GetSerial(), first.GetSerial() + 1);
    EXPECT_GE(first.GetSerial(), 1);
    std::int64_t const before = second.GetSerial();
    second.MakeUnique();
    EXPECT_EQ(second.GetSerial(), before + 1);

    MSplitGuid s1(3);
    MSplitGuid s2(4);
    EXPECT_EQ(s2.GetSerial(), s1.GetSerial() + 1);
    EXPECT_GE(s1.GetSerial(), 1);
    s1.MakeUnique();
    EXPECT_EQ(s1.GetQuantity(), 3);
    EXPECT_EQ(s1.GetSerial(), s2.GetSerial() + 1);
}

TEST(GuidUnique, VersionAndVariantBits)
{
    std::set<MGuid> seen;
    for (int i = 0; i < 200; ++i)
    {
        MGuid guid;
        guid.MakeUnique();
        EXPECT_EQ(guid.GetUuid().data[6] >> 4, 4);
        EXPECT_EQ(guid.GetUuid().data[8] >> 6, 2);
        EXPECT_TRUE(seen.insert(guid).second);
    }
}

TEST(GuidUnique, ThreadsDrawDistinctGuids)
{
    constexpr int kThreads = 4;
    constexpr int kPerThread = 500;
    std::vector<std::vector<MGlobalGuid>> made(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&made, t] {
            for (int i = 0; i < kPerThread; ++i)
                made[t].emplace_back();
        });
    }
    for (auto& thread : threads)
        thread.join();
    std::set<MGuid> uuids;
    std::set<std::int64_t> serials;
    for (auto const& list : made)
    {
        for (auto const& guid : list)
        {
            uuids.insert(guid);
            serials.insert(guid.GetSerial());
        }
    }
    EXPECT_EQ(uuids.size(), std::size_t(kThreads * kPerThread));
    EXPECT_EQ(serials.size(), std::size_t(kThreads * kPerThread));
}

// python3's uuid module is an independent reader of the text and the version/variant fields.
TEST(GuidUnique, PythonAgreesOnVersionAndVariant)
{
    std::string script = "import sys,uuid\nfor line in sys.stdin:\n    u=uuid.UUID(line.strip())\n"
                         "    assert u.version==4 and u.variant==uuid.RFC_4122, line\n"
                         "    assert '{'+str(u).upper()+'}'==line.strip(), line\nprint('ok')\n";
    std::string const scriptPath = ::testing::TempDir() + std::to_string(::getpid()) + "_guid_check.py";
    std::string const inputPath = ::testing::TempDir() + std::to_string(::getpid()) + "_guid_check.txt";
    {
        std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(scriptPath.c_str(), "w"), &std::fclose);
        ASSERT_TRUE(file);
        std::fputs(script.c_str(), file.get());
    }
    {
        std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(inputPath.c_str(), "w"), &std::fclose);
        ASSERT_TRUE(file);
        for (int i = 0; i < 50; ++i)
        {
            MGuid guid;
            guid.MakeUnique();
            std::fprintf(file.get(), "%s\n", guid.GetString(true).c_str());
        }
    }
    std::string const command = std::string(TREV_PYTHON3) + " " + scriptPath + " < " + inputPath + " 2>&1";
    std::string output;
    ASSERT_NE(TrevTest::RunCommand(command, &output), -1) << command;
    EXPECT_EQ(output, "ok\n");
}

} // namespace
