/*
 * Checks the header section that M2DSliceIO_slm writes: its items and their byte sizes, the models
 * gathered from the source stacks, and the groups taken from a material database. Most tests build
 * sources in memory, write them to a scratch file, parse the bytes back into sections and compare
 * IDs, sizes and contents. WriteAndParse does that round where success is expected. Tests of
 * failures call Write themselves, so that they can look at the error text and at the file that was
 * there before.
 */
#include "SlmTestSupport.h"

#include "am/sliceio/M2DSliceIODecompressor.h"
#include "am/sliceio/M2DSliceIOFactory.h"

#include <gtest/gtest.h>

#include <boost/property_tree/ptree.hpp>

#include <cstring>
#include <ctime>

using namespace SlmTest;

namespace
{
std::string Path(std::string const& name)
{
    return TrevTest::ScratchPath(name);
}

std::vector<long long> IdsOf(std::vector<ParsedSection> const& items)
{
    std::vector<long long> ids;
    for (ParsedSection const& s : items)
        ids.push_back(s.id);
    return ids;
}

// The parsed sections refer to their content by offset into bytes, so they are of use only
// together with it.
struct Written
{
    std::string bytes;
    ParsedSection header;
    std::vector<ParsedSection> items; // of the header
};

// A gtest ASSERT cannot leave a function that returns a value, hence EXPECT; after a failed write
// the header and items may be empty, and callers that index them rely on success. The default code
// 47 gives a plain file, whose sections can be parsed as they stand.
Written WriteAndParse(std::vector<M2DSliceStack const*> const& stacks,
                      M2DSliceIO_slm::HeaderTexts const& texts = {}, unsigned short code = 47)
{
    Written w;
    std::string const path = Path("header.slm");
    std::string error;
    EXPECT_TRUE(Write(stacks, path, code, texts, &error)) << error;
    w.bytes = ReadAll(path);
    auto const top = Top(w.bytes);
    if (!top.empty())
    {
        w.header = top[0];
        w.items = Children(w.bytes, w.header);
    }
    return w;
}

// The slice is needed because a part without one is refused. The block's style 3 need not be among
// the styles listed for the header: callers pass {5}.
std::unique_ptr<M2DSliceStack> OneLayerPart(long id, std::vector<long> const& styles,
                                            std::string const& name = "part")
{
    auto part = SlmSource(id, 0, styles, name);
    Block(*part->AddSlicePosition(100), Square(0, 0, 1000), e2DSliceVectorTypeBorder, id, 3);
    return part;
}
} // namespace

TEST(SlmFormat, FactoryMakesItForCodes47And48)
{
    for (short code : {47, 48})
    {
        std::unique_ptr<I2DSliceIO> io(M2DSliceIOFactory::CreateSliceIO(code));
        // The cast gives null for a missing object as well as for another writer, so the ASSERT
        // has to come before slm is used.
        auto* slm = dynamic_cast<M2DSliceIO_slm*>(io.get());
        ASSERT_NE(slm, nullptr) << code;
        EXPECT_EQ(slm->IsCompressed(), code == 48);
    }
}

// As the system creates the writer: every text empty, no generating parameters.
TEST(SlmFormat, HeaderWithEmptyTexts)
{
    auto part = OneLayerPart(1, {5});
    Written const w = WriteAndParse({part.get()});
    std::string const& b = w.bytes;
    EXPECT_TRUE(w.header.forced);
    // The order matters beyond this check, because the lines below address the items by position:
    // 4 is the history (44), 5 and 6 are the texts 38 and 36, and 7 is the model (5).
    EXPECT_EQ(IdsOf(w.items), (std::vector<long long>{2, 3, 27, 4, 44, 38, 36, 5}));
    EXPECT_EQ(b.substr(w.items[0].content, 14), std::string("SLM-Layerfile\0", 14));
    EXPECT_EQ(b.substr(w.items[1].content, 2), std::string("\x01\x0A", 2)); // version 1.10
    // Items of ID 32 and above start with 0x20; 44 and 5 carry the 8-byte size.
    EXPECT_EQ(b.substr(w.items[4].content - 10, 2), "\x20\x2C");
    // A forced item spends 8 bytes on its size however small that is, which puts the start of its
    // 2-byte ID at content - 10.
    EXPECT_TRUE(w.items[4].forced);
    EXPECT_TRUE(w.items[7].forced);
    auto const history = Children(b, w.items[4]);
    ASSERT_EQ(IdsOf(history), (std::vector<long long>{45, 46, 47}));
    for (ParsedSection const& s : {history[0], history[1], w.items[5], w.items[6]})
    {
        // An empty text is still written, as the 2-byte UTF-16 terminator alone.
        EXPECT_EQ(s.size, 2);
        EXPECT_EQ(b.substr(s.content, 2), std::string(2, '\0'));
    }
    // 19 characters of date and time plus a null, at one byte each, unlike the UTF-16 texts.
    ASSERT_EQ(history[2].size, 20);
    std::string const time = b.substr(history[2].content, 20);
    EXPECT_EQ(time[19], '\0');
    std::tm parsed{};
    char const* end = strptime(time.c_str(), "%Y-%m-%d %H:%M:%S", &parsed);
    ASSERT_NE(end, nullptr) << time;
    // strptime stops behind the last field it matched, so finding the terminator here shows that
    // nothing trails the seconds.
    EXPECT_EQ(*end, '\0');

    auto const model = Children(b, w.items[7]);
    EXPECT_EQ(IdsOf(model), (std::vector<long long>{6, 7, 22, 37, 39, 13}));
    EXPECT_EQ(Utf16Of(b, model[1]), "part");
    for (ParsedSection const& s : {model[3], model[4]})
        EXPECT_EQ(b.substr(s.content, s.size), std::string(2, '\0'));
    // Style 5 from MttTest::Source: point distance 15, exposure 25, laser index 1, no name.
    auto const style = Children(b, model[5]);
    EXPECT_EQ(IdsOf(style), (std::vector<long long>{14, 15, 16, 17, 25, 26, 34, 40}));
    // 33 is the fixed part: 6 bytes for each of the floats 15, 16 and 17, 7 for item 34, and 2 of
    // ID or size for each of 14, 25, 26 and 40. Added to it are the encoded style ID, the two
    // numbers of items 25 and 26, the size of the name and the name's 2 bytes, 39 in all.
    EXPECT_EQ(model[5].size, 33 + 1 + 1 + 1 + 1 + 2);
    // ID 34 as 0x20 0x22, size 4, then the laser index 1 with its low byte first.
    EXPECT_EQ(b.substr(style[6].content - 3, 7), std::string("\x20\x22\x04\x01\0\0\0", 7));
    EXPECT_EQ(style[7].size, 2);
}

TEST(SlmFormat, BuildStyleSizeFormula)
{
    struct Case
    {
        long id, pointDistance, exposure;
        std::string name;
        long long size;
    };
    // The sums vary with the bytes a number takes: 0, 1 and 5 fit in one, 40, 70 and 80 need two,
    // 70000 needs three. A name takes 2 bytes a character plus 2 for its terminator, so 20 letters
    // make 42 bytes, and 42 as a size needs two bytes itself.
    std::vector<Case> const cases{
        {5, 70, 80, "", 33 + 1 + 2 + 2 + 1 + 2},
        {5, 0, 0, "ab", 33 + 1 + 1 + 1 + 1 + 6},
        {40, 70000, 1, "x", 33 + 2 + 3 + 1 + 1 + 4},
        {1, 1, 1, std::string(20, 'n'), 33 + 1 + 1 + 1 + 2 + 42},
    };
    for (Case const& c : cases)
    {
        M2DSliceIO_slm::BuildStyle s;
        s.id = c.id;
        s.pointDistance = c.pointDistance;
        s.exposureTime = c.exposure;
        s.name = c.name;
        EXPECT_EQ(M2DSliceIO_slm::_CalcBuildStyleSectionSize(s), c.size) << c.name;
    }
}

// Code 47 names the file "SLM-Layerfile"; code 48 writes "MTT-Layerfile" into the plain file it compresses.
TEST(SlmFormat, IdentificationFollowsTheFileType)
{
    for (unsigned short code : {47, 48})
    {
        auto part = OneLayerPart(1, {5});
        std::string const path = Path("identification.slm");
        ASSERT_TRUE(Write({part.get()}, path, code));
        std::string bytes = ReadAll(path);
        M2DRestoredLayerFile restored;
        // The sections of a compressed file can be parsed only after it has been unpacked, so
        // bytes is replaced by the content of the restored file.
        if (code == 48)
        {
            MFile container;
            ASSERT_TRUE(container.OPEN_READ(path.c_str()));
            ASSERT_TRUE(restored.Restore(container));
            bytes = ReadAll(restored.GetPath());
        }
        auto const items = Children(bytes, Top(bytes).at(0));
        ASSERT_FALSE(items.empty());
        // 13 letters and a null make the 14 bytes. The null is appended by hand because a string
        // built from a literal ends before the literal's terminator.
        EXPECT_EQ(bytes.substr(items[0].content, 14),
                  std::string(code == 47 ? "SLM-Layerfile" : "MTT-Layerfile") + '\0')
            << code;
        EXPECT_EQ(items[1].id, 3);
        EXPECT_EQ(bytes.substr(items[1].content, 2), std::string("\x01\x0A", 2)) << code;
    }
}

// Texts are UTF-16 with surrogate pairs, ill-formed UTF-8 left out; the defaults fill the strategy items.
TEST(SlmFormat, HeaderTextsAndModelsFromTheSources)
{
    M2DSliceIO_slm::HeaderTexts texts;
    texts.firstHistory = "first";
    texts.secondHistory = "x\xF0\x9F\x98\x80y";
    // The literal is split because a hex escape takes in every hex digit that follows it, and 6
    // and 4 would otherwise become part of the escape.
    texts.usedMaterialName = "Ti\xFF"
                             "64";
    texts.usedMaterialComment = "c";
    texts.defaultStrategyName = "DefaultS";
    texts.defaultStrategyComment = "DefaultC";

    // The first three sources share ID 1 and end up in one model; bothB makes the second.
    auto wallA = SlmSource(1, 1, {18, 19});
    // The name breaks off inside a three-byte UTF-8 sequence. The unfinished bytes are dropped and
    // "A" remains.
    auto partA = SlmSource(1, 0, {1, 16, 17, 19, 20}, "A\xE2\x82");
    // An empty strategy name gives way to the default, while the source's own comment wins over
    // the default comment.
    partA->GetProperties()->SetProperty<std::string>("SLMBuildStrategyName", "");
    partA->GetProperties()->SetProperty<std::string>("SLMBuildStrategyComment", "own");
    // A second part source of the same model must add nothing: its name, its style 7 and its
    // higher last slice at 5000 are all absent from the expected values.
    auto againA = SlmSource(1, 0, {7}, "other");
    auto bothB = SlmSource(2, 1, {16, 19, 17}); // support and volume support: a volume support
    bothB->GetProperties()->SetProperty<bool>("IsVolumeSupport", true);
    auto styleNames = [](M2DSliceStack& s, char const* key) {
        auto& list =
            *s.GetProperties()->GetProperty<IndexedProperties<PersistentProperties>>("SLMBuildStyles");
        for (long i = 0; i < list.GetNumProperties(); ++i)
            list.GetProperty(i)->SetProperty<std::string>(key, "n" + std::to_string(i));
    };
    // The names are stored under different keys for the part and the wall support, and both must
    // reach item 40. The number in a name is the style's position in its own source's list.
    styleNames(*partA, "SLMBuildStyleName");
    styleNames(*wallA, "VectorType");
    Block(*partA->AddSlicePosition(0), Square(0, 0, 10), e2DSliceVectorTypeBorder, 1, 1);
    Block(*partA->AddSlicePosition(1000), Square(0, 0, 10), e2DSliceVectorTypeBorder, 1, 1);
    partA->SetSliceThickness(30);
    againA->AddSlicePosition(5000);
    bothB->AddSlicePosition(0);
    wallA->AddSlicePosition(0);

    Written const w = WriteAndParse({wallA.get(), partA.get(), againA.get(), bothB.get()}, texts);
    std::string const& b = w.bytes;
    auto const history = Children(b, w.items[4]);
    EXPECT_EQ(Utf16Of(b, history[0]), "first");
    // The character lies above the 16-bit range and so takes two units, D83D and DE00.
    EXPECT_EQ(Utf16Of(b, history[1]), "x\\uD83D\\uDE00y");
    EXPECT_EQ(Utf16Of(b, w.items[5]), "c");
    EXPECT_EQ(Utf16Of(b, w.items[6]), "Ti64");
    // Four characters and the terminator at 2 bytes each, so the ill-formed byte leaves no gap.
    EXPECT_EQ(w.items[6].size, 10);

    auto const models = ChildrenWithId(b, w.header, 5);
    ASSERT_EQ(models.size(), 2u);
    auto const a = Children(b, models[0]);
    EXPECT_EQ(NumberOf(b, a[0]), 1);
    EXPECT_EQ(Utf16Of(b, a[1]), "A");
    // Integer division cuts 1000 / 30 down to 33 before 1 is added.
    EXPECT_EQ(NumberOf(b, a[2]), 1000 / 30 + 1); // 34
    EXPECT_EQ(Utf16Of(b, a[3]), "DefaultS");     // present but empty
    EXPECT_EQ(Utf16Of(b, a[4]), "own");
    // Wall support first (19 only), then the first part source's styles without 16, 17, 19.
    std::vector<std::string> styles;
    for (ParsedSection const& s : ChildrenWithId(b, models[0], 13))
        styles.push_back(std::to_string(NumberOf(b, ChildrenWithId(b, s, 14).at(0))) + ":" +
                         Utf16Of(b, ChildrenWithId(b, s, 40).at(0)));
    // 19 is second in wallA's list, hence n1; 1 and 20 are first and fifth in partA's, hence n0
    // and n4. The wall support's own 18 is left out.
    EXPECT_EQ(styles, (std::vector<std::string>{"19:n1", "1:n0", "20:n4"}));
    // The part's style 1: speed, power and focus in that order.
    auto const style1 = ChildrenWithId(b, models[0], 13).at(1);
    std::vector<float> floats;
    for (long long id : {15, 16, 17})
    {
        float v = 0;
        // Copied with memcpy because the content can start at any offset, so it need not be
        // aligned for a float.
        std::memcpy(&v, b.data() + ChildrenWithId(b, style1, id).at(0).content, 4);
        floats.push_back(v);
    }
    EXPECT_EQ(floats, (std::vector<float>{800.0f, 101.0f, 0.5f}));

    auto const bModel = Children(b, models[1]);
    EXPECT_EQ(NumberOf(b, bModel[0]), 2);
    // The default strategy texts are set here as well, but they do not reach a model that has no
    // part source.
    for (int i : {1, 3, 4})
        EXPECT_EQ(bModel[i].size, 2) << i; // only supports: empty name and strategy
    EXPECT_EQ(NumberOf(b, bModel[2]), 0);
    // bothB counts as a volume support although it was made as a wall support: 16 and 17 stay, and
    // 19, the one style a wall support keeps, goes.
    EXPECT_EQ(StyleIdsOf(b, models[1]), (std::vector<long long>{16, 17}));
}

// The top layer: z of the last slice / thickness + 1; a thickness of 0 or no slice fails with a reason, as
// does a source that lacks a property the writer needs.
TEST(SlmFormat, TopLayerAndSourcesThatFailTheHeader)
{
    struct Case
    {
        char const* what;
        long lastZ, thickness;
        bool slice;
        char const* drop;
        long long top;      // when it writes
        char const* reason; // when it fails
    };
    // Layers count from 1: z 0 gives 0 / 30 + 1 = 1, and 3000 / 100 + 1 gives 31. Where a reason
    // is set, top is not read.
    std::vector<Case> const cases{
        {"z 1000, thickness 30", 1000, 30, true, nullptr, 34, nullptr},
        {"z 0", 0, 30, true, nullptr, 1, nullptr},
        {"z 3000, thickness 100", 3000, 100, true, nullptr, 31, nullptr},
        {"thickness 0", 1000, 0, true, nullptr, 0, "thickness 0"},
        {"no slice", 0, 30, false, nullptr, 0, "without slices"},
        {"no PartID", 100, 30, true, "PartID", 0, "PartID"},
        {"no IsVolumeSupport", 100, 30, true, "IsVolumeSupport", 0, "IsVolumeSupport"},
        {"no build styles", 100, 30, true, "SLMBuildStyles", 0, "SLMBuildStyles"},
    };
    std::string const path = Path("top.slm");
    for (Case const& c : cases)
    {
        // The old content is there to show that a refused write leaves the target as it was.
        TrevTest::WriteBytes(path, "earlier");
        auto part = SlmSource(1, 0, {1}, "p", c.thickness);
        // The property is taken out of an otherwise complete source, so the reason can be tied to
        // that one name.
        if (c.drop != nullptr)
            part->GetProperties()->_Erase(part->GetProperties()->GetEntries().find(c.drop));
        // This second source is complete in every case. The expected reason therefore has to come
        // from part, and one good source must not be enough for the write to succeed.
        auto other = SlmSource(2, 0, {1});
        Block(*other->AddSlicePosition(c.lastZ), Square(0, 0, 10), e2DSliceVectorTypeBorder, 2, 1);
        if (c.slice)
            Block(*part->AddSlicePosition(c.lastZ), Square(0, 0, 10), e2DSliceVectorTypeBorder, 1, 1);
        std::string error;
        bool const ok = Write({part.get(), other.get()}, path, 47, {}, &error);
        if (c.reason != nullptr)
        {
            EXPECT_FALSE(ok) << c.what;
            EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
            EXPECT_EQ(ReadAll(path), "earlier") << c.what;
            // After a refused write the file still holds "earlier", which has no sections to
            // parse.
            continue;
        }
        ASSERT_TRUE(ok) << c.what << ": " << error;
        std::string const b = ReadAll(path);
        auto const model = Children(b, ChildrenWithId(b, Top(b)[0], 5).at(0));
        EXPECT_EQ(NumberOf(b, model[2]), c.top) << c.what;
    }
}

namespace
{
// The categories go in as raw XML, so callers close and escape their own elements. The two
// elements put around them count as the first two nesting levels.
std::string Database(std::string const& categories)
{
    return "<?xml version=\"1.0\"?>\n<SLMMaterialDatabase><Categories>" + categories +
           "</Categories></SLMMaterialDatabase>";
}

// n nested empty elements.
std::string Nest(int n)
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s += "<a>";
    for (int i = 0; i < n; ++i)
        s += "</a>";
    return s;
}

// The defaults are the material and strategy that the tests below select; any other spelling, even
// in case alone, finds no match.
std::string Power200(std::string const& material = "Ti64", std::string const& strategy = "S")
{
    return "<Category Name=\"" + material + "\"><Shortcuts><BuildStrategy Name=\"" + strategy +
           "\"><Power>200</Power></BuildStrategy></Shortcuts></Category>";
}
} // namespace

// The groups and values written for a database, with the used material "Ti64" and a model using "S".
TEST(SlmGeneratingParameters, GroupsFromTheMaterialDatabase)
{
    struct Case
    {
        char const* what;
        std::string database;
        std::string tree; // "" when no item 41
    };
    // An empty text gives no item 41, while a database without a match still gives an empty
    // BuildStrategies group. Categories of one name are not merged. Inside a strategy an element
    // with children or attributes becomes a group and loses its own text: Speed with a Unit
    // attribute ends as Speed{} without its 9. Other elements become values with their spaces
    // kept, and a comment becomes a value too, under the name the tree parser gives it.
    std::vector<Case> const cases{
        {"empty database", "", ""},
        {"one strategy with Power 200", Database(Power200()), "BuildStrategies{S{Power=200}}"},
        {"no model uses the strategy", Database(Power200("Ti64", "T")), "BuildStrategies{}"},
        {"material differs in case", Database(Power200("ti64")), "BuildStrategies{}"},
        {"two categories of one name", Database(Power200() + Power200()),
         "BuildStrategies{S{Power=200},S{Power=200}}"},
        {"other elements ignored, no Name ignored",
         Database("<Other/><Category><Shortcuts/></Category><Category Name=\"Ti64\"><Shortcuts><Note/>"
                  "<BuildStrategy><X>1</X></BuildStrategy><BuildStrategy Name=\"S\"><A>1</A></BuildStrategy>"
                  "</Shortcuts></Category>"),
         "BuildStrategies{S{A=1}}"},
        {"elements of other names ignored, also with a Name",
         Database(
             "<Other Name=\"Ti64\"><Shortcuts><BuildStrategy Name=\"S\"><B>2</B></BuildStrategy></Shortcuts>"
             "</Other><Category Name=\"Ti64\"><Shortcuts><Note Name=\"S\"><C>3</C></Note>"
             "<BuildStrategy Name=\"S\"><A>1</A></BuildStrategy></Shortcuts></Category>"),
         "BuildStrategies{S{A=1}}"},
        {"nested chain",
         Database(
             "<Category Name=\"Ti64\"><Shortcuts><BuildStrategy Name=\"S\"><Laser><Hatch><Speed>1000</Speed>"
             "</Hatch></Laser></BuildStrategy></Shortcuts></Category>"),
         "BuildStrategies{S{Laser{Hatch{Speed=1000}}}}"},
        {"attribute without children, text with children, comment, whitespace",
         Database(
             "<Category Name=\"Ti64\"><Shortcuts><BuildStrategy Name=\"S\"><Speed Unit=\"mm/s\">9</Speed>"
             "<G>text<V> 2 </V></G><!-- note --><E/></BuildStrategy></Shortcuts></Category>"),
         "BuildStrategies{S{Speed{},G{V= 2 },<xmlcomment>= note ,E=}}"},
        {"entities and a non-ASCII value",
         Database("<Category Name=\"Ti64\"><Shortcuts><BuildStrategy Name=\"S\"><P>a&amp;b \xC3\xA9</P>"
                  "</BuildStrategy></Shortcuts></Category>"),
         "BuildStrategies{S{P=a&b \\u00E9}}"},
    };
    for (Case const& c : cases)
    {
        auto part = OneLayerPart(1, {5});
        // This name picks the strategy, so a database that offers only "T" leaves the group empty.
        part->GetProperties()->SetProperty<std::string>("SLMBuildStrategyName", "S");
        M2DSliceIO_slm::HeaderTexts texts;
        texts.usedMaterialName = "Ti64";
        texts.materialDatabase = c.database;
        Written const w = WriteAndParse({part.get()}, texts);
        auto const groups = ChildrenWithId(w.bytes, w.header, 41);
        if (c.tree.empty())
        {
            EXPECT_TRUE(groups.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(groups.size(), 1u) << c.what;
        // Item 41 has to be the last in the header, behind the models.
        EXPECT_EQ(w.items.back().id, 41) << c.what;
        EXPECT_EQ(TreeOf(w.bytes, groups[0]), c.tree) << c.what;
    }
}

// A value item's size and bytes, and the heads 0x20 0x29 / 0x20 0x2B.
TEST(SlmGeneratingParameters, ValueItemBytes)
{
    auto part = OneLayerPart(1, {5});
    part->GetProperties()->SetProperty<std::string>("SLMBuildStrategyName", "S");
    M2DSliceIO_slm::HeaderTexts texts;
    texts.usedMaterialName = "Ti64";
    texts.materialDatabase = Database(Power200());
    Written const w = WriteAndParse({part.get()}, texts);
    std::string const& b = w.bytes;
    ParsedSection const outer = ChildrenWithId(b, w.header, 41).at(0);
    EXPECT_EQ(b.substr(outer.content - 10, 2), "\x20\x29");
    // The outer group is BuildStrategies, the group inside it is S, and S holds the value as item
    // 43.
    ParsedSection const strategy = ChildrenWithId(b, outer, 41).at(0);
    ParsedSection const value = ChildrenWithId(b, strategy, 43).at(0);
    EXPECT_EQ(b.substr(value.content - 10, 2), "\x20\x2B");
    // 5 characters of "Power" and 3 of "200" at 2 bytes each, plus three null units: one behind
    // the name and two behind the value, 22 bytes in all.
    EXPECT_EQ(value.size, 2 * (5 + 3) + 6);
    // The text is cut into several literals because \0 directly before a digit would be read as a
    // longer octal escape.
    EXPECT_EQ(b.substr(value.content, value.size), std::string("P\0o\0w\0e\0r\0\0\0"
                                                               "2\0"
                                                               "0\0"
                                                               "0\0\0\0\0\0",
                                                               22));
}

// Databases the writer cannot use fail the header with a reason and keep the earlier file.
TEST(SlmGeneratingParameters, UnusableDatabasesFailTheHeader)
{
    // These elements are never closed, so the text is ill-formed as well as too deep. The expected
    // reason is the depth, which must therefore be noticed before the missing end tags are
    // reported.
    std::string deep;
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";
    struct Case
    {
        char const* what;
        std::string database;
        char const* reason;
    };
    // Database puts two levels around Nest, so Nest(63) reaches 65 and fails, while Nest(62)
    // further down stays at 64 and parses.
    std::vector<Case> const cases{
        {"not well-formed", "<SLMMaterialDatabase><Categories>", "not well-formed"},
        {"no Categories", "<SLMMaterialDatabase><Other/></SLMMaterialDatabase>",
         "SLMMaterialDatabase.Categories"},
        {"other root", "<Database><Categories/></Database>", "SLMMaterialDatabase.Categories"},
        {"matching Category without Shortcuts", Database("<Category Name=\"Ti64\"/>"), "Shortcuts"},
        {"nesting of 65", Database(Nest(63)), "deeper than 64"},
        {"nesting of 100,000", deep, "deeper than 64"},
    };
    std::string const path = Path("database.slm");
    for (Case const& c : cases)
    {
        TrevTest::WriteBytes(path, "earlier");
        auto part = OneLayerPart(1, {5});
        M2DSliceIO_slm::HeaderTexts texts;
        texts.usedMaterialName = "Ti64";
        texts.materialDatabase = c.database;
        std::string error;
        EXPECT_FALSE(Write({part.get()}, path, 47, texts, &error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(ReadAll(path), "earlier") << c.what;
    }
    // 64 levels still parse.
    boost::property_tree::ptree tree;
    std::string error;
    EXPECT_TRUE(M2DSliceIO_slm::_ParseMaterialDatabase(Database(Nest(62)), tree, error)) << error;
}
