// The base name of a part's binary file: characters a file name must not hold are replaced, the
// printable ones kept.

#include "am/jobfile/buildjob/PartBinaryFiles.h"

#include <gtest/gtest.h>

TEST(PartBinaryBaseName, ControlCharactersAndDeleteBecomeUnderscores)
{
    struct Case
    {
        std::string part;
        std::string base;
    };
    Case const cases[] = {
        {std::string("a\x7f"
                     "b"),
         "a_b"},
        {std::string("a\x1f"
                     "b"),
         "a_b"},
        {"a~b", "a~b"},
        {"a b", "a b"},
    };
    for (Case const& c : cases)
        EXPECT_EQ(TrevAM::BuildJob::SafeBinaryBaseName(c.part), c.base) << c.part;
}
