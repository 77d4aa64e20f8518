/*
 * Checks the bltlc slice format in both directions: stacks held in memory are written as G-code
 * programs, plain or enciphered, and programs are read back into stacks. Most writer tests go
 * through ProgramOf or Write and compare the text; reader tests put hand-written text through
 * ReadText or read back what Write made. Coordinates and heights are integers of 10000 to the
 * millimetre, so 300 appears in a program as 0.030. The last two tests drive the format object
 * without the container, so they open the file, read the header, seek, read layers and close it
 * themselves, in that order.
 */
#include "LayerFormatTestSupport.h"

#include "am/sliceio/M2DSliceContainerIterator.h"
#include "am/sliceio/M2DSliceIOFactory.h"
#include "am/sliceio/M2DSliceIO_bltlc.h"

#include "fileio/crypto/AES128ECB.h"
#include "slices/slicedata/M2DSliceBlocks.h"
#include "testsupport/Scratch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace
{
using Codes = std::map<std::string, std::vector<std::string>>;

// Format sets no key of its own, so TextOf can decipher a written file only while this equals the
// key that a new M2DSliceIO_bltlc starts with.
M2DSliceIO_bltlc::Key const DefaultKey{'7', '1', 'H', 'W', 'Q', 'K', 'N', 'V',
                                       'r', '8', '%', 'm', '(', 'T', 'D', '$'};

// Returns the concrete type, not the I2DSliceIO that the container takes, because callers also
// need SetKey, GetMakeEncryption and GetLastError.
boost::shared_ptr<M2DSliceIO_bltlc> Format(bool encrypt, Codes const& codes = {})
{
    auto format = boost::shared_ptr<M2DSliceIO_bltlc>(new M2DSliceIO_bltlc());
    format->SetMakeEncryption(encrypt);
    GCodeProfile profile;
    for (auto const& [name, lines] : codes)
        profile.AddAdditionalCodes(name, lines);
    format->SetGCodeProfile(profile);
    return format;
}

// The place of a stack in the list decides its part number in the program: the first is Part 1,
// the second Part 2. The error text is fetched from the format after the write whether or not it
// succeeded, so the format has to be kept beside the base pointer given to the container.
bool Write(std::vector<M2DSliceStack const*> const& stacks, std::string const& path, bool encrypt = false,
           Codes const& codes = {}, std::string* error = nullptr)
{
    auto format = Format(encrypt, codes);
    boost::shared_ptr<I2DSliceIO> base = format;
    M2DSliceContainerIO io(base);
    std::vector<ISource2DSlices const*> sources(stacks.begin(), stacks.end());
    bool const ok = io.WriteContainers(sources, path, 10000, 1, nullptr);
    if (error != nullptr)
        *error = format->GetLastError();
    return ok;
}

// The text of a plain or encrypted program.
std::string TextOf(std::string const& bytes)
{
    // The marker itself stays unenciphered at the front of the file, which is how the two forms
    // can be told apart before anything is deciphered.
    std::string const& marker = M2DSliceIO_bltlc::ENCRYPTED_GUID;
    if (bytes.compare(0, marker.size(), marker) != 0)
        return bytes;
    // Decrypt works in place, so it gets a copy of the bytes behind the marker. The spaces that
    // fill up the last chunk are kept; callers that compare text have to allow for them.
    std::string body = bytes.substr(marker.size());
    TrevSDK::FileIO::Crypto::AES128ECB(DefaultKey).Decrypt(reinterpret_cast<unsigned char*>(body.data()),
                                                           body.size());
    return body;
}

// The caller keeps its own pointer to the format and can ask it for the error, or set another key
// and read again, after this returns.
bool ReadWith(boost::shared_ptr<I2DSliceIO> format, M2DSliceStack& stack, std::string const& path)
{
    return M2DSliceContainerIO(format).ReadContainer(stack, path, true);
}

// A failed write is reported with EXPECT because googletest's ASSERT macros need a function
// returning void. The comparison in the caller then still runs, on whatever the file holds. Each
// call writes to the same scratch name, so only the latest program is there.
std::string ProgramOf(M2DSliceStack const& stack, Codes const& codes = {})
{
    std::string const path = TrevTest::ScratchPath("program.blt");
    EXPECT_TRUE(Write({&stack}, path, false, codes));
    return ReadAll(path);
}

// The flags are added to the type info that AddBlock gave the block: it is copied, changed and set
// back, so whatever AddBlock had set in it stays.
M2DSliceVectorBlock* Flagged(M2DSlice& slice, std::vector<Seg> const& segs, e2DSliceVectorType type,
                             std::vector<e2DSliceVectorTypeFlag> const& flags)
{
    M2DSliceVectorBlock* b = AddBlock(slice, segs, BlockType{type});
    M2DSliceVectorTypeInfo info = b->GetTypeInfo();
    for (auto f : flags)
        info.SetFlag(f, true);
    b->SetTypeInfo(info);
    return b;
}

// Every entry gets a line feed, the last one too. An empty string at the end of a list therefore
// stands for the blank line that closes a chain.
std::string Lines(std::vector<std::string> const& lines)
{
    std::string text;
    for (auto const& l : lines)
        text += l + "\n";
    return text;
}
} // namespace

TEST(BltWriter, WritesTheSquareExample)
{
    // The square has four vectors but five points in the program: the first is reached by the jump
    // with its own feed, and the other four are moves. The last move returns to X0.000 Y0.000, and
    // no further jump is written because each vector begins where the one before it ended.
    auto stack = NewStack();
    AddBlock(*stack->AddSlicePosition(300), Square(0, 0, 100000));
    EXPECT_EQ(ProgramOf(*stack),
              Lines({";Layer 1", "", "G91", "G01 Z0.030 F 100.000", "G90", "", ";Jump", "G01 X0.000 Y0.000 F 2000.000",
                     "", ";Border of Part 1", "G01 X10.000 Y0.000", "G01 X10.000 Y10.000", "G01 X0.000 Y10.000",
                     "G01 X0.000 Y0.000", ""}));
}

// Parts, empty layers and empty blocks: numbering, part numbers and jumps.
TEST(BltWriter, NumbersLayersAndPartsAndSkipsWhatHasNoVectors)
{
    auto a = NewStack();
    auto b = NewStack();
    // The empty block ahead of the real one must leave no trace: the layer's first chain still
    // opens with a single jump to X0.000 Y0.000.
    M2DSlice& a1 = *a->AddSlicePosition(30);
    AddBlock(a1, {});
    AddBlock(a1, {{0, 0, 10000, 0}});
    AddBlock(*b->AddSlicePosition(30), {{20000, 0, 30000, 0}});
    // The position at 60 exists in both stacks but has no vectors, so it gets no layer line and
    // uses up no number. The position at 90 becomes Layer 2, with its height written as 0.009.
    a->AddSlicePosition(60); // nothing at 60 in either part
    b->AddSlicePosition(60);
    // Part a has nothing at this height, yet the chain is still labelled Part 2: the number comes
    // from the order of the stacks, not from which parts are present in the layer.
    AddBlock(*b->AddSlicePosition(90), {{-15000, 22500, 0, 0}});
    a->AddSlicePosition(90);
    std::string const path = TrevTest::ScratchPath("parts.blt");
    ASSERT_TRUE(Write({a.get(), b.get()}, path));
    EXPECT_EQ(ReadAll(path),
              Lines({";Layer 1", "", "G91", "G01 Z0.003 F 100.000", "G90", "", ";Jump",
                     "G01 X0.000 Y0.000 F 2000.000", "", ";Border of Part 1", "G01 X1.000 Y0.000", "", ";Jump",
                     "G01 X2.000 Y0.000 F 2000.000", "", ";Border of Part 2", "G01 X3.000 Y0.000", "", ";Layer 2", "",
                     "G91", "G01 Z0.009 F 100.000", "G90", "", ";Jump", "G01 X-1.500 Y2.250 F 2000.000", "",
                     ";Border of Part 2", "G01 X0.000 Y0.000", ""}));
}

// Kinds, skins and the code names they look up.
TEST(BltWriter, TakesTheCodeLinesOfEachKindAndSkin)
{
    // One vector with its type and flags, the codes on offer, and the text expected for that chain
    // alone; the layer's opening lines are the same for all cases and are kept in head.
    struct Case
    {
        char const* name;
        e2DSliceVectorType type;
        std::vector<e2DSliceVectorTypeFlag> flags;
        Codes codes;
        std::string chain; // from the comment line to the empty line
    };
    // The lines of a chain come in a fixed order: on code, custom code, moves, off code. Only the
    // first custom line gets an "S " in front, so {"180", "C2"} gives "S 180" and "C2". Only the
    // first speed line is used, as the F word: {"1200", "900"} gives " F 1200". Without a facing
    // flag the names begin with IN_SKIN. For supports the on, speed and off names carry no skin,
    // which is why the IN_SKIN on code in the second case must not show up in the text.
    std::vector<Case> const cases = {
        {"hatch up skin", e2DSliceVectorTypeHatching, {e2DSliceVectorTypeFlagIsUpFacing},
         {{"UP_SKIN_HATCH_LASER_ON_CODE", {"ON1", "ON2"}}, {"UP_SKIN_HATCH_LASER_CUSTOM_CODE", {"180", "C2"}},
          {"UP_SKIN_HATCH_LASER_SPEED", {"1200", "900"}}, {"UP_SKIN_HATCH_LASER_OFF_CODE", {"OFF"}}},
         Lines({";Volume of Part 1", "ON1", "ON2", "S 180", "C2", "G01 X1.000 Y0.000 F 1200", "OFF", ""})},
        {"support keeps its skin in the custom code only", e2DSliceVectorTypeBorder,
         {e2DSliceVectorTypeFlagIsSupport},
         {{"SUPPORT_LASER_ON_CODE", {"ON"}}, {"IN_SKIN_SUPPORT_LASER_CUSTOM_CODE", {"7"}},
          {"SUPPORT_LASER_SPEED", {"50"}}, {"SUPPORT_LASER_OFF_CODE", {"OFF"}},
          {"IN_SKIN_SUPPORT_LASER_ON_CODE", {"unused"}}},
         Lines({";Support", "ON", "S 7", "G01 X1.000 Y0.000 F 50", "OFF", ""})},
        {"blocked path wins over support", e2DSliceVectorTypeBorder,
         {e2DSliceVectorTypeFlagIsBlockedPath, e2DSliceVectorTypeFlagIsSupport, e2DSliceVectorTypeFlagIsDownFacing},
         {{"DOWN_SKIN_BLOCKED_PATH_LASER_ON_CODE", {"B"}}},
         Lines({";Blocked path of Part 1", "B", "G01 X1.000 Y0.000", ""})},
        {"a hatch flagged support stays hatch", e2DSliceVectorTypeHatchingUp, {e2DSliceVectorTypeFlagIsSupport}, {},
         Lines({";Volume of Part 1", "G01 X1.000 Y0.000", ""})},
        {"additional border", e2DSliceVectorTypeBorderAdditionalOutside, {},
         {{"IN_SKIN_ADDITIONAL_BORDER_LASER_OFF_CODE", {"O"}}},
         Lines({";Additional Border of Part 1", "G01 X1.000 Y0.000", "O", ""})},
        {"inner additional border", e2DSliceVectorTypeBorderAdditional, {}, {},
         Lines({";Additional Border of Part 1", "G01 X1.000 Y0.000", ""})},
        {"the last hatch type, up skin before down skin", e2DSliceVectorTypeHatchingUpBorder,
         {e2DSliceVectorTypeFlagIsDownFacing, e2DSliceVectorTypeFlagIsUpFacing},
         {{"UP_SKIN_HATCH_LASER_OFF_CODE", {"U"}}, {"DOWN_SKIN_HATCH_LASER_OFF_CODE", {"D"}}},
         Lines({";Volume of Part 1", "G01 X1.000 Y0.000", "U", ""})},
        {"the general type is a border", e2DSliceVectorTypeGeneral, {}, {{"IN_SKIN_CONTOUR_LASER_OFF_CODE", {"C"}}},
         Lines({";Border of Part 1", "G01 X1.000 Y0.000", "C", ""})},
        {"codes without lines write no S and no F", e2DSliceVectorTypeBorder, {},
         {{"IN_SKIN_CONTOUR_LASER_CUSTOM_CODE", {}}, {"IN_SKIN_CONTOUR_LASER_SPEED", {}}},
         Lines({";Border of Part 1", "G01 X1.000 Y0.000", ""})},
    };
    // Position 10 gives Z0.001, and the jump goes to the start of the single vector, 0,0. The
    // type, flags and codes of a case have no influence on these lines.
    std::string const head = Lines({";Layer 1", "", "G91", "G01 Z0.001 F 100.000", "G90", "", ";Jump",
                                    "G01 X0.000 Y0.000 F 2000.000", ""});
    for (Case const& c : cases)
    {
        auto stack = NewStack();
        Flagged(*stack->AddSlicePosition(10), {{0, 0, 10000, 0}}, c.type, c.flags);
        EXPECT_EQ(ProgramOf(*stack, c.codes), head + c.chain) << c.name;
    }
}

// Disjoint vectors start chains of their own, each with its jump and codes; float-equal ends continue one.
TEST(BltWriter, SplitsChainsWhereTheFloatEndsDiffer)
{
    auto stack = NewStack();
    M2DSlice& s = *stack->AddSlicePosition(10);
    // 1e9 and 1e9 + 1 internal units are the same float number of millimetres.
    AddBlock(s, {{0, 0, 10000, 0}, {20000, 0, 30000, 0}, {0, 0, 1000000000, 0}, {1000000001, 0, 10000, 0}},
             BlockType{e2DSliceVectorTypeHatching});
    std::string const text =
        ProgramOf(*stack, {{"IN_SKIN_HATCH_LASER_ON_CODE", {"ON"}}, {"IN_SKIN_HATCH_LASER_OFF_CODE", {"OFF"}}});
    // Four vectors make three chains. The second starts at 20000 where the first ended at 10000,
    // and the third starts at 0 where the second ended at 30000. The fourth joins the third, as
    // floats near 1e9 lie 64 apart and 1000000001 rounds to 1000000000.
    auto const lines = SplitLines(text);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), ";Jump"), 3);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), ";Volume of Part 1"), 3);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "ON"), 3);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "OFF"), 3);
    // Within the joined chain the second move follows the first directly, with no jump or on code
    // between them, and the off code comes once, after both.
    EXPECT_NE(text.find("G01 X100000.000 Y0.000\nG01 X1.000 Y0.000\nOFF"), std::string::npos) << text;
}

TEST(BltWriter, HeaderAndFooterCodesFrameTheProgram)
{
    auto stack = NewStack();
    AddBlock(*stack->AddSlicePosition(10), {{0, 0, 10000, 0}});
    std::string const text =
        ProgramOf(*stack, {{"CUSTOM_HEADER_CODE", {"; made here", "G21"}}, {"CUSTOM_FOOTER_CODE", {"M30"}}});
    // A reverse search limited to position 0 can match only at the very start, so this says that
    // the program begins with the header lines and that the first layer follows with no blank line
    // between.
    EXPECT_EQ(text.rfind("; made here\nG21\n;Layer 1\n", 0), 0u) << text;
    // The footer is its own lines only, right after the closing empty line of the last chain.
    EXPECT_EQ(text.substr(text.size() - 6), "\n\nM30\n") << text;
    // Searching from 1 passes over the header at the start of the text: the header must not come
    // again before the layer or at the end.
    EXPECT_EQ(text.find("; made here", 1), std::string::npos) << text;
}

// A code line holding a line break would bring in lines of its own: the file is refused and an earlier one
// stays.
TEST(BltWriter, RefusesACodeLineWithALineBreak)
{
    auto stack = NewStack();
    AddBlock(*stack->AddSlicePosition(10), {{0, 0, 10000, 0}});
    std::string const path = TrevTest::ScratchPath("refused.blt");
    // Known bytes under the target name make a replaced, shortened or removed file show up in the
    // last check of the loop.
    TrevTest::WriteBytes(path, "earlier");
    // The names cover a code outside the layers, one that lands inside a move line as its F word,
    // and one with lines of its own in a chain. The footer is the very end of a program, and even
    // a bad line there must leave the earlier file whole.
    for (std::string const name : {"CUSTOM_FOOTER_CODE", "IN_SKIN_CONTOUR_LASER_SPEED", "IN_SKIN_CONTOUR_LASER_ON_CODE"})
    {
        std::string error;
        EXPECT_FALSE(Write({stack.get()}, path, true, {{name, {"G4\n;Layer 9"}}}, &error)) << name;
        // The message has to contain the name of the offending code, so that a user with many
        // codes can find the one to correct.
        EXPECT_NE(error.find(name), std::string::npos) << error;
        EXPECT_EQ(ReadAll(path), "earlier");
    }
}

// The chunk store: sizes of the encrypted form, the padding and the cipher under the key.
TEST(BltChunks, EncryptedFormIsTheMarkerAndPaddedChunks)
{
    struct Case
    {
        std::size_t text; // bytes of header code text
        std::size_t fileBytes;
    };
    // The file size is the 37-byte marker plus the text rounded up to whole chunks of 256 bytes:
    // 300 needs 512 and 600 needs 768. A text of exactly 256 gets no extra chunk, and an empty
    // text leaves the marker alone.
    for (Case const c : {Case{0, 37}, Case{300, 37 + 512}, Case{600, 37 + 768}, Case{256, 37 + 256}})
    {
        // A header code alone makes a program of exactly that text (no layer has vectors).
        std::vector<std::string> lines;
        // Builds lines that add up to exactly c.text bytes, counting the line feed that ends each
        // one: 256 becomes lines of 99, 99 and 55 characters, that is 100 + 100 + 56 bytes. The
        // letter changes from line to line, so chunks that were swapped or repeated would not
        // compare equal.
        std::size_t left = c.text;
        while (left > 0)
        {
            std::size_t const n = std::min<std::size_t>(left, 100);
            lines.push_back(std::string(n - 1, 'a' + char(lines.size() % 26)));
            left -= n;
        }
        auto stack = NewStack();
        stack->AddSlicePosition(10);
        Codes const codes = lines.empty() ? Codes{} : Codes{{"CUSTOM_HEADER_CODE", lines}};
        std::string const path = TrevTest::ScratchPath("chunks.blt");
        ASSERT_TRUE(Write({stack.get()}, path, true, codes)) << c.text;
        std::string const bytes = ReadAll(path);
        EXPECT_EQ(bytes.size(), c.fileBytes) << c.text;
        EXPECT_EQ(bytes.substr(0, 37), M2DSliceIO_bltlc::ENCRYPTED_GUID);
        std::string const text = TextOf(bytes);
        EXPECT_EQ(text.substr(0, c.text), Lines(lines));
        // What follows the text must be spaces and nothing else. For 300 bytes that is 212 of
        // them, for 256 none.
        EXPECT_EQ(text.substr(c.text), std::string(text.size() - c.text, ' '));
        // The same program in plain form has neither marker nor padding, so its size is that of
        // the text.
        ASSERT_TRUE(Write({stack.get()}, path, false, codes));
        EXPECT_EQ(ReadAll(path).size(), c.text);
    }
}

namespace
{
// Two layers of two parts: a border square and hatch lines, a support block; codes in every chain.
std::unique_ptr<M2DSliceStack> RoundTripStack(long side, long z0)
{
    // Each layer holds seven vectors in four chains: the square's four in one, the two hatch lines
    // in one each as they do not touch, and the support line in one. The tests below rely on these
    // counts. The second layer's square is shifted by 1000, so the layers differ in more than
    // their height.
    auto stack = NewStack();
    for (long k = 0; k < 2; ++k)
    {
        M2DSlice& s = *stack->AddSlicePosition(z0 + 300 * k);
        AddBlock(s, Square(1000 * k, 0, side));
        AddBlock(s, {{0, 500, side, 500}, {0, 1500, side, 1500}}, BlockType{e2DSliceVectorTypeHatching});
        AddBlock(s, {{-20000, -20000, -20000, -10000}}, BlockType{e2DSliceVectorTypeBorder, true});
    }
    return stack;
}

// Some of these lines begin with a semicolon, like the program's own layer, jump and kind lines.
// Reading the vectors back right shows that such lines inside a chain neither end it nor change
// its kind.
Codes const ChainCodes = {{"IN_SKIN_CONTOUR_LASER_ON_CODE", {"M3", ";a user comment"}},
                          {"IN_SKIN_CONTOUR_LASER_CUSTOM_CODE", {"200"}},
                          {"IN_SKIN_HATCH_LASER_OFF_CODE", {";off", "M5"}},
                          {"SUPPORT_LASER_SPEED", {"900"}},
                          {"CUSTOM_HEADER_CODE", {"; header"}},
                          {"CUSTOM_FOOTER_CODE", {"; footer"}}};

// Coordinates are compared exactly, which works only for stacks whose values are multiples of 10,
// since a program keeps three decimals of a millimetre. Blocks must also match in number and
// order: the two hatch chains, though written with a jump each, have to come back as one block of
// two vectors.
void ExpectSameVectors(M2DSliceStack const& back, M2DSliceStack const& original)
{
    // A failed ASSERT leaves only this function, not the calling test. Here it keeps the loop from
    // asking for layers that one of the stacks does not have.
    ASSERT_EQ(back.GetNumSlices(), original.GetNumSlices());
    for (unsigned long i = 0; i < back.GetNumSlices(); ++i)
    {
        M2DSlice const& a = *back.GetSlice(i);
        M2DSlice const& b = *original.GetSlice(i);
        EXPECT_EQ(a.GetZArea().z, b.GetZArea().z);
        std::vector<std::pair<std::int32_t, std::vector<long>>> got, want;
        for (auto* slice : {&a, &b})
            for (M2DSliceVectorBlock const* blk = slice->GetVectors().GetFirstBlock(); blk != nullptr; blk = blk->next)
            {
                // One loop walks both slices so that the same rules apply to each side; the
                // pointer tells which list the block goes into.
                auto& list = slice == &a ? got : want;
                std::int32_t type = blk->GetTypeInfo().GetTypeID();
                // Supports come back as "General" with their flag.
                if (blk->GetTypeInfo().GetFlag(e2DSliceVectorTypeFlagIsSupport))
                    type = -1;
                EXPECT_FALSE(blk->GetTypeInfo().GetFlag(e2DSliceVectorTypeFlagIsUpFacing));
                std::vector<long> coordinates;
                for (M2DSliceVector const& v : *blk)
                    coordinates.insert(coordinates.end(), {long(v.x1), long(v.y1), long(v.x2), long(v.y2)});
                list.emplace_back(type, coordinates);
            }
        EXPECT_EQ(got, want) << "layer " << i;
    }
}
} // namespace

// Plain and encrypted programs read back with their vectors, types and z, through the container and in
// reverse order through the lazy iterator (seeks into earlier chunks).
TEST(BltReader, ReadsWrittenProgramsBack)
{
    for (bool encrypt : {false, true})
    {
        auto stack = RoundTripStack(100000, 300);
        std::string const path = TrevTest::ScratchPath("round.blt");
        ASSERT_TRUE(Write({stack.get()}, path, encrypt, ChainCodes));
        // The reader learns the form from the file, whatever it was set to.
        auto format = Format(!encrypt);
        boost::shared_ptr<I2DSliceIO> base = format;
    M2DSliceContainerIO io(base);
        auto back = NewStack();
        ASSERT_TRUE(io.ReadContainer(*back, path, true)) << format->GetLastError();
        EXPECT_EQ(format->GetMakeEncryption(), encrypt);
        ExpectSameVectors(*back, *stack);

        // This is the path that makes its reader from the number 53, the factory code of this
        // format, instead of being handed a format object.
        M2DSliceContainerIterator it(path, 53, true, 0, true);
        ASSERT_EQ(it.GetNumSlices(), 2u);
        // The index is unsigned, so the step down happens inside the test: the body sees 1 and
        // then 0, and the loop ends without passing below zero.
        for (unsigned long i = 2; i-- > 0;)
        {
            M2DSlice slice;
            it.GetSlice(slice, i);
            EXPECT_EQ(CountVectors(slice), 7u) << i;
            EXPECT_EQ(slice.GetZArea().z, 300 + 300 * long(i));
        }
    }
}

namespace
{
// Reads a hand-written program; null when it fails (error set).
std::unique_ptr<M2DSliceStack> ReadText(std::string const& text, std::string* error = nullptr)
{
    std::string const path = TrevTest::ScratchPath("hand.blt");
    TrevTest::WriteBytes(path, text);
    auto format = Format(false);
    boost::shared_ptr<I2DSliceIO> base = format;
    M2DSliceContainerIO io(base);
    auto stack = NewStack();
    bool const ok = io.ReadContainer(*stack, path, true);
    if (error != nullptr)
        *error = format->GetLastError();
    // After a failed read the stack is dropped, even if layers had already been put into it, so a
    // null result means failure and nothing else.
    return ok ? std::move(stack) : nullptr;
}

// The layer line says 1 however often this is used, so a program joined from several of these
// repeats the number; the reader counts layers by their order. With a five-character z such as
// "0.010" the text before the body is 40 bytes long, which gives the byte positions expected in
// error messages.
std::string LayerText(std::string const& z, std::string const& body)
{
    return ";Layer 1\n\nG91\nG01 Z" + z + " F 100.000\nG90\n\n" + body;
}
} // namespace

// Numbers are decimals of a millimetre.
TEST(BltReader, ReadsNumbersAsDecimals)
{
    struct Case
    {
        char const* move;
        long x, y;
    };
    // Decimals beyond the fourth are cut off, not rounded: 1.1234567 is 11234.567 units and gives
    // 11234, and -12.34567890123456 gives -123456, towards zero. A missing digit before or after
    // the point is accepted, so .5 is 5000 and 7. is 70000. The case with sixteen decimals still
    // reads as 0; one with eighteen is refused in DamagedProgramsFailWithAReason.
    for (Case const& c : {Case{"G01 X-1.500 Y2.250 F 2000.000", -15000, 22500}, Case{"G01 X1.5 Y2", 15000, 20000},
                          Case{"G01 X0.00001 Y-0.0009", 0, -9}, Case{"G01 X.5 Y7.", 5000, 70000},
                          Case{"G01 X1.1234567 Y-0.123456789", 11234, -1234},
                          Case{"G01 X0.0000000000000009 Y-12.34567890123456", 0, -123456}})
    {
        auto stack = ReadText(LayerText("0.030", ";Jump\nG01 X0 Y0\n\n;Border of Part 1\n" + std::string(c.move) + "\n"));
        ASSERT_NE(stack, nullptr) << c.move;
        // The jump only sets the starting point, so the tested move is the end of the block's
        // first vector.
        M2DSliceVectorBlock const* b = stack->GetSlice(0)->GetVectors().GetFirstBlock();
        ASSERT_NE(b, nullptr);
        EXPECT_EQ((*b)[0].x2, c.x) << c.move;
        EXPECT_EQ((*b)[0].y2, c.y) << c.move;
        EXPECT_EQ(stack->GetSlice(0)->GetZArea().z, 300);
    }
}

TEST(BltReader, CommentLinesGiveTheKinds)
{
    struct Case
    {
        char const* comment;
        e2DSliceVectorType type;
        e2DSliceVectorTypeFlag flag; // ZeroVolume: none
        bool core;
    };
    // Stands for "no flag expected": the loop below checks only the support and blocked path
    // flags, so with this value both must be clear.
    auto none = e2DSliceVectorTypeFlagIsZeroVolume;
    // The comment is matched by how it begins, which is why ";Borderline" counts as a border. An
    // unknown comment is no error but gives the general type. Supports and blocked paths also come
    // back as general and are told apart by their flag alone, and the core by an index in place of
    // a flag.
    std::vector<Case> const cases = {
        {";Support", e2DSliceVectorTypeGeneral, e2DSliceVectorTypeFlagIsSupport, false},
        {";Blocked path of Part 1", e2DSliceVectorTypeGeneral, e2DSliceVectorTypeFlagIsBlockedPath, false},
        {";Borderline", e2DSliceVectorTypeBorder, none, false},
        {";Additional Border of Part 3", e2DSliceVectorTypeBorderAdditional, none, false},
        {";Volume of Part 1", e2DSliceVectorTypeHatching, none, false},
        {";Hull", e2DSliceVectorTypeGeneral, none, false},
        {";Core", e2DSliceVectorTypeGeneral, none, true},
        {";something else", e2DSliceVectorTypeGeneral, none, false},
    };
    for (Case const& c : cases)
    {
        auto stack = ReadText(LayerText("0.010", ";Jump\nG01 X0 Y0\n\n" + std::string(c.comment) + "\nG01 X1 Y0\n"));
        ASSERT_NE(stack, nullptr) << c.comment;
        M2DSliceVectorBlock const* b = stack->GetSlice(0)->GetVectors().GetFirstBlock();
        ASSERT_NE(b, nullptr) << c.comment;
        M2DSliceVectorTypeInfo const& info = b->GetTypeInfo();
        EXPECT_EQ(info.GetTypeID(), c.type) << c.comment;
        for (auto f : {e2DSliceVectorTypeFlagIsSupport, e2DSliceVectorTypeFlagIsBlockedPath})
            EXPECT_EQ(info.GetFlag(f), f == c.flag) << c.comment;
        EXPECT_EQ(info.GetIndices().size(), c.core ? 1u : 0u) << c.comment;
        if (c.core)
            EXPECT_EQ(info.GetIndex(e2DSliceVectorTypeIndexCore3D), -1) << c.comment;
    }
}

// What the layer structure allows: a missing z, line ends, a layer without jumps, user comment lines.
TEST(BltReader, LayerStructureEdges)
{
    // z and vectors run in parallel with one entry per layer expected, so z.size() is also the
    // expected number of layers.
    struct Case
    {
        char const* name;
        std::string text;
        std::vector<long> z;
        std::vector<std::size_t> vectors;
    };
    // Gives two vectors: the jump sets the start at 0,0 and each of the two moves adds one.
    std::string const chain = ";Jump\nG01 X0 Y0 F 2000.000\n\n;Border of Part 1\nG01 X1 Y0\nG01 X1 Y1\n\n";
    std::string crlf;
    for (char c : LayerText("0.010", chain))
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    // A layer whose first jump comes before any z is read at height 0. The user comments case
    // gives 3 vectors, one from its own chain and two from the chain after it. In the case with Y
    // before X the first move counts, the odd line ends the chain, and the well-formed move after
    // it is no longer taken, which leaves 1. The lone carriage return must not cost the move
    // behind it, so both moves count.
    std::vector<Case> const cases = {
        {"no z before the first jump", ";Layer 1\n\n" + chain, {0}, {2}},
        {"a line of one character before the z is passed over",
         ";Layer 1\n;\nG01 Z0.010\n" + chain,
         {100},
         {2}},
        {"carriage returns", crlf, {100}, {2}},
        {"a layer without jumps stays, and the layers after it",
         LayerText("0.010", "") + LayerText("0.020", chain),
         {100, 200},
         {0, 2}},
        {"a user comment inside a chain",
         LayerText("0.010", ";Jump\nG01 X0 Y0\n\n;Border of Part 1\n;user\nG01 X1 Y0\n;user off\n\n" + chain),
         {100},
         {3}},
        {"the header code is skipped", "; header\nG21\n" + LayerText("0.010", chain), {100}, {2}},
        {"a Y before the X ends the chain",
         LayerText("0.010", ";Jump\nG01 X0 Y0\n\n;Border of Part 1\nG01 X1 Y0\nG01 Y5 X1\nG01 X1 Y1\n\n"),
         {100},
         {1}},
        {"a carriage return sixteen bytes or more before its line feed",
         LayerText("0.010", ";Jump\nG01 X0 Y0\n\n;Border of Part 1\n\rG01 X1 Y0 F 2000.000\nG01 X1 Y1\n\n"),
         {100},
         {2}},
    };
    for (Case const& c : cases)
    {
        std::string error;
        auto stack = ReadText(c.text, &error);
        ASSERT_NE(stack, nullptr) << c.name << ": " << error;
        // Must stop the test on a mismatch, because the loop below uses the expected number of
        // layers as its index range.
        ASSERT_EQ(stack->GetNumSlices(), c.z.size()) << c.name;
        for (std::size_t i = 0; i < c.z.size(); ++i)
        {
            EXPECT_EQ(stack->GetSlice(i)->GetZArea().z, c.z[i]) << c.name;
            EXPECT_EQ(CountVectors(*stack->GetSlice(i)), c.vectors[i]) << c.name;
        }
    }
}

// A jump whose chain has no move opens a block that stays empty: the layer keeps only the blocks with
// vectors.
TEST(BltReader, ALastJumpWithoutAMoveLeavesNoEmptyBlock)
{
    std::string error;
    auto stack = ReadText(LayerText("0.010", ";Jump\nG01 X0 Y0\n\n;Border of Part 1\nG01 X1 Y0\nG01 X1 Y1\n\n"
                                             ";Jump\nG01 X5 Y5\n\n;Hatch of Part 1\n\n"),
                          &error);
    ASSERT_NE(stack, nullptr) << error;
    ASSERT_EQ(stack->GetNumSlices(), 1u);
    // The size of each block is listed because a total would not do: an empty second block would
    // leave the vector count at 2 as well.
    std::vector<std::size_t> sizes;
    for (M2DSliceVectorBlock const* b = stack->GetSlice(0)->GetVectors().GetFirstBlock(); b != nullptr;
         b = b->next)
        sizes.push_back(b->size());
    // In braces the 2 is the single element, one block of two vectors; round brackets would make a
    // list of two zeros.
    EXPECT_EQ(sizes, std::vector<std::size_t>{2});
}

TEST(BltReader, DamagedProgramsFailWithAReason)
{
    struct Case
    {
        char const* name;
        std::string text;
        char const* reason;
    };
    // Byte 46 is 40 bytes of layer opening plus the 6 of the jump line, so a bad number is
    // reported at the start of its move line, not at its own first digit. A last layer with
    // neither z nor jump fails, while LayerStructureEdges accepts a missing z when a jump follows.
    // The last text goes on for a megabyte without a line feed and has to be refused at the length
    // limit.
    std::vector<Case> const cases = {
        {"malformed number", LayerText("0.010", ";Jump\nG01 X0 Y0\n\n;Border\nG01 X1-2 Y0.000\n"), "\"1-2\""},
        {"malformed z", LayerText("0.0-1", ""), "\"0.0-1\""},
        {"number beyond the coordinates", LayerText("0.010", ";Jump\nG01 X1000000000000000 Y0\n"),
         "\"1000000000000000\" at byte 46 is out of range"},
        {"more digits than are kept", LayerText("0.010", ";Jump\nG01 X0.000000000000000001 Y0\n"),
         "out of range"},
        {"jump without its move", LayerText("0.010", ";Jump\nM3\n"), "no move"},
        {"a jump on the last line", LayerText("0.010", ";Jump\n"), "without its move"},
        {"a last layer without a z", LayerText("0.010", "") + ";Layer 2\nG90\n", "has no z"},
        {"no layer at all", "G21\nG01 X1 Y1\n", "no \";Layer\""},
        {"a line without its end",
         LayerText("0.010", ";Jump\nG01 X0 Y0\n\n;Border\nG01 X1 Y0 ") + std::string(1 << 20, '0'),
         "longer than 65536"},
    };
    for (Case const& c : cases)
    {
        std::string error;
        EXPECT_EQ(ReadText(c.text, &error), nullptr) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    }
}

// A fault in a later layer names the byte where that layer's line begins, wherever the reader's pieces
// have left the file.
TEST(BltReader, AFaultNamesWhereItsLayerBegins)
{
    // The 400 moves make the first layer 4767 bytes long, many times a 256-byte piece. The second
    // layer therefore starts well inside the file, and text still follows it after the faulty
    // move.
    std::string chain = ";Jump\nG01 X0 Y0\n\n;Border of Part 1\n";
    for (int i = 1; i <= 400; ++i)
        chain += "G01 X" + std::to_string(i) + " Y0\n";
    std::string const text =
        LayerText("0.010", chain) + LayerText("0.020", ";Jump\nG01 X0 Y0\n\n;Border\nG01 X1-2 Y0\n") + chain;
    // Starting at 1 skips the layer line at byte 0. The second line also reads ";Layer 1", yet the
    // message must say layer 2.
    std::size_t const second = text.find(";Layer", 1);
    ASSERT_GT(second % 256, 0u); // not on a chunk's edge
    std::string error;
    EXPECT_EQ(ReadText(text, &error), nullptr);
    EXPECT_EQ(error.rfind("layer 2 at byte " + std::to_string(second) + ": ", 0), 0u) << error;
}

// Another key deciphers into text without a layer; the right key set on the reader reads it.
TEST(BltReader, ReadsOnlyUnderTheKeyThatWrote)
{
    auto stack = RoundTripStack(50000, 300);
    std::string const path = TrevTest::ScratchPath("keyed.blt");
    M2DSliceIO_bltlc::Key other = DefaultKey;
    other[0] = 'X';
    auto writer = Format(true);
    writer->SetKey(other);
    boost::shared_ptr<I2DSliceIO> base = writer;
    ASSERT_TRUE(M2DSliceContainerIO(base).WriteContainer(*stack, path, 10000, 1, nullptr));
    // This reader still has the key it was made with. The marker is not enciphered, so the file is
    // recognised as an encrypted program and the failure shows only when no layer line turns up in
    // the deciphered text.
    auto reader = Format(true);
    auto back = NewStack();
    EXPECT_FALSE(ReadWith(reader, *back, path));
    EXPECT_NE(reader->GetLastError().find("no \";Layer\""), std::string::npos) << reader->GetLastError();
    // The same reader and the same stack are used again: a failed read must leave the format
    // usable and no stray layers behind, or the count of 2 would not hold.
    reader->SetKey(other);
    EXPECT_TRUE(ReadWith(reader, *back, path));
    EXPECT_EQ(back->GetNumSlices(), 2u);
}

// python3's cryptography deciphers every chunk; the text's moves add up to the vectors written.
TEST(BltOutsideCheck, PythonDecodesThePrograms)
{
    for (bool encrypt : {false, true})
    {
        // A side of 123456 is 12.3456 mm and does not fit three decimals, so this also exercises
        // rounding, unlike the round trip with its side of 100000.
        auto stack = RoundTripStack(123456, 300);
        std::string const path = TrevTest::ScratchPath("checked.blt");
        ASSERT_TRUE(Write({stack.get()}, path, encrypt, ChainCodes));
        auto const r = TrevTest::RunTool(std::string(TrevTestPython3()) + " " + SLICEIO_TEST_DIR +
                                         "/scripts/blt_program.py check " + path);
        ASSERT_EQ(r.status, 0) << r.output;
        std::istringstream out(r.output);
        std::string word;
        int encrypted = -1;
        std::size_t chunks = 0;
        // The tool's first line is a word and the encryption flag, then a word and the number of
        // chunks. One line per layer follows: the word "layer", z, jumps, moves and total length.
        out >> word >> encrypted >> word >> chunks;
        EXPECT_EQ(encrypted, int(encrypt));
        EXPECT_EQ(chunks, encrypt ? (ReadAll(path).size() - 37) / 256 : 0u);
        for (unsigned long i = 0; i < stack->GetNumSlices(); ++i)
        {
            double z = 0, length = 0, want = 0;
            std::size_t jumps = 0, moves = 0;
            out >> word >> z >> jumps >> moves >> length;
            // If the output is out of step, the numbers behind this word mean nothing, so the test
            // stops here and shows the whole output.
            ASSERT_EQ(word, "layer") << r.output;
            M2DSlice const& s = *stack->GetSlice(i);
            for (M2DSliceVectorBlock const* b = s.GetVectors().GetFirstBlock(); b != nullptr; b = b->next)
                for (M2DSliceVector const& v : *b)
                    want += std::hypot(double(v.x2 - v.x1), double(v.y2 - v.y1)) / 10000.0;
            EXPECT_NEAR(z, s.GetZArea().z / 10000.0, 1e-9);
            EXPECT_EQ(jumps, 4u); // the square, two hatch lines, the support
            EXPECT_EQ(moves, CountVectors(s));
            // Each end of a vector can be off by 0.0005 mm, so a vector's length by 0.001 and the
            // sum of seven by 0.007, which stays below the tolerance.
            EXPECT_NEAR(length, want, 0.01); // three decimals per coordinate
        }
    }
}

TEST(BltFactory, Code53MakesTheProgram)
{
    // The factory hands over a raw pointer, which this test then owns. If it were null the cast
    // would give null too, and the check would fail without a crash.
    std::unique_ptr<I2DSliceIO> io(M2DSliceIOFactory::CreateSliceIO(53));
    EXPECT_NE(dynamic_cast<M2DSliceIO_bltlc*>(io.get()), nullptr);
}

// The writer's numbers are printf's "%.3f" of the float, for values around the rounding ties too.
TEST(BltWriter, WritesNumbersAsPrintfDoes)
{
    // Values such as 5 and 15 are 0.0005 and 0.0015 mm, halfway between two printed numbers, where
    // the result hangs on which side the float falls. The largest values show the loss in the
    // float itself: 2147483647 becomes 214748.359375 and prints as 214748.359, not 214748.365.
    std::vector<long> values = {0, -1, 1, 5, -5, 15, 25, -25, 35, 12345, -12345, 99995, 2147483647, -2147483647};
    // The step of 7 shares no factor with 10, so the values run through every last digit.
    for (long v = -200000; v <= 200000; v += 7)
        values.push_back(v);
    auto stack = NewStack();
    M2DSlice& s = *stack->AddSlicePosition(10);
    std::vector<Seg> segs;
    // The end point has v in X and -v in Y, so every value is tested with both signs. Starting
    // each vector at 0,0 keeps the expected moves in the order of the values.
    for (long v : values)
        segs.push_back({0, 0, v, -v});
    AddBlock(s, segs, BlockType{e2DSliceVectorTypeHatching});
    auto const lines = SplitLines(ProgramOf(*stack));
    std::size_t k = 0;
    for (std::string const& line : lines)
    {
        // Keeps only the moves: the z line has no X, and jumps carry an F word, which the moves
        // lack as no speed code is set.
        if (line.rfind("G01 X", 0) != 0 || line.find(" F ") != std::string::npos)
            continue;
        ASSERT_LT(k, values.size());
        char expected[128];
        // Negative values that round to nothing keep their sign as in printf: -1 is -0.0001 mm and
        // is written as -0.000.
        std::snprintf(expected, sizeof expected, "G01 X%.3f Y%.3f", double(float(values[k]) / 10000.0f),
                      double(float(-values[k]) / 10000.0f));
        EXPECT_EQ(line, expected) << values[k];
        ++k;
    }
    // Without this, moves missing at the end of the program would go unnoticed.
    EXPECT_EQ(k, values.size());
}

// Logical positions of an encrypted program: the text starts behind the 37-byte marker, a seek into the
// marker fails, and a layer found again after seeking reads as before.
TEST(BltChunks, PositionsCountFromTheFileStart)
{
    auto stack = NewStack();
    AddBlock(*stack->AddSlicePosition(300), Square(0, 0, 100000));
    std::string const path = TrevTest::ScratchPath("positions.blt");
    ASSERT_TRUE(Write({stack.get()}, path, true, {{"CUSTOM_HEADER_CODE", {"123456789"}}}));
    M2DSliceIO_bltlc reader;
    ASSERT_TRUE(reader.OpenFile(path, I2DSliceIO::Read));
    // Leaves the reader at the first layer line, so the position checked below is 37 bytes of
    // marker plus 10 of header text.
    ASSERT_TRUE(reader.ReadHeader(nullptr));
    // The first layer's line follows the 9 characters of the header code and their line feed.
    EXPECT_EQ(reader._TellFilePos(), 47);
    // 36 is the last byte of the marker and 37 the first of the text. The refused seek must leave
    // the position where it was.
    EXPECT_FALSE(reader._SeekFilePos(36));
    EXPECT_EQ(reader._TellFilePos(), 47);
    EXPECT_TRUE(reader._SeekFilePos(37));
    EXPECT_EQ(reader._TellFilePos(), 37);
    // The seek to 37 moved the reader back to the header code; the layer has to be read from its
    // own line at 47.
    EXPECT_TRUE(reader._SeekFilePos(47));
    M2DSlice slice;
    ASSERT_TRUE(reader.ReadLayer(slice, nullptr, true));
    EXPECT_EQ(CountVectors(slice), 4u);
    EXPECT_EQ(slice.GetZArea().z, 300);
    EXPECT_TRUE(reader.CloseFile());
}

// Layers of an encrypted program read again at their scanned positions in any order: a seek into an earlier
// chunk deciphers that chunk from its own start behind the marker.
TEST(BltChunks, LayersReadAgainAtTheirPositionsInAnyOrder)
{
    auto stack = NewStack();
    // Height and side both grow with the index, 300 and 10000 a step, so a layer read from the
    // wrong position is recognised by either.
    for (long k = 0; k < 4; ++k)
        AddBlock(*stack->AddSlicePosition(300 * (k + 1)), Square(0, 0, 10000 * (k + 1)));
    std::string const path = TrevTest::ScratchPath("again.blt");
    ASSERT_TRUE(Write({stack.get()}, path, true));
    ASSERT_GT(ReadAll(path).size(), 37u + 512u); // the layers span three chunks
    // Both orders contain jumps forward and backward. Each one gets a fresh reader, which scans
    // the file again.
    for (std::vector<int> const& order : {std::vector<int>{3, 0, 2, 1}, {1, 3, 0, 2}})
    {
        M2DSliceIO_bltlc reader;
        ASSERT_TRUE(reader.OpenFile(path, I2DSliceIO::Read));
        ASSERT_TRUE(reader.ReadHeader(nullptr));
        // The scan goes through the layers in file order, each call starting where the last one
        // ended, and notes the position at which each layer can be read later.
        std::vector<I2DSliceIO::M2DSliceContainerScanInfo> infos(4);
        for (auto& info : infos)
            ASSERT_TRUE(reader.ScanLayer(info, nullptr, false)) << reader.GetLastError();
        for (int i : order)
        {
            SCOPED_TRACE(i);
            ASSERT_TRUE(reader._SeekFilePos(infos[i].position));
            // The seek only sets the byte position, so the reader is told separately which layer
            // comes next.
            reader.SetNextLayerIndex(i);
            M2DSlice slice;
            ASSERT_TRUE(reader.ReadLayer(slice, nullptr, true)) << reader.GetLastError();
            EXPECT_EQ(slice.GetZArea().z, 300 * (i + 1));
            M2DSliceVectorBlock const* b = slice.GetVectors().GetFirstBlock();
            ASSERT_NE(b, nullptr);
            // The first side of the square runs from 0,0 along X, so its end gives the side length
            // of the layer that was really read.
            EXPECT_EQ((*b)[0].x2, 10000 * (i + 1));
        }
        EXPECT_TRUE(reader.CloseFile());
    }
}
