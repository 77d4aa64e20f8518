// The table-driven element handler and its item handlers, read and written through real documents.

#include "BuildParamsTestSupport.h"

#include "am/buildparams/GenericSaxHandler.h"
#include "am/buildparams/SAXPersistVectors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

using namespace GenericBuildParameters;
using namespace BuildParamsTest;

namespace
{

// Serves both as the list record and as the nested group of Sample. It has to stay an aggregate,
// because the tests fill it with braces such as {10000, 0.5}, x first and w second.
struct Point
{
    long x = 0;
    double w = 0.0;
};

class PointSax : public GenericSaxHandler
{
public:
    // Both handlers work on the fields of *point, so the point must outlive the handler. Only x
    // takes part in unit conversion: with Units::Millimeter the text 1.0000 stands for 10000
    // internal units, while w is read and written as a plain double.
    PointSax(Point* point, Units units)
    {
        PushHandler(new SingleItemHandlerDistanceValue("X", point->x, units));
        PushHandler(new SingleItemHandlerSimple<double>("W", point->w));
    }
};

struct Sample
{
    double d = 0.0;
    long l = 0;
    int i = 0;
    unsigned long ul = 0;
    bool b = false;
    std::string s;
    double fixed = 0.0;
    long distance = 0;
    long kind = 0;
    std::vector<std::string> lines;
    std::vector<Point> points;
    Point sub;
};

class KindHandler : public SingleItemHandlerEnum
{
public:
    KindHandler(std::string name, long& field) : SingleItemHandlerEnum(std::move(name), field)
    {
        // The order of the pairs matters: the first one supplies the value that the field falls
        // back to when the text matches no name, so putting another pair first would change the
        // expected 0 in the enumeration tests.
        AddValuePair(0, "Zero");
        AddValuePair(1, "One");
        AddValuePair(5, "Five");
    }
};

class SampleSax : public GenericSaxHandler
{
public:
    // Registers one item per field of Sample. The order of the pushes is the order of the elements
    // in a written record, and a test compares that text literally, so a new item also changes the
    // expected text there. The sample must outlive the handler.
    SampleSax(Sample* sample, Units units, std::function<ISAXPersist*()> freshSub = nullptr)
    {
        PushHandler(new SingleItemHandlerSimple<double>("D", sample->d));
        PushHandler(new SingleItemHandlerSimple<long>("L", sample->l));
        PushHandler(new SingleItemHandlerSimple<int>("I", sample->i));
        PushHandler(new SingleItemHandlerSimple<unsigned long>("UL", sample->ul));
        PushHandler(new SingleItemHandlerSimple<bool>("B", sample->b));
        PushHandler(new SingleItemHandlerSimple<std::string>("S", sample->s));
        PushHandler(new SingleItemHandlerDouble("Fixed", sample->fixed, 4, true));
        PushHandler(new SingleItemHandlerDistanceValue("Distance", sample->distance, units));
        PushHandler(new KindHandler("Kind", sample->kind));
        // The trailing nullptr means that no separate writing handler is given; the one list
        // handler then serves both directions, as the round trip shows.
        PushHandler(new SingleItemHandlerFromSaxPersist(
            "Lines", new SAXPersistVectorOfSimpleTypes<std::string>("Line", &sample->lines), nullptr));
        PushHandler(new SingleItemHandlerFromSaxPersist(
            "Points", new SAXPersistVectorOfAnyTypes<Point, PointSax>(units, "DataPoint", &sample->points),
            nullptr));
        auto* sub = new SingleItemHandlerFromSaxPersist("Sub", new PointSax(&sample->sub, units), nullptr);
        if (freshSub)
            sub->SetFreshReadHandlerFactory(freshSub);
        PushHandler(sub);
    }

    std::vector<std::string> unhandled;

protected:
    bool _OnUnhandledTag(std::string const& tag, MSAXReader& reader) override
    {
        unhandled.push_back(tag);
        return GenericSaxHandler::_OnUnhandledTag(tag, reader);
    }
};

Sample FilledSample()
{
    // Every field differs from its default, so one that is not read back shows up. l and ul need a
    // 64-bit long, ul being the largest unsigned value; s needs escaping in XML; fixed has one
    // more decimal than is written; lines holds a padded and an empty entry.
    Sample s;
    s.d = 0.2;
    s.l = -1234567890123L;
    s.i = -42;
    s.ul = 18446744073709551615UL;
    s.b = true;
    s.s = "text with <markup> & blanks";
    s.fixed = 1.23456;
    s.distance = 2000;
    s.kind = 5;
    s.lines = {"G28", " M84 ", ""};
    s.points = {{10000, 0.5}, {-2000, 1.25}};
    s.sub = {3000, 2.0};
    return s;
}

// A handler that is kept by the test, so that its unhandled-element record can be looked at after
// the reader has finished.
struct KeptSampleReader
{
    explicit KeptSampleReader(Sample* target, Units units = Units::Millimeter,
                              std::function<ISAXPersist*()> fresh = nullptr)
        : handler(target, units, std::move(fresh))
    {
    }

    // A non-owning forwarder that the document pushes; the reader owns the forwarder only.
    class Forward : public ISAXPersist
    {
    public:
        explicit Forward(SampleSax& target) : m_target(target) {}
        bool HandleTag(std::string const& tag, MSAXReader& reader) override
        {
            return m_target.HandleTag(tag, reader);
        }

    private:
        SampleSax& m_target;
    };

    std::function<ISAXPersist*()> Make()
    {
        // Captures this, so the KeptSampleReader must stay in place and alive until the read is
        // over. Each call gives a new forwarder over the same handler.
        return [this] { return new Forward(handler); };
    }

    SampleSax handler;
};

} // namespace

TEST(GenericSaxHandler, EveryItemKindRoundTripsThroughAPlainDocument)
{
    Sample const written = FilledSample();
    Sample copy = written;
    SampleSax writer(&copy, Units::Millimeter);
    std::string const path = TrevTest::ScratchPath("record.xml");
    ASSERT_TRUE(WriteRecord(path, writer));

    Sample read;
    // Reading starts from a default Sample and a new handler, so the values compared below can
    // only come from the file.
    ASSERT_TRUE(ReadRecord(path, [&read] { return new SampleSax(&read, Units::Millimeter); }));
    EXPECT_EQ(read.d, written.d); // 17 significant digits give the same double back
    EXPECT_EQ(read.l, written.l);
    EXPECT_EQ(read.i, written.i);
    EXPECT_EQ(read.ul, written.ul);
    EXPECT_EQ(read.b, written.b);
    EXPECT_EQ(read.s, written.s);
    EXPECT_DOUBLE_EQ(read.fixed, 1.2346); // four digits after the point
    EXPECT_EQ(read.distance, written.distance);
    EXPECT_EQ(read.kind, written.kind);
    EXPECT_EQ(read.lines, written.lines); // list entries keep their blanks, empty entries stay
    ASSERT_EQ(read.points.size(), 2u);
    EXPECT_EQ(read.points[1].x, -2000);
    EXPECT_EQ(read.points[1].w, 1.25);
    EXPECT_EQ(read.sub.x, 3000);
    EXPECT_EQ(read.sub.w, 2.0);
    std::remove(path.c_str());
}

namespace
{
// One group whose reading and writing handlers work on different points.
class SplitSax : public GenericSaxHandler
{
public:
    SplitSax(Point* read, Point* write)
    {
        PushHandler(new SingleItemHandlerFromSaxPersist("Pair", new PointSax(read, Units::Millimeter),
                                                        new PointSax(write, Units::Millimeter)));
    }
};
} // namespace

TEST(GenericSaxHandler, AGroupWithAWritingHandlerOfItsOwnWritesWithItAndReadsWithTheOther)
{
    // Writing must pick the 7000 of the second point, stored as 0.7000 and read back as 7000; a
    // result of 1000 would mean that the reading handler had written.
    Point readTarget{1000, 1.0}, written{7000, 7.5};
    SplitSax writer(&readTarget, &written);
    std::string const path = TrevTest::ScratchPath("split.xml");
    ASSERT_TRUE(WriteRecord(path, writer));

    Point intoRead, intoWrite;
    ASSERT_TRUE(ReadRecord(path, [&] { return new SplitSax(&intoRead, &intoWrite); }));
    EXPECT_EQ(intoRead.x, 7000);
    EXPECT_EQ(intoRead.w, 7.5);
    EXPECT_EQ(intoWrite.x, 0) << "the writing handler reads nothing";
    std::remove(path.c_str());
}

TEST(GenericSaxHandler, WritesEveryElementInRegistrationOrderAndXmllintAcceptsIt)
{
    Sample sample = FilledSample();
    sample.kind = 3; // no pair: an empty element
    SampleSax writer(&sample, Units::Millimeter);
    std::string const path = TrevTest::ScratchPath("order.xml");
    ASSERT_TRUE(WriteRecord(path, writer));

    // GTEST_SKIP returns from the test body, so the element order below is compared only where
    // both xmllint and Python are found.
    if (TrevTest::HaveTool("xmllint"))
    {
        auto const lint = TrevTest::RunTool("xmllint --noout " + path);
        EXPECT_EQ(lint.status, 0) << lint.output;
    }
    else
        GTEST_SKIP() << "xmllint is not installed (package libxml2-utils)";
    if (Python().empty())
        GTEST_SKIP() << "python3 is not available";
    // The root carries a namespace, but Record and its children are found by bare names. Only an
    // element's direct text is printed, so the groups Lines, Points and Sub appear empty although
    // they have children.
    auto const check = RunPython(R"(
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
assert root.tag == '{urn:Trevalis}TestParameterFile', root.tag
record = root.find('Record')
print(' '.join(child.tag + '=' + (child.text or '') for child in record))
)",
                                 path);
    ASSERT_EQ(check.status, 0) << check.output;
    // D shows 17 significant digits, Distance is 2000 internal units as 0.2000 mm, and Kind is
    // empty because 3 has no name.
    EXPECT_EQ(check.output, "D=0.20000000000000001 L=-1234567890123 I=-42 UL=18446744073709551615 B=true "
                            "S=text with <markup> & blanks Fixed=1.2346 Distance=0.2000 Kind= Lines= "
                            "Points= Sub=\n");
    std::remove(path.c_str());
}

TEST(GenericSaxHandler, TwoItemsOfOneNameFallThroughToTheSecondAndThenToTheUnhandledHook)
{
    struct Twins
    {
        // Starting at -1 tells a field that nobody touched from one that was set to 0.
        long first = -1;
        long second = -1;
    };
    class TwinsSax : public GenericSaxHandler
    {
    public:
        TwinsSax(Twins* t, std::vector<std::string>* unhandled) : m_unhandled(unhandled)
        {
            // Items of the same name are tried in the order of their registration, the next one
            // only when the one before it did not take the element.
            PushHandler(new SingleItemHandlerSimple<long>("N", t->first));
            PushHandler(new KindHandler("N", t->second));
        }

    protected:
        bool _OnUnhandledTag(std::string const& tag, MSAXReader&) override
        {
            m_unhandled->push_back(tag);
            // Returning false without reading leaves the element to be skipped whole, which is why
            // the 9 inside Other never reaches an N item.
            return false;
        }

    private:
        std::vector<std::string>* m_unhandled;
    };

    // An empty element: the plain item cannot read it, the enumeration takes no empty name either.
    Twins t;
    std::vector<std::string> unhandled;
    ASSERT_TRUE(ReadRecordXml(RecordXml("<N></N><Other><N>9</N></Other>"),
                              [&] { return new TwinsSax(&t, &unhandled); }));
    EXPECT_EQ(t.first, -1);
    EXPECT_EQ(t.second, 0); // the enumeration set its first value before it failed
    // The foreign element went to the hook and was skipped with its content.
    EXPECT_EQ(unhandled, (std::vector<std::string>{"N", "Other"}));

    Twins u;
    unhandled.clear();
    // The text 7 is no name of the enumeration either, so second would have become 0 if the second
    // item had been asked.
    ASSERT_TRUE(ReadRecordXml(RecordXml("<N>7</N>"), [&] { return new TwinsSax(&u, &unhandled); }));
    EXPECT_EQ(u.first, 7);
    EXPECT_EQ(u.second, -1); // the first item took it
    EXPECT_TRUE(unhandled.empty());
}

TEST(GenericSaxHandler, EnumerationNamesAreExactAndUnknownNamesLeaveTheFirstValue)
{
    struct Row
    {
        char const* text;
        long expected;
        bool unhandled;
    };
    for (Row const row : {Row{"Zero", 0, false}, Row{"One", 1, false}, Row{"Five", 5, false},
                          Row{"one", 0, true}, Row{"Seven", 0, true}})
    {
        Sample s;
        // 99 belongs to no pair, so an expected 0 proves that the handler wrote the field even
        // where the name was unknown.
        s.kind = 99;
        KeptSampleReader kept(&s);
        ASSERT_TRUE(ReadRecordXml(RecordXml(std::string("<Kind>") + row.text + "</Kind>"), kept.Make()));
        EXPECT_EQ(s.kind, row.expected) << row.text;
        // A failed match sends the element on to the hook exactly once. The text "one" differs
        // from "One" by case alone, which is enough to give kind 0 and one unhandled tag.
        EXPECT_EQ(kept.handler.unhandled.size(), row.unhandled ? 1u : 0u) << row.text;
    }
}

TEST(GenericSaxHandler, ElementsWithoutTextLeaveValuesAndStringsBecomeEmpty)
{
    Sample s = FilledSample();
    ASSERT_TRUE(ReadRecordXml(RecordXml("<D/><L></L><B/><S/><Distance/><Fixed/>"),
                              [&s] { return new SampleSax(&s, Units::Millimeter); }));
    Sample const before = FilledSample();
    EXPECT_EQ(s.d, before.d);
    EXPECT_EQ(s.l, before.l);
    EXPECT_EQ(s.b, before.b);
    EXPECT_EQ(s.distance, before.distance);
    EXPECT_EQ(s.fixed, before.fixed);
    EXPECT_EQ(s.s, ""); // the string read always takes the text
}

TEST(GenericSaxHandler, AStringLosesOneTrailingBlankAsAValueButNotAsAListEntry)
{
    Sample s;
    s.s = "M84 ";
    s.lines = {"M84 "};
    SampleSax writer(&s, Units::Millimeter);
    std::string const path = TrevTest::ScratchPath("blank.xml");
    ASSERT_TRUE(WriteRecord(path, writer));
    Sample read;
    ASSERT_TRUE(ReadRecord(path, [&read] { return new SampleSax(&read, Units::Millimeter); }));
    EXPECT_EQ(read.s, "M84");
    EXPECT_EQ(read.lines, (std::vector<std::string>{"M84 "}));
    std::remove(path.c_str());
}

TEST(GenericSaxHandler, ListsAreReplacedWhenReadAgainAndForeignElementsInsideRecordListsAreTaken)
{
    Sample s;
    s.lines = {"old"};
    s.points = {{1, 1.0}};
    KeptSampleReader kept(&s);
    // The second Lines clears what the first one read, so A and B go and C stays. Within Points
    // the list looks through Foreign and finds the DataPoint in it, giving 20000 for 2.0000;
    // Foreign2 adds no point, and neither of them reaches the hook of the outer handler.
    ASSERT_TRUE(
        ReadRecordXml(RecordXml("<Lines><Line>A</Line><Line>B</Line></Lines><Lines><Line>C</Line></Lines>"
                                "<Points><DataPoint><X>1.0000</X></DataPoint><Foreign><DataPoint><X>2.0000</"
                                "X></DataPoint></Foreign>"
                                "<Foreign2>ignored</Foreign2></Points>"),
                      kept.Make()));
    EXPECT_EQ(s.lines, (std::vector<std::string>{"C"}));
    ASSERT_EQ(s.points.size(), 2u);
    EXPECT_EQ(s.points[0].x, 10000);
    EXPECT_EQ(s.points[1].x, 20000);
    EXPECT_TRUE(kept.handler.unhandled.empty());
}

TEST(GenericSaxHandler, ARepeatedGroupIsSkippedOrReadIntoAFreshHandlerButNeverIntoAHandedOverOne)
{
    // Only the second group has a W, so w tells whether it was read: 0.0 if skipped, 4.0 if taken.
    std::string const xml = RecordXml("<Sub><X>1.0000</X></Sub><Sub><X>2.0000</X><W>4</W></Sub>");

    // Without a factory the second group is skipped whole.
    Sample skipped;
    KeptSampleReader kept(&skipped);
    ASSERT_TRUE(ReadRecordXml(xml, kept.Make()));
    EXPECT_EQ(skipped.sub.x, 10000);
    EXPECT_EQ(skipped.sub.w, 0.0);
    EXPECT_EQ(kept.handler.unhandled, (std::vector<std::string>{"Sub"}));

    // With one the second group is read into a fresh handler over the same record.
    Sample fresh;
    Point* target = &fresh.sub;
    KeptSampleReader keptFresh(&fresh, Units::Millimeter,
                               [target] { return new PointSax(target, Units::Millimeter); });
    ASSERT_TRUE(ReadRecordXml(xml, keptFresh.Make()));
    EXPECT_EQ(fresh.sub.x, 20000);
    EXPECT_EQ(fresh.sub.w, 4.0);
    EXPECT_TRUE(keptFresh.handler.unhandled.empty());
}

TEST(GenericSaxHandler, ASimpleDoubleReadsBackExactlyAndAFixedOneRounded)
{
    Sample s;
    s.d = 1.0 / 3.0;
    // One third has no finite decimal form. With 17 significant digits the text leads back to the
    // same double; with four decimals only 0.3333 is left. The unit does not matter here, as
    // neither handler is given it.
    s.fixed = 1.0 / 3.0;
    SampleSax writer(&s, Units::Internal);
    std::string const path = TrevTest::ScratchPath("doubles.xml");
    ASSERT_TRUE(WriteRecord(path, writer));
    Sample read;
    ASSERT_TRUE(ReadRecord(path, [&read] { return new SampleSax(&read, Units::Internal); }));
    EXPECT_EQ(read.d, 1.0 / 3.0);
    EXPECT_EQ(read.fixed, 0.3333);
    std::remove(path.c_str());
}
