/*
 * Checks that a resource is loaded whole or not at all, and that the stream over a vector never
 * moves outside its contents.
 */
#include "app/frameworkqt/IResourceLoader.h"
#include "app/frameworkqt/VectorStream.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

namespace
{
std::string const kStl = "solid x\nendsolid x\n";
}

TEST(ResourceLoaderTest, LoadsWholeResourcesOnly)
{
    auto loader = CreateResourceLoader();
    auto stream = loader->Load("resources/data/x.stl");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(*stream), {}), kStl);

    EXPECT_EQ(loader->Load("empty.bin"), nullptr) << "an empty resource gives no stream";
    EXPECT_EQ(loader->Load("missing.stl"), nullptr);

    // Starts with 100 stale bytes, so a loader that appended or failed to shrink the vector would
    // be noticed.
    std::vector<unsigned char> bytes(100, 7);
    EXPECT_TRUE(loader->Load("resources/data/x.stl", bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), kStl) << "only the resource's bytes";
    EXPECT_FALSE(loader->Load("missing.stl", bytes));
    // A failed load empties the vector instead of leaving the bytes of the earlier success.
    EXPECT_TRUE(bytes.empty());
}

TEST(VectorStreamTest, SeeksStayInsideTheVector)
{
    std::vector<char> data{'a', 'b', 'c'};
    VectorStream<char> stream(data);
    EXPECT_TRUE(data.empty()) << "the contents are taken over";
    std::string first(std::istreambuf_iterator<char>(stream), {});
    EXPECT_EQ(first, "abc");
    stream.clear();
    stream.seekg(0);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(stream), {}), "abc");

    stream.clear();
    stream.seekg(1);
    EXPECT_EQ(stream.tellg(), 1);
    stream.seekg(4);
    EXPECT_TRUE(stream.fail()) << "beyond the end";
    // tellg returns -1 while the fail bit is set, so the state is cleared before asking for the
    // position.
    stream.clear();
    EXPECT_EQ(stream.tellg(), 1) << "a failed seek does not move";
    stream.seekg(-1, std::ios_base::end);
    EXPECT_EQ(stream.get(), 'c');
    // Reading 'c' left the position at 3, so five back would be -2, before the start.
    stream.seekg(-5, std::ios_base::cur);
    EXPECT_TRUE(stream.fail());
    stream.clear();
    EXPECT_EQ(stream.rdbuf()->sputc('x'), std::char_traits<char>::eof()) << "no put area";
}
