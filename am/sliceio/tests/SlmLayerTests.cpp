/*
 * Checks the layer sections that M2DSliceIO_slm writes and what its reader makes of them. The
 * tests build source stacks, write them with code 47 or 48, and then either parse the raw bytes
 * into sections or read the file back as a stack and walk its blocks. They cover blocked paths,
 * recoating slices, the vector type derived from a style ID, compression and refused values.
 * Several of them reuse one scratch path, so each write replaces the file of the case before.
 */
#include "SlmTestSupport.h"

#include "common/filesystem/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <iterator>

using namespace SlmTest;

namespace
{
std::string Path(std::string const& name)
{
    return TrevTest::ScratchPath(name);
}

// The type info is changed in a local copy and has to be set back, or the block would not see the
// flag. Its type, indices and other flags stay as they were. The block is returned so that the
// call can be wrapped around Block.
M2DSliceVectorBlock* Flagged(M2DSliceVectorBlock* b, e2DSliceVectorTypeFlag flag)
{
    M2DSliceVectorTypeInfo info = b->GetTypeInfo();
    info.SetFlag(flag, true);
    b->SetTypeInfo(info);
    return b;
}

// Takes four bytes in the machine's own byte order, so the section must hold at least that many.
float FloatAt(std::string const& bytes, ParsedSection const& s)
{
    float v = 0;
    std::memcpy(&v, bytes.data() + s.content, 4);
    return v;
}

// Model 3 with part style 5 (point distance 70, exposure 80, speed 1000 x 0.5, power 200 x 0.25) and a volume
// support of style 16.
std::vector<std::unique_ptr<M2DSliceStack>> BlockedPathSources()
{
    std::vector<std::unique_ptr<M2DSliceStack>> out;
    out.push_back(SlmSource(3, 0, {5}));
    out.push_back(SlmSource(3, 2, {16}));
    // A reference to the source's own style, the only one in its list; the values set below go
    // straight into the stack.
    auto& style = *out[0]
                       ->GetProperties()
                       ->GetProperty<IndexedProperties<PersistentProperties>>("SLMBuildStyles")
                       ->GetProperty(0);
    // 70 and 80 take two encoded bytes each, and the expected sizes 33 and 87 depend on that.
    // Smaller numbers here would shorten both.
    style.SetProperty<long>("PointDistance", 70);
    style.SetProperty<long>("ExposureTime", 80);
    style.SetProperty<float>("LaserSpeed", 1000.0f);
    style.SetProperty<float>("LaserSpeedFactor", 0.5f);
    style.SetProperty<float>("LaserPower", 200.0f);
    style.SetProperty<float>("LaserPowerFactor", 0.25f);
    style.SetProperty<long>("LaserIndex", 2);
    return out;
}
} // namespace

// A blocked-path polygon of 4 vectors names model and style in items 33 and 14 and carries the build
// parameters of a known style (content 87, 90 in its layer) or not (50); a blocked hatch is a plain hatch.
TEST(SlmLayers, BlockedPathPolygonsAndTheirSizes)
{
    struct Case
    {
        char const* what;
        long model, style;
        e2DSliceVectorType type;
        std::vector<long long> items;
        long long size;
        float speed, power; // item 32's, when written
    };
    // The 87 bytes are 4 for item 33, 3 for item 14, 37 for item 32 and 43 for item 19; without
    // the build parameters 50 remain. Item 32 takes 37 because its 33 bytes of content follow a
    // 2-byte ID and a 2-byte size. With style 16 the content is 32 bytes, which makes the piece
    // 86.
    std::vector<Case> const cases{
        {"known part style", 3, 5, e2DSliceVectorTypeBorder, {33, 14, 32, 19}, 87, 500.0f, 50.0f},
        {"unknown model", 4, 5, e2DSliceVectorTypeBorder, {33, 14, 19}, 50, 0, 0},
        {"unknown style", 3, 6, e2DSliceVectorTypeBorder, {33, 14, 19}, 50, 0, 0},
        {"volume-support style: factors 0",
         3,
         16,
         e2DSliceVectorTypeBorder,
         {33, 14, 32, 19},
         4 + 3 + 36 + 43,
         0,
         0},
        {"blocked hatch", 3, 5, e2DSliceVectorTypeHatching, {18, 20}, 4 + 67, 0, 0},
    };
    for (Case const& c : cases)
    {
        // The sources are built anew for each case, since a slice is added to the first one. The
        // second stays without slices and is there only to make style 16 known for model 3.
        auto sources = BlockedPathSources();
        // The block always lies in the source of model 3, but the model and style in its type info
        // decide. With model 4 or style 6 no build style is found and item 32 is left out.
        Flagged(Block(*sources[0]->AddSlicePosition(100), Square(0, 0, 1000), c.type, c.model, c.style),
                e2DSliceVectorTypeFlagIsBlockedPath);
        std::string const path = Path("blocked.slm");
        std::string error;
        ASSERT_TRUE(Write({sources[0].get(), sources[1].get()}, path, 47, {}, &error))
            << c.what << ": " << error;
        std::string const b = ReadAll(path);
        auto const top = Top(b);
        // Section 0 is the header, so the only layer comes next.
        ASSERT_EQ(top[1].id, 10);
        auto const pieces = Children(b, top[1]);
        ASSERT_EQ(pieces.size(), 1u) << c.what;
        auto const items = Children(b, pieces[0]);
        std::string sizes;
        for (ParsedSection const& s : items)
            sizes += std::to_string(s.id) + ":" + std::to_string(s.size) + " ";
        EXPECT_EQ(pieces[0].size, c.size) << c.what << ": " << sizes;
        // The layer holds nothing but this piece: 87 bytes of content, 1 of ID and 2 of size.
        if (c.size == 87)
            EXPECT_EQ(top[1].size, 90);
        std::vector<long long> ids;
        for (ParsedSection const& s : items)
            ids.push_back(s.id);
        EXPECT_EQ(ids, c.items) << c.what;
        // The hatch case starts with item 18 and has neither of the two items read here.
        if (ids[0] == 33)
        {
            // ID 33 takes the two bytes 0x20 0x21, and the model number fits in one byte, hence
            // the size 1 right before the content.
            EXPECT_EQ(b.substr(items[0].content - 3, 3), "\x20\x21\x01") << c.what;
            EXPECT_EQ(NumberOf(b, items[0]), c.model);
            EXPECT_EQ(NumberOf(b, items[1]), c.style);
        }
        // With four items the build parameters are the third, between the style and the points.
        if (ids.size() == 4)
        {
            auto const parameters = Children(b, items[2]);
            std::vector<long long> order;
            for (ParsedSection const& s : parameters)
                order.push_back(s.id);
            EXPECT_EQ(order, (std::vector<long long>{15, 16, 17, 25, 26, 34})) << c.what;
            // 1000 x 0.5 gives 500 for speed and 200 x 0.25 gives 50 for power. For style 16 both
            // products are 0.
            EXPECT_EQ(FloatAt(b, parameters[0]), c.speed) << c.what;
            EXPECT_EQ(FloatAt(b, parameters[1]), c.power) << c.what;
            EXPECT_EQ(FloatAt(b, parameters[2]), 0.5f) << c.what; // the focus takes no factor
            // Only style 5 had its laser index changed to 2 in BlockedPathSources; style 16 keeps
            // the 1 it was made with.
            EXPECT_EQ(b.substr(parameters[5].content, 4), U32(c.style == 5 ? 2 : 1)) << c.what; // laser index
            // Three floats take 18 bytes, the laser index 7, and items 25 and 26 take 4 for their
            // heads plus their encoded numbers. Those are two bytes each for style 5, giving 33,
            // and three together for style 16, giving 32.
            EXPECT_EQ(items[2].size, c.style == 5 ? 33 : 32) << c.what;
        }
    }
}

// Slices whose first block is a recoating block make a second layer section at the same z, after the main
// one; a recoating flag on a later block does not count. The sections of one z read back as one layer.
TEST(SlmLayers, RecoatingSlicesMakeASecondSection)
{
    struct Case
    {
        char const* what;
        std::vector<int> slices; // per slice: 0 plain, 1 first block recoating, 2 second block recoating
        std::vector<std::size_t> sections; // pieces per layer section
        std::vector<long> models;          // the models of the vectors read back, in order
    };
    // Source i has model i + 1. In {1, 0, 0} models 2 and 3 fill the main section and model 1
    // follows in a second one, so the pieces are {2, 1} and the models read back as 2, 3, 1. If
    // every slice is a recoating one, no empty main section is written: {1, 1} gives one section
    // with 2 pieces.
    std::vector<Case> const cases{
        {"plain only", {0, 0}, {2}, {1, 2}},
        {"second slice recoating", {0, 1}, {1, 1}, {1, 2}},
        {"all recoating", {1, 1}, {2}, {1, 2}},
        {"recoating on the second block", {2}, {2}, {1, 1}},
        {"recoating on the second block of the second slice", {0, 2}, {3}, {1, 2, 2}},
        {"recoating first", {1, 0, 0}, {2, 1}, {2, 3, 1}},
    };
    for (Case const& c : cases)
    {
        std::vector<std::unique_ptr<M2DSliceStack>> stacks;
        std::vector<M2DSliceStack const*> sources;
        for (std::size_t i = 0; i < c.slices.size(); ++i)
        {
            stacks.push_back(SlmSource(long(i + 1), 0, {3}));
            M2DSlice& s = *stacks.back()->AddSlicePosition(200);
            M2DSliceVectorBlock* first =
                Block(s, {{0, 0, 10, 0}}, e2DSliceVectorTypeHatching, long(i + 1), 3);
            if (c.slices[i] == 1)
                Flagged(first, e2DSliceVectorTypeFlagIsRecoating);
            // Here the first block stays plain, so the slice belongs to the main section with both
            // of its blocks.
            if (c.slices[i] == 2)
                Flagged(Block(s, {{0, 5, 10, 5}}, e2DSliceVectorTypeHatching, long(i + 1), 3),
                        e2DSliceVectorTypeFlagIsRecoating);
            sources.push_back(stacks.back().get());
        }
        std::string const path = Path("recoating.slm");
        std::string error;
        ASSERT_TRUE(Write(sources, path, 47, {}, &error)) << c.what << ": " << error;
        std::string const b = ReadAll(path);
        auto const top = Top(b);
        std::vector<std::size_t> sections;
        std::vector<ParsedSection> layers;
        for (ParsedSection const& s : top)
            if (s.id == 10)
            {
                sections.push_back(Children(b, s).size());
                layers.push_back(s);
            }
        EXPECT_EQ(sections, c.sections) << c.what;
        // One seek entry per section, each at its section and at z 200.
        auto const entries = ChildrenWithId(b, top.at(top.size() - 2), 9);
        // The entries are taken from the last top section but one. Their number has to match the
        // layers before the two lists are compared pair by pair.
        ASSERT_EQ(entries.size(), layers.size()) << c.what;
        for (std::size_t i = 0; i < entries.size(); ++i)
        {
            // content points behind the ID and the size, while the entry gives the start of the
            // section. Going back takes 1 byte for ID 10 and as many bytes as the size needs when
            // encoded.
            EXPECT_EQ(NumberOf(b, ChildrenWithId(b, entries[i], 23).at(0)),
                      static_cast<long long>(layers[i].content) - 1 -
                          M2DLFSectionIO::_GetEncodedSize(layers[i].size));
            EXPECT_EQ(NumberOf(b, ChildrenWithId(b, entries[i], 24).at(0)), 200);
        }
        // Read back as one layer at z 200 holding every block, the main sections' first.
        auto back = ReadSlm(47, path, error);
        ASSERT_NE(back, nullptr) << c.what << ": " << error;
        // Two sections with the same z must not come back as two slices.
        ASSERT_EQ(back->GetNumSlices(), 1u) << c.what;
        EXPECT_EQ(back->GetSliceZPosition(0), 200);
        std::vector<long> models;
        // The model is noted once per vector, so a lost or doubled vector shows up as well as a
        // wrong order.
        for (M2DSliceVectorBlock const* blk = back->GetSlice(0)->GetVectors().GetFirstBlock(); blk != nullptr;
             blk = blk->next)
            for (std::size_t k = 0; k < blk->size(); ++k)
                models.push_back(long(blk->GetTypeInfo().GetIndex(e2DSliceVectorTypeIndexModel)));
        EXPECT_EQ(models, c.models) << c.what;
    }
}

TEST(SlmReader, VectorTypesOfBuildStyleIds)
{
    // The numbers next to each other need not share a type: 10 is a hatching down, 11 a plain
    // hatching and 12 a hatching border.
    std::vector<std::pair<long, e2DSliceVectorType>> const table{
        {3, e2DSliceVectorTypeBorder},          {16, e2DSliceVectorTypeBorder},
        {19, e2DSliceVectorTypeBorder},         {4, e2DSliceVectorTypeBorderDown},
        {8, e2DSliceVectorTypeHatching},        {11, e2DSliceVectorTypeHatching},
        {17, e2DSliceVectorTypeHatching},       {10, e2DSliceVectorTypeHatchingDown},
        {24, e2DSliceVectorTypeHatchingUp},     {12, e2DSliceVectorTypeHatchingBorder},
        {42, e2DSliceVectorTypeHatchingBorder}, {21, e2DSliceVectorTypeHatchingDownBorder},
        {72, e2DSliceVectorTypeHatching},       {0, e2DSliceVectorTypeHatching},
    };
    for (auto const& [id, type] : table)
        EXPECT_EQ(M2DSliceIO_slm::_GetVectorTypeFromBuildStyleId(id), type) << id;
    // Style 72 is where the two tables differ: a border for M2DSliceIO_mtt, a hatching in the
    // table above. It shows that the SLM function does not simply pass on the other result.
    EXPECT_EQ(M2DSliceIO_mtt::_GetVectorTypeFromBuildStyleId(72), e2DSliceVectorTypeBorder);
}

// A file with every header addition reads back as its layers were written, plain and compressed; blocked
// paths keep their model, style and flag; the reader types by the SLM table; the restored file goes.
TEST(SlmReader, RoundTripPlainAndCompressed)
{
    M2DSliceIO_slm::HeaderTexts texts;
    texts.firstHistory = "h1";
    texts.secondHistory = "h2";
    texts.usedMaterialName = "Ti64";
    texts.usedMaterialComment = "comment";
    texts.defaultStrategyName = "S";
    texts.materialDatabase =
        "<SLMMaterialDatabase><Categories><Category Name=\"Ti64\"><Shortcuts><BuildStrategy "
        "Name=\"S\"><Power>200</Power></BuildStrategy></Shortcuts></Category></Categories>"
        "</SLMMaterialDatabase>";
    for (unsigned short code : {47, 48})
    {
        // New sources for each code, because slices are added to them below.
        auto sources = BlockedPathSources();
        for (long z : {100, 200})
        {
            M2DSlice& s = *sources[0]->AddSlicePosition(z);
            // Three blocks a layer, checked in this order after reading: a plain border, a blocked
            // border and a hatching of two vectors. Styles 3, 5 and 72 are chosen for the types
            // the reader derives from them.
            Block(s, Square(1000, 2000, 30000), e2DSliceVectorTypeBorder, 3, 3);
            Flagged(Block(s, Square(0, 0, 5000), e2DSliceVectorTypeBorder, 3, 5),
                    e2DSliceVectorTypeFlagIsBlockedPath);
            Block(s, {{0, 0, 7000, 0}, {0, 100, 7000, 100}}, e2DSliceVectorTypeHatching, 3, 72);
        }
        std::string const path = Path(code == 48 ? "round.cslm" : "round.slm");
        std::string error;
        ASSERT_TRUE(Write({sources[0].get(), sources[1].get()}, path, code, texts, &error)) << error;
        // find gives npos when the mark is absent, which is far above 16, so a plain file fails
        // this check too.
        if (code == 48)
            EXPECT_LT(ReadAll(path).find(M2DSectionedLayerFile::CompressedId), 16u);
        auto back = ReadSlm(code, path, error);
        ASSERT_NE(back, nullptr) << code << ": " << error;
        ASSERT_EQ(back->GetNumSlices(), 2u);
        for (unsigned long i = 0; i < 2; ++i)
        {
            EXPECT_EQ(back->GetSliceZPosition(i), long(100 * (i + 1)));
            M2DSliceVectorBlock const* b = back->GetSlice(i)->GetVectors().GetFirstBlock();
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->GetTypeInfo().GetTypeID(), e2DSliceVectorTypeBorder);
            EXPECT_FALSE(b->GetTypeInfo().GetFlag(e2DSliceVectorTypeFlagIsBlockedPath));
            EXPECT_EQ(b->size(), 4u);
            b = b->next;
            ASSERT_NE(b, nullptr);
            // The block was written as a border and comes back as a hatching, because the reader
            // goes by the style ID and 5 stands for a hatching.
            EXPECT_EQ(b->GetTypeInfo().GetTypeID(), e2DSliceVectorTypeHatching); // style 5
            EXPECT_TRUE(b->GetTypeInfo().GetFlag(e2DSliceVectorTypeFlagIsBlockedPath));
            EXPECT_EQ(b->GetTypeInfo().GetIndex(e2DSliceVectorTypeIndexModel), 3);
            EXPECT_EQ(b->GetTypeInfo().GetIndex(e2DSliceVectorTypeIndexProcessParameters), 5);
            EXPECT_EQ(b->size(), 4u);
            // In internal units: a compressed file may return a coordinate up to 50 off, a plain
            // one only 1.
            long const tolerance = code == 48 ? 50 : 1;
            // The second vector of the square starts at the corner (5000, 0), and that is the
            // value compared.
            EXPECT_LE(std::labs(long((*b)[1].x1) - 5000), tolerance);
            b = b->next;
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->GetTypeInfo().GetTypeID(), e2DSliceVectorTypeHatching); // style 72
            EXPECT_FALSE(b->GetTypeInfo().GetFlag(e2DSliceVectorTypeFlagIsBlockedPath));
            EXPECT_EQ(b->size(), 2u);
            // No fourth block may follow, so the blocked path is not also returned as an ordinary
            // one.
            EXPECT_EQ(b->next, nullptr);
        }
        // A temporary file of the save would have a dot before the target's name; none may be left
        // once the write and the read are done.
        EXPECT_TRUE(FilesIn(FolderOf(path), "." + BaseOf(path)).empty());
    }
}

// Code 48 reads a plain file and code 47 a compressed one: the identification decides. Neither the writer's
// plain file nor the reader's restored file stays in the process's temporary folder.
TEST(SlmReader, TheFileDecidesWhetherItIsCompressed)
{
    std::string const temporary = TrevSDK::FileIO::FileSystem::TemporaryDirectory().GetPath();
    // A directory_iterator can be walked only once, so each call opens the folder again.
    auto const files = [&] {
        auto const range = std::filesystem::directory_iterator(temporary);
        return std::distance(std::filesystem::begin(range), std::filesystem::end(range));
    };
    // Counted before the first write, so that entries already in the folder do not disturb the
    // comparison.
    auto const before = files();
    auto part = SlmSource(1, 0, {3});
    Block(*part->AddSlicePosition(100), Square(0, 0, 1000), e2DSliceVectorTypeBorder, 1, 3);
    for (unsigned short written : {47, 48})
    {
        std::string const path = Path("either.slm");
        // Both codes write to the same path, so the reader cannot tell from the name which kind it
        // gets.
        ASSERT_TRUE(Write({part.get()}, path, written));
        for (unsigned short reader : {47, 48})
        {
            std::string error;
            auto back = ReadSlm(reader, path, error);
            ASSERT_NE(back, nullptr) << written << " read as " << reader << ": " << error;
            EXPECT_EQ(back->GetNumSlices(), 1u);
            // back is still alive at this point. The restored file therefore has to be gone when
            // the read ends, not when the stack is destroyed.
            EXPECT_EQ(files(), before) << written << " read as " << reader;
        }
    }
}

// Values the file cannot hold fail the layer with a reason and keep an earlier file.
TEST(SlmLayers, BadIndicesAndZFailTheFile)
{
    struct Case
    {
        char const* what;
        long model, style, z;
        bool blocked;
        char const* reason;
    };
    // Style -1 is refused on an ordinary block as well. Model 40000 and style -2 are tried on
    // blocked paths, which write the model and the style as items of their own.
    std::vector<Case> const cases{
        {"style -1", 1, -1, 10, false, "IndexProcessParameters"},
        {"blocked model 40000", 40000, 1, 10, true, "IndexModel"},
        {"blocked style -2", 1, -2, 10, true, "IndexProcessParameters"},
        {"z below 0", 1, 1, -10, false, "below 0"},
    };
    std::string const path = Path("bad.slm");
    for (Case const& c : cases)
    {
        TrevTest::WriteBytes(path, "earlier");
        auto part = SlmSource(1, 0, {1});
        // A valid block goes in as well, so the file has to fail although part of its content
        // could be written.
        Block(*part->AddSlicePosition(10), Square(0, 0, 10), e2DSliceVectorTypeBorder, 1, 1);
        M2DSliceVectorBlock* b =
            Block(*part->AddSlicePosition(c.z), Square(0, 0, 10), e2DSliceVectorTypeBorder, c.model, c.style);
        if (c.blocked)
            Flagged(b, e2DSliceVectorTypeFlagIsBlockedPath);
        std::string error;
        EXPECT_FALSE(Write({part.get()}, path, 47, {}, &error)) << c.what;
        // The reason has to name the index or the range that was broken, not just report a
        // failure.
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(ReadAll(path), "earlier") << c.what;
    }
}
