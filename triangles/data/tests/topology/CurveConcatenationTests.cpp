/*
 * Runs a table of joins through ConcatenateCurve, with points written as letters so that a row
 * shows its whole input and result. For each row the test builds a set of open curves and one
 * loose curve in a fresh mesh, joins them, and turns the set back into strings to compare. A
 * shared end point occurs once in a joined curve.
 */
#include "TopologyTestSupport.h"

#include "triangles/data/topology/MStlFeature.h"
#include "triangles/data/topology/MStlFeatureItemCurve.h"

#include <string>
#include <vector>

using namespace TopologyTest;

namespace
{
// One row: the set's open curves and the joined curve, as letters of points a..h, the reversed flag,
// and the set's curves afterwards ('*' after a closed curve).
struct JoinCase
{
    char const* what;
    std::vector<std::string> set;
    std::string curve;
    bool reversed;
    std::vector<std::string> expected;
};

// In the third row abc and cdaef share c, so d is appended; the a that follows is the first point
// of abc, which closes the curve as abcd. The rest starts with that same a and becomes aef, which
// in the fourth row goes on to join fgh at f.
JoinCase const joinCases[] = {
    {"append after the last point", {"abc"}, "cde", false, {"abcde"}},
    {"prepend before the first point", {"cde"}, "abc", false, {"abcde"}},
    {"closing stops the take-over; the rest becomes a curve", {"abc"}, "cdaef", false, {"abcd*", "aef"}},
    {"the rest joins the next open curve", {"abc", "fgh"}, "cdaef", false, {"abcd*", "aefgh"}},
    {"closing while prepending keeps the rest's direction", {"cde"}, "fgeabc", false, {"abcde*", "fge"}},
    {"rest after a prepend close", {"cde"}, "hefabc", false, {"fabcde*", "he"}},
    {"closing at the very last point leaves no rest", {"abc"}, "cda", false, {"abcd*"}},
    {"last to last needs the reversed flag", {"abc"}, "edc", false, {"abc", "edc"}},
    {"last to last with the reversed flag", {"abc"}, "edc", true, {"abcde"}},
    {"first to first with the reversed flag", {"cde"}, "cba", true, {"abcde"}},
    {"reversed join that closes leaves its rest reversed", {"abc"}, "fadc", true, {"abcd*", "fa"}},
};

class CurveJoin : public ::testing::TestWithParam<JoinCase>
{
};

TEST_P(CurveJoin, JoinsEndsAndRejoinsTheRest)
{
    JoinCase const& c = GetParam();
    MStlBase mesh;
    std::vector<MStlPoint*> letters;
    // One point for each letter a to h. The index made from a letter below has no range check, so
    // new rows must keep to these eight.
    for (int i = 0; i < 8; ++i)
        letters.push_back(mesh.GetPointList().AddPoint(10 * i, i * i, 0, true));
    auto points = [&](std::string const& s) {
        std::vector<MStlPoint*> out;
        for (char ch : s)
            out.push_back(letters[static_cast<std::size_t>(ch - 'a')]);
        return out;
    };
    MStlFeature* curves = mesh.GetCurvesFeature();
    MStlFeatureItemCurveSet* set = curves->AddNewCurveSet();
    for (std::string const& s : c.set)
    {
        auto* k = static_cast<MStlFeatureItemCurve*>(set->AddContour(nullptr));
        for (MStlPoint* p : points(s))
            k->InsertPointAtEnd(p);
        // A new curve starts closed and has to be opened before its ends can be joined.
        k->SetIsClosed(false);
    }
    MStlFeatureItemCurve* curve = curves->AddNewCurve();
    for (MStlPoint* p : points(c.curve))
        curve->InsertPointAtEnd(p);
    curve->SetIsClosed(false);
    set->ConcatenateCurve(curve, c.reversed);

    std::vector<std::string> got;
    for (auto* k = set->GetFirstContour(); k != nullptr; k = k->GetNextContour())
    {
        std::string s;
        // Points are matched by address, so a point that is not one of the eight adds no letter
        // and the comparison fails.
        for (MStlPoint* p : ContourPoints(k))
            for (std::size_t i = 0; i < letters.size(); ++i)
                if (letters[i] == p)
                    s += static_cast<char>('a' + i);
        if (k->IsClosed())
            s += '*';
        got.push_back(s);
        EXPECT_TRUE(ContourIsConsistent(k));
    }
    EXPECT_EQ(got, c.expected) << c.what;
    // The joined curve itself stays where it was.
    EXPECT_EQ(curve->GetParentCurveSet(), nullptr);
    EXPECT_EQ(curve->GetNumPoints(), c.curve.size());
}

INSTANTIATE_TEST_SUITE_P(Cases, CurveJoin, ::testing::ValuesIn(joinCases));
} // namespace
