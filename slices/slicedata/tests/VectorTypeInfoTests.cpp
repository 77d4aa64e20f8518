/*
 * Exercises M2DSliceVectorTypeInfo through its public calls: defaults, key lookup, comparison,
 * copying, merging and the XML it writes. Names resolve to keys in one registry that the tests of
 * a process share, so a name registered by one test stays known to those that run after it; tests
 * that depend on a first use therefore bring names of their own. The XML tests send an info
 * through WriteXml to a temporary file and ReadXml back, then let outside tools parse the same
 * file.
 */
#include "SliceTestSupport.h"

#include "slices/slicedata/M2DSliceVectorTypeInfo.h"

#include "am/common/objects/SaxUtilities.h"
#include "fileio/sax/MSAXReader.h"
#include "fileio/sax/MSAXTagWriter.h"
#include "fileio/sax/MSAXWriter.h"

#include <cmath>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace
{
using Info = M2DSliceVectorTypeInfo;

// Writes one info as the element "VectorTypeInfo" and reads it back.
class InfoDocument : public ISAXPersist
{
public:
    Info info;
    bool Write(MSAXWriter& writer) const override
    {
        // The tag is a named local so that it outlives the info.Write call in the return
        // statement; the info's output then falls inside the element.
        MSAXTagWriter tag(writer, "VectorTypeInfo");
        return info.Write(writer);
    }
    bool HandleTag(std::string const& tag, MSAXReader& reader) override
    {
        // The reader gets a pointer to the member, so the document must stay alive until the read
        // is over. Any root name is accepted, since other tags are just let through.
        if (tag == "VectorTypeInfo")
            reader.PushTagHandler(&info);
        return true; // the root element: its children come here
    }
};

// Returns the path rather than the text, so a caller can read the info back and also inspect the
// file. A failed write is recorded as a test failure, but the path is still returned.
std::string WriteXml(Info const& info)
{
    InfoDocument doc;
    doc.info = info;
    TrevAM::SaxUtilities::WriteOptions options;
    // ReadText and the command line tools take the file as it stands, which calls for plain XML in
    // a known encoding.
    options.plainXML = true;
    options.xmlEncoding = TrevSAX::eXMLEncodingUTF8;
    std::string path = TempPath(".xml");
    EXPECT_TRUE(TrevAM::SaxUtilities::WriteFile(path, doc, options));
    return path;
}

// The info starts out as a default one, so if no VectorTypeInfo element is met the result is
// "General" with nothing set. Callers compare with something else to notice that.
Info ReadXml(std::string const& path)
{
    InfoDocument doc;
    EXPECT_TRUE(TrevAM::SaxUtilities::ReadFile(path, doc));
    return doc.info;
}

std::string ReadText(std::string const& path)
{
    // A file that can't be opened yields an empty string, which makes the text searches fail
    // instead of crashing.
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
} // namespace

TEST(VectorTypeInfo, DefaultIsGeneralWithNothingDefined)
{
    Info info;
    EXPECT_EQ(info.GetTypeName(), "General");
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(info.GetIndex(static_cast<e2DSliceVectorTypeIndex>(i)), -1);
    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE(info.GetFlag(static_cast<e2DSliceVectorTypeFlag>(i)));
    // The undefined number is the largest finite double, not 0, so a stored 0.0 can be told from
    // an absent number.
    EXPECT_EQ(info.GetNumber("never-registered-number"), 1.7976931348623157e308);
    EXPECT_EQ(info.GetIndex("never-registered-index"), -1);
    Info other;
    other.SetIndex(e2DSliceVectorTypeIndexCore3D, 3);
    EXPECT_EQ(info.GetIndex("IndexCore3D"), -1); // registered, but not set on this info
    EXPECT_FALSE(info.GetFlag("never-registered-flag"));
    EXPECT_FALSE(info.HasQRX3DynamicInfo());
    // Lookups never register.
    EXPECT_EQ(Info::GetRegistry().GetIndexID("never-registered-index", false), nullptr);
}

TEST(VectorTypeInfo, NamesAndBuiltInsShareKeys)
{
    Info a, b(e2DSliceVectorTypeHatching);
    a.SetType("Hatching");
    EXPECT_EQ(a.GetTypeKey(), b.GetTypeKey());
    // The built-in types have the ids 0 to 11, and a custom type gets the next one, 12.
    EXPECT_EQ(a.GetTypeID(), 6);
    EXPECT_EQ(a, b);
    a.SetType("MyCustomType");
    EXPECT_EQ(a.GetTypeID(), 12);
    EXPECT_TRUE(a.HasQRX3DynamicInfo());
    // Ids count separately for each kind of key: 12 is the last of 13 built-in indices here,
    // though it marks a custom type above. With ten built-in flags, 0 to 9, a custom flag has id
    // 10.
    EXPECT_EQ(Info::GetRegistry().GetIndexID(e2DSliceVectorTypeIndexPrintHead, true)->id, 12);
    EXPECT_EQ(Info::GetRegistry().GetFlagID("SomeCustomFlag", true)->id, 10);
    a = e2DSliceVectorTypeBorderDown; // assigning a type sets it
    EXPECT_EQ(a.GetTypeName(), "BorderDown");
}

// The result goes along with the XML form: the tests further down expect one element per value
// when nothing is dynamic, and attributes under Indices, Flags and Numbers otherwise.
TEST(VectorTypeInfo, DynamicInfoRules)
{
    struct Row
    {
        char const* what;
        void (*set)(Info&);
        bool dynamic;
    };
    // The IsRecoating row sets false and still expects true, so it is the presence of that flag
    // that counts and not its value.
    Row const rows[] = {
        {"built-in index", [](Info& i) { i.SetIndex(e2DSliceVectorTypeIndexPrintHead, 3); }, false},
        {"custom index", [](Info& i) { i.SetIndex("CustomIndexA", 3); }, true},
        {"IsGhostPath", [](Info& i) { i.SetFlag(e2DSliceVectorTypeFlagIsGhostPath, true); }, false},
        {"IsRecoating false", [](Info& i) { i.SetFlag(e2DSliceVectorTypeFlagIsRecoating, false); }, true},
        {"a number", [](Info& i) { i.SetNumber("Power", 1.0); }, true},
    };
    for (auto const& row : rows)
    {
        // A fresh info for each row keeps a dynamic value of one row from deciding the next.
        Info info(e2DSliceVectorTypeBorder);
        row.set(info);
        EXPECT_EQ(info.HasQRX3DynamicInfo(), row.dynamic) << row.what;
    }
}

TEST(VectorTypeInfo, EqualityTreatsAbsentAsUndefined)
{
    Info a(e2DSliceVectorTypeBorder), b(e2DSliceVectorTypeBorder);
    EXPECT_EQ(a, b);
    // Here a holds an explicit -1 and b holds no entry at all, yet they must stay equal.
    a.SetIndex(e2DSliceVectorTypeIndexModel, -1);
    EXPECT_EQ(a, b);
    a.SetIndex(e2DSliceVectorTypeIndexModel, 4);
    EXPECT_NE(a, b);
    b.SetIndex(e2DSliceVectorTypeIndexModel, 4);
    // The same rule for flags: b stores false, a stores nothing, and the two still match.
    b.SetFlag(e2DSliceVectorTypeFlagIsSupport, false);
    EXPECT_EQ(a, b);
    // A NaN is unequal to itself, so two infos with the same NaN entry differ. Code that looks for
    // changes by comparing will see one each time.
    a.SetNumber("EqNumber", std::nan(""));
    b.SetNumber("EqNumber", std::nan(""));
    EXPECT_NE(a, b);
}

TEST(VectorTypeInfo, Ordering)
{
    Info border(e2DSliceVectorTypeBorder), hatching(e2DSliceVectorTypeHatching), customA, customB;
    customA.SetType("OrderCustomA");
    customB.SetType("OrderCustomB");
    EXPECT_TRUE(border < hatching);
    EXPECT_FALSE(hatching < border);
    // Both custom types have the id 12, so the id alone can't order them. The A name is registered
    // first and also sorts first.
    EXPECT_TRUE(customA < customB);
    EXPECT_FALSE(customB < customA);
    EXPECT_TRUE(hatching < customA);
    // With equal types the flags decide, and an unset flag counts as false, below true.
    Info flagged(e2DSliceVectorTypeBorder);
    flagged.SetFlag(e2DSliceVectorTypeFlagIsSupport, true);
    EXPECT_TRUE(border < flagged);
    EXPECT_FALSE(flagged < border);
    Info indexed(e2DSliceVectorTypeBorder);
    indexed.SetIndex(e2DSliceVectorTypeIndexModel, 2);
    EXPECT_TRUE(border < indexed); // -1 < 2
    // An info must not be less than itself; sorting and ordered containers rely on this.
    EXPECT_FALSE(border < border);
}

// Numbers decide last, name by name in the order the process first used the names; an absent number is
// the undefined number, above every other, and a NaN decides nothing.
TEST(VectorTypeInfo, OrderingByNumbers)
{
    Info first(e2DSliceVectorTypeHatching), second(e2DSliceVectorTypeHatching);
    // The order of these two calls matters. 1.0 against 2.0 decides for first, although 9.0
    // against 0.5 would say the opposite; had "OrderNumberLater" been used first, the result would
    // turn round.
    first.SetNumber("OrderNumberEarlier", 1.0); // named before "OrderNumberLater"
    first.SetNumber("OrderNumberLater", 9.0);
    second.SetNumber("OrderNumberEarlier", 2.0);
    second.SetNumber("OrderNumberLater", 0.5);
    EXPECT_TRUE(first < second) << "the earlier name decides";
    EXPECT_FALSE(second < first);

    // Only the earlier name is missing. It counts as 1.7976931348623157e308 against 2.0, while the
    // later numbers are equal at 0.5 and could not decide.
    Info absent(e2DSliceVectorTypeHatching);
    absent.SetNumber("OrderNumberLater", 0.5);
    EXPECT_TRUE(second < absent) << "an absent number is above any value";
    EXPECT_FALSE(absent < second);

    // NaN against 5.0 is less in neither direction, so the comparison moves on to 1.0 against 2.0.
    Info nan(e2DSliceVectorTypeHatching), plain(e2DSliceVectorTypeHatching);
    nan.SetNumber("OrderNumberEarlier", std::nan(""));
    nan.SetNumber("OrderNumberLater", 1.0);
    plain.SetNumber("OrderNumberEarlier", 5.0);
    plain.SetNumber("OrderNumberLater", 2.0);
    EXPECT_TRUE(nan < plain) << "the NaN passes the decision on";
    EXPECT_FALSE(plain < nan);
    EXPECT_FALSE(nan < nan);

    // Numbers come only after the type, the flags and the indices.
    Info indexed(e2DSliceVectorTypeHatching);
    // The index 0 is above the -1 that first has by default, which settles the order before -100.0
    // against 1.0 could reverse it.
    indexed.SetIndex(e2DSliceVectorTypeIndexModel, 0);
    indexed.SetNumber("OrderNumberEarlier", -100.0);
    EXPECT_TRUE(first < indexed);
}

TEST(VectorTypeInfo, IndicesListInKeyOrderWithTheLastValueWhateverTheirNumber)
{
    // Built-in indices by their registered names, a custom one by a name of its own; custom keys follow
    // the built-ins (their id is the custom id).
    struct Case
    {
        char const* comment;
        std::vector<std::pair<char const*, std::int64_t>> sets; // in the order they are made
        std::vector<std::pair<char const*, std::int64_t>> listed;
    };
    // In the case set twice, the final -1 is still listed: the list keeps an entry holding the
    // undefined value, although equality treats it as absent. In the case with every built-in, 15
    // sets give 13 entries, because setting an index again changes its value and not its place;
    // IndexPattern goes from 6 to -6 and stays seventh.
    std::vector<Case> const cases = {
        {"none", {}, {}},
        {"one, set twice", {{"IndexArea", 4}, {"IndexArea", -1}}, {{"IndexArea", -1}}},
        {"a read block's four, backwards",
         {{"IndexProcessParameters", 2}, {"IndexArea", 17}, {"IndexScanArea", 1}, {"IndexModel", 3}},
         {{"IndexModel", 3}, {"IndexScanArea", 1}, {"IndexArea", 17}, {"IndexProcessParameters", 2}}},
        {"five, one more than a read block",
         {{"IndexArea", 17},
          {"IndexModel", 3},
          {"IndexCore3D", 0},
          {"IndexScanArea", 1},
          {"IndexProcessParameters", 2}},
         {{"IndexModel", 3},
          {"IndexCore3D", 0},
          {"IndexScanArea", 1},
          {"IndexArea", 17},
          {"IndexProcessParameters", 2}}},
        {"every built-in, last first, then overwritten",
         {{"IndexPrintHead", 12},
          {"IndexScanPass", 11},
          {"IndexScanPriority", 10},
          {"IndexPostProcessParameters", 9},
          {"IndexProcessParameters", 8},
          {"IndexArea", 7},
          {"IndexPattern", 6},
          {"IndexScanArea", 5},
          {"IndexCore3D", 4},
          {"IndexCore2D", 3},
          {"IndexBorder", 2},
          {"IndexAssemblyItem", 1},
          {"IndexModel", 0},
          {"IndexPattern", -6},
          {"IndexModel", 99}},
         {{"IndexModel", 99},
          {"IndexAssemblyItem", 1},
          {"IndexBorder", 2},
          {"IndexCore2D", 3},
          {"IndexCore3D", 4},
          {"IndexScanArea", 5},
          {"IndexPattern", -6},
          {"IndexArea", 7},
          {"IndexProcessParameters", 8},
          {"IndexPostProcessParameters", 9},
          {"IndexScanPriority", 10},
          {"IndexScanPass", 11},
          {"IndexPrintHead", 12}}},
        {"a custom index after the built-ins",
         {{"ListedCustomIndex", 5},
          {"IndexArea", 1},
          {"IndexModel", 2},
          {"IndexScanArea", 3},
          {"IndexBorder", 4}},
         {{"IndexModel", 2},
          {"IndexBorder", 4},
          {"IndexScanArea", 3},
          {"IndexArea", 1},
          {"ListedCustomIndex", 5}}},
    };
    for (Case const& c : cases)
    {
        Info info(e2DSliceVectorTypeHatching);
        for (auto const& [name, value] : c.sets)
            info.SetIndex(name, value);
        Info const copy(info);
        Info assigned;
        // If assignment merged instead of replacing, this entry would show up in the list of each
        // case that has no IndexPrintHead.
        assigned.SetIndex(e2DSliceVectorTypeIndexPrintHead, 1); // replaced by the assignment
        assigned = info;
        // No case uses 1000, so info is sure to differ from its copies afterwards, and storage
        // shared between them would show.
        info.SetIndex(e2DSliceVectorTypeIndexArea, 1000); // neither copy sees it
        for (Info const* each : std::vector<Info const*>{&copy, &assigned})
        {
            std::vector<std::pair<std::string, std::int64_t>> listed;
            for (auto const& [key, value] : each->GetIndices())
                listed.emplace_back(key->name, value);
            // Converting the names to std::string makes the comparison go by their text and not by
            // pointer.
            std::vector<std::pair<std::string, std::int64_t>> const expected(c.listed.begin(),
                                                                             c.listed.end());
            EXPECT_EQ(listed, expected) << c.comment;
            for (auto const& [name, value] : c.listed)
                EXPECT_EQ(each->GetIndex(name), value) << c.comment << ": " << name;
            EXPECT_TRUE(*each == copy) << c.comment;
        }
        EXPECT_EQ(info.GetIndex(e2DSliceVectorTypeIndexArea), 1000) << c.comment;
        EXPECT_FALSE(info == copy) << c.comment;
    }
}

TEST(VectorTypeInfo, MergeWith)
{
    Info mine(e2DSliceVectorTypeBorder), other;
    mine.SetFlag(e2DSliceVectorTypeFlagIsSupport, true);
    other.SetFlag(e2DSliceVectorTypeFlagIsSupport, false);
    other.SetIndex(e2DSliceVectorTypeIndexScanArea, 7);
    other.SetNumber("MergeSpeed", 0.0);
    mine.SetNumber("MergeSpeed", 5.0);
    // The type of other is still the default "General", so Border survives, and a false flag in
    // other doesn't clear a true one in mine. The index that mine lacks is taken over.
    mine.MergeWith(other, true, true);
    EXPECT_EQ(mine.GetTypeName(), "Border");
    EXPECT_TRUE(mine.GetFlag(e2DSliceVectorTypeFlagIsSupport));
    EXPECT_EQ(mine.GetIndex(e2DSliceVectorTypeIndexScanArea), 7);
    EXPECT_EQ(mine.GetNumber("MergeSpeed"), 5.0); // exactly 0.0 in other keeps it
    other.SetType(e2DSliceVectorTypeHatchingUp);
    other.SetNumber("MergeSpeed", 2.5);
    // Now other has a type of its own and a number that isn't 0.0, and both replace what mine
    // held.
    mine.MergeWith(other, false, false);
    EXPECT_EQ(mine.GetTypeName(), "HatchingUp");
    EXPECT_EQ(mine.GetNumber("MergeSpeed"), 2.5);
}

TEST(VectorTypeInfo, RegistryIsSharedAcrossThreads)
{
    // The vector has its full size before the threads start, so each thread writes its own slot
    // without a lock and nothing is moved. The slots are read only after the joins.
    std::vector<Info::IndexKey const*> keys(8);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&keys, t] { keys[t] = Info::GetRegistry().GetIndexID("ThreadedIndex", true); });
    for (auto& t : threads)
        t.join();
    // Keys are compared by address, so a name registered twice in the race would show as two
    // pointers.
    for (auto const* k : keys)
        EXPECT_EQ(k, keys[0]);
}

TEST(VectorTypeInfo, BuiltInLookupsFromManyThreadsGiveTheKeysOfTheNames)
{
    // Every built-in, looked up by enumerator without making it, on threads that at the same time make
    // the keys by name: each lookup gives null (not made yet) or the name's key, and once made the key.
    auto& registry = Info::GetRegistry();
    char const* const* typeNames = Info::Registry::GetBuiltInTypeNames();
    char const* const* indexNames = Info::Registry::GetBuiltInIndexNames();
    char const* const* flagNames = Info::Registry::GetBuiltInFlagNames();
    // Each thread notes a mismatch in its own slot, and the main thread checks the slots after
    // joining. An untouched slot means that thread found none.
    std::vector<std::string> wrong(8);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 200; ++round)
            {
                for (int i = 0; i < 12; ++i)
                {
                    // Passing false means the lookup may give null. Only a key that was found is
                    // compared, and it must be the very object the name leads to.
                    auto const* key = registry.GetTypeID(static_cast<e2DSliceVectorType>(i), false);
                    if (key != nullptr && key != registry.GetTypeID(typeNames[i], false))
                        wrong[t] = std::string("type ") + typeNames[i];
                }
                for (int i = 0; i < 13; ++i)
                {
                    auto const* key = registry.GetIndexID(static_cast<e2DSliceVectorTypeIndex>(i), false);
                    if (key != nullptr && key != registry.GetIndexID(indexNames[i], false))
                        wrong[t] = std::string("index ") + indexNames[i];
                }
                for (int i = 0; i < 10; ++i)
                {
                    auto const* key = registry.GetFlagID(static_cast<e2DSliceVectorTypeFlag>(i), false);
                    if (key != nullptr && key != registry.GetFlagID(flagNames[i], false))
                        wrong[t] = std::string("flag ") + flagNames[i];
                }
                // Threads 1, 3, 5 and 7 register halfway through, so lookups run before, during
                // and after. The thread number also picks the name, and at 7 it stays inside the
                // shortest table, the ten flags.
                if (t % 2 == 1 && round == 100)
                {
                    registry.GetTypeID(typeNames[t], true);
                    registry.GetIndexID(indexNames[t], true);
                    registry.GetFlagID(flagNames[t], true);
                }
            }
        });
    for (auto& t : threads)
        t.join();
    for (std::string const& w : wrong)
        EXPECT_EQ(w, "");
    // Made by enumerator, found by name.
    for (int i = 0; i < 12; ++i)
    {
        // Passing true makes a key that doesn't exist yet, and the lookup by name with false must
        // then find that same key.
        auto const* key = registry.GetTypeID(static_cast<e2DSliceVectorType>(i), true);
        EXPECT_EQ(key, registry.GetTypeID(typeNames[i], false)) << typeNames[i];
    }
    for (int i = 0; i < 13; ++i)
    {
        auto const* key = registry.GetIndexID(static_cast<e2DSliceVectorTypeIndex>(i), true);
        EXPECT_EQ(key, registry.GetIndexID(indexNames[i], false)) << indexNames[i];
    }
    for (int i = 0; i < 10; ++i)
    {
        auto const* key = registry.GetFlagID(static_cast<e2DSliceVectorTypeFlag>(i), true);
        EXPECT_EQ(key, registry.GetFlagID(flagNames[i], false)) << flagNames[i];
    }
    // 13 is one past the last built-in index. An enumerator out of range throws even when nothing
    // is to be registered, whereas an unknown name gives null.
    EXPECT_THROW(registry.GetIndexID(static_cast<e2DSliceVectorTypeIndex>(13), false), std::out_of_range);
}

TEST(VectorTypeInfoXml, ElementFormRoundTripsAndPassesOutsideReaders)
{
    Info info(e2DSliceVectorTypeHatchingDown);
    info.SetIndex(e2DSliceVectorTypeIndexModel, 42);
    info.SetIndex(e2DSliceVectorTypeIndexPrintHead, 2);
    info.SetFlag(e2DSliceVectorTypeFlagIsSupport, true);
    info.SetFlag(e2DSliceVectorTypeFlagIsGhostPath, true);
    // Stops the test here if the info is dynamic, since everything below expects the element form.
    ASSERT_FALSE(info.HasQRX3DynamicInfo());
    std::string path = WriteXml(info);
    EXPECT_EQ(ReadXml(path), info);
    std::string text = ReadText(path);
    EXPECT_NE(text.find("<IndexModel>42</IndexModel>"), std::string::npos) << text;
    EXPECT_NE(text.find("<IsSupport>true</IsSupport>"), std::string::npos) << text;

    // Skipping leaves the test at this point, but the round trip and the text checks have already
    // run.
    if (!HaveTool("xmllint") || !HaveTool("python3"))
        GTEST_SKIP() << "xmllint or python3 is not installed";
    EXPECT_EQ(RunCommand("xmllint --noout '" + path + "' 2>&1").first, 0);
    // The script drops any namespace prefix from the tags and prints the children in document
    // order, so the expected line also fixes that order: the type, the indices by key, then the
    // flags.
    auto [status, out] = RunCommand("python3 -c \"import xml.etree.ElementTree as E,sys\n"
                                    "r=E.parse(sys.argv[1]).getroot()\n"
                                    "v=[e for e in r.iter() if e.tag.split('}')[-1]=='VectorTypeInfo'][0]\n"
                                    "print(' '.join(c.tag.split('}')[-1]+'='+(c.text or '') for c in v))\" '" +
                                    path + "'");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, "VectorType=HatchingDown IndexModel=42 IndexPrintHead=2 IsSupport=true IsGhostPath=true\n");
}

TEST(VectorTypeInfoXml, AttributeFormRoundTripsNumbersExactly)
{
    Info info;
    info.SetType("XmlCustomType");
    info.SetIndex("XmlCustomIndex", -5);
    info.SetIndex(e2DSliceVectorTypeIndexScanPass, 3);
    // Equality treats a missing flag as false, so the comparison after reading would not notice if
    // this one were lost. The script's output does, by expecting IsRecoating with '0'.
    info.SetFlag(e2DSliceVectorTypeFlagIsRecoating, false);
    info.SetFlag(e2DSliceVectorTypeFlagIsUpFacing, true);
    // The sum is 0.30000000000000004; written with 16 digits it would come back as 0.3, which is a
    // different double.
    info.SetNumber("XmlPower", 0.1 + 0.2); // needs 17 digits
    info.SetNumber("XmlSpeed", 1234.5678901234567);
    std::string path = WriteXml(info);
    Info back = ReadXml(path);
    EXPECT_EQ(back, info);
    EXPECT_EQ(back.GetNumber("XmlPower"), 0.1 + 0.2);

    if (!HaveTool("xmllint") || !HaveTool("python3"))
        GTEST_SKIP() << "xmllint or python3 is not installed";
    EXPECT_EQ(RunCommand("xmllint --noout '" + path + "' 2>&1").first, 0);
    // Attributes are sorted by name before printing, so the expected text doesn't depend on the
    // order they were written in. Flags appear as 0 and 1 here, not as true and false.
    auto [status, out] = RunCommand(
        "python3 -c \"import xml.etree.ElementTree as E,sys\n"
        "r=E.parse(sys.argv[1]).getroot()\n"
        "v=[e for e in r.iter() if e.tag.split('}')[-1]=='VectorTypeInfo'][0]\n"
        "g=lambda n:[c for c in v if c.tag.split('}')[-1]==n][0]\n"
        "print(g('VectorType').text, sorted(g('Indices').attrib.items()), sorted(g('Flags').attrib.items()),"
        " float(g('Numbers').attrib['XmlPower'])==0.1+0.2, float(g('Numbers').attrib['XmlSpeed']))\" '" +
        path + "'");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, "XmlCustomType [('IndexScanPass', '3'), ('XmlCustomIndex', '-5')] [('IsRecoating', '0'), "
                   "('IsUpFacing', '1')] True 1234.5678901234567\n");
}

TEST(VectorTypeInfoXml, ReaderRules)
{
    // A non-number index attribute stores 0; "IsRecoating" as an element is not handled.
    std::string path = TempPath(".xml");
    {
        // The enclosing block closes the stream, so the whole text is in the file before ReadXml
        // opens it.
        std::ofstream out(path);
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root><VectorTypeInfo><VectorType>Border</VectorType>"
               "<Indices ReaderIndex=\"abc\"/><IsRecoating>true</IsRecoating><IsSupport>true</IsSupport>"
               "</VectorTypeInfo></Root>\n";
    }
    Info back = ReadXml(path);
    EXPECT_EQ(back.GetTypeName(), "Border");
    // 0 and not -1 shows that the attribute was stored; an ignored one would leave the index
    // undefined.
    EXPECT_EQ(back.GetIndex("ReaderIndex"), 0);
    EXPECT_FALSE(back.GetFlag(e2DSliceVectorTypeFlagIsRecoating));
    // This element follows the unhandled one, so reading must carry on past it.
    EXPECT_TRUE(back.GetFlag(e2DSliceVectorTypeFlagIsSupport));
}
