#pragma once
// Names the cases of a parameterised test after their rows.

#include <string>

namespace TrevTest
{

/// The name generator of INSTANTIATE_TEST_SUITE_P for rows that carry a `what` text: the text with every
/// character other than a letter or digit turned into '_' (a test name allows nothing else).
struct RowName
{
    template <typename Info> std::string operator()(Info const& info) const
    {
        std::string name = info.param.what;
        for (char& c : name)
            if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
                c = '_';
        return name;
    }
};

} // namespace TrevTest
