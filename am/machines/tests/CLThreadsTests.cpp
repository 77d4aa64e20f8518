/*
 * Compares the bytes that concurrent threads write with bytes written beforehand in a single
 * thread. The test saves two parameter sets and one property container in turn and keeps the file
 * contents as references. Three threads then repeat those writes into separate scratch files and
 * count deviations, which are checked after the joins.
 */
#include "CLTestSupport.h"

#include "am/common/properties/PersistentProperties.h"
#include "am/common/properties/PersistentPropertiesSax.h"
#include "am/machines/cl/MCLProperties.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{

// The numbers follow from n, so a value that strays from one set into another shows up: n = 3
// gives thickness 1003, platform value 3703701, compensation 3333 and laser power 3.
MCLParameters NumberedSet(long n)
{
    MCLParameters set;
    set.m_slice.m_thickness = 1000 + n;
    set.m_platform.m_platform[1] = 1234567 * n;
    set.GetComponentPostProcessParameters("p" + std::to_string(n), true)->m_beamCompensation = 1111 * n;
    set.GetComponentScanningParameters("s", true)->m_hatching.m_laserPower = n;
    return set;
}

bool WriteProperties(std::string const& path, PersistentProperties& properties)
{
    PersistentPropertiesSax const writer(&properties, false);
    return TrevTest::WriteRecord(path, writer, "Test");
}

} // namespace

// Parameter files saved and loaded in two threads while a third writes property values give the bytes of
// a run one after the other: no thread sees another's unit mode.
TEST(CLThreads, FilesAndPropertyValuesOfConcurrentThreadsMatchASequentialRun)
{
    constexpr int kRounds = 12;
    MCLParameters const sets[2] = {NumberedSet(3), NumberedSet(8)};
    PersistentProperties properties;
    properties.SetProperty("CLParameters", NumberedSet(5));
    properties.SetProperty("CLPlatformParameters", NumberedSet(6).m_platform);

    std::string reference[3];
    for (int i = 0; i < 2; ++i)
    {
        std::string const path = TrevTest::ScratchPath("sequential" + std::to_string(i) + ".xml");
        ASSERT_TRUE(MCLParameters(sets[i]).Save(path));
        reference[i] = TrevTest::ReadBytes(path);
    }
    {
        std::string const path = TrevTest::ScratchPath("sequential-properties.xml");
        ASSERT_TRUE(WriteProperties(path, properties));
        reference[2] = TrevTest::ReadBytes(path);
    }
    // Checks the reference itself before it serves as a yardstick: 1234567 * 6 = 7407402 must
    // appear unscaled.
    ASSERT_NE(reference[2].find("<PlatformY>7407402</PlatformY>"), std::string::npos);

    // One slot per thread, read after the joins, so plain integers need no lock.
    int mismatches[3] = {0, 0, 0};
    auto const saveAndLoad = [&](int which) {
        for (int round = 0; round < kRounds; ++round)
        {
            // Thread and round are both in the name, so no two writes share a file.
            std::string const path =
                TrevTest::ScratchPath("parallel" + std::to_string(which) + "-" + std::to_string(round) + ".xml");
            MCLParameters saved = sets[which];
            MCLParameters loaded;
            if (!saved.Save(path) || TrevTest::ReadBytes(path) != reference[which] || !loaded.Load(path))
                ++mismatches[which];
            // The name is aligned first, so the comparison below judges the other values. One
            // round can add two mismatches.
            loaded.m_name = sets[which].m_name;
            if (!(loaded == sets[which]))
                ++mismatches[which];
        }
    };
    std::thread first(saveAndLoad, 0);
    std::thread second(saveAndLoad, 1);
    std::thread third([&] {
        for (int round = 0; round < kRounds; ++round)
        {
            std::string const path = TrevTest::ScratchPath("parallel-properties" + std::to_string(round) + ".xml");
            if (!WriteProperties(path, properties) || TrevTest::ReadBytes(path) != reference[2])
                ++mismatches[2];
        }
    });
    first.join();
    second.join();
    third.join();
    EXPECT_EQ(mismatches[0], 0);
    EXPECT_EQ(mismatches[1], 0);
    EXPECT_EQ(mismatches[2], 0);
}
