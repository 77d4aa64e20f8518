// The library's contour sets and graph masks are the mesh core's header-only
// templates: it carries no copies of its own and links no mesh library. Its
// line-list element shares its name with a mesh core template, so that one
// lives in namespace Bool2d and is never exported under its bare name.

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "slices/boolean/AUBoolean.h"
#include "testsupport/Command.h"

namespace
{
// The path of the loaded library; empty when it cannot be told.
std::string LibraryPath()
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&AU::BooleanUnify), &info) || !info.dli_fname)
        return {};
    return info.dli_fname;
}

// The lines a tool prints about the loaded library; empty when it cannot be run.
std::vector<std::string> ToolLines(const std::string& tool)
{
    const std::string path = LibraryPath();
    if (path.empty())
        return {};
    std::string const output = TrevTest::CommandOutput(tool + " '" + path + "' 2>/dev/null");
    std::vector<std::string> names;
    for (std::size_t start = 0; start < output.size();)
    {
        std::size_t const end = std::min(output.find('\n', start), output.size() - 1);
        names.emplace_back(output.substr(start, end + 1 - start));
        start = end + 1;
    }
    return names;
}

// True when the library is a shared object of its own, not linked into this program.
bool LibraryIsSharedObject()
{
    Dl_info library{}, test{};
    return dladdr(reinterpret_cast<void*>(&AU::BooleanUnify), &library) &&
           dladdr(reinterpret_cast<void*>(&LibraryIsSharedObject), &test) &&
           library.dli_fbase != test.dli_fbase;
}

// True when `symbol` holds `name` without the library's namespace in front of it.
bool HasBareName(const std::string& symbol, const std::string& name)
{
    const std::string qualified = "Bool2d::";
    for (size_t at = symbol.find(name); at != std::string::npos; at = symbol.find(name, at + 1))
    {
        const bool qualifiedHere =
            at >= qualified.size() && symbol.compare(at - qualified.size(), qualified.size(), qualified) == 0;
        const bool partOfLongerName =
            at > 0 && (std::isalnum(static_cast<unsigned char>(symbol[at - 1])) || symbol[at - 1] == '_');
        if (!qualifiedHere && !partOfLongerName)
            return true;
    }
    return false;
}
} // namespace

TEST(LibrarySymbols, OneSetOfTemplatesAndNoMeshLibrary)
{
    // Instantiate the border templates so that their symbols are in play.
    MLongBorder border;
    MLongBorderContour* c = border.AddNewContour();
    c->AppendPoint(0, 0);
    c->AppendPoint(0, 10);
    c->AppendPoint(10, 0);
    AU::BooleanUnify(border, 0);

    if (!LibraryIsSharedObject())
        GTEST_SKIP() << "the library is linked into the test program: it has no symbols or needs of its own";
    const std::vector<std::string> symbols = ToolLines("nm -D --defined-only -C");
    const std::vector<std::string> dynamic = ToolLines("readelf -d");
    if (symbols.empty() || dynamic.empty())
        GTEST_SKIP() << "nm or readelf is not available to examine the library";
    size_t shared = 0;
    for (const std::string& s : symbols)
    {
        for (const char* own : {"Bool2d::M3dBorder", "Bool2d::IDataMask", "Bool2d::MDataMask"})
            EXPECT_EQ(s.find(own), std::string::npos) << "a copy of a mesh core template: " << s;
        EXPECT_FALSE(HasBareName(s, "DLIST_ELEMENT<")) << "exported under a bare global name: " << s;
        shared += s.find("M3dBorderContour<long, void*, M3dBorderPoint<long, void*> >") != std::string::npos
                      ? 1
                      : 0;
    }
    EXPECT_GT(shared, 0u) << "the listing holds none of the mesh core's border instances";
    size_t needed = 0;
    for (const std::string& line : dynamic)
        if (line.find("(NEEDED)") != std::string::npos)
        {
            ++needed;
            EXPECT_EQ(line.find("Triangles"), std::string::npos) << "links a mesh library: " << line;
        }
    EXPECT_GT(needed, 0u) << "the dynamic section lists no needed library";
}

TEST(LibrarySymbols, BareNameDetection)
{
    struct Case
    {
        const char* symbol;
        const char* name;
        bool bare;
    };
    const Case cases[] = {
        {"MElementPool<DLIST_ELEMENT<M2dGraphLine>, 46ul>::_AddRun()", "DLIST_ELEMENT<", true},
        {"MElementPool<Bool2d::DLIST_ELEMENT<M2dGraphLine>, 46ul>::_AddRun()", "DLIST_ELEMENT<", false},
        {"MyDLIST_ELEMENT<int>::f()", "DLIST_ELEMENT<", false}, // a longer name that merely ends like it
    };
    for (const Case& k : cases)
        EXPECT_EQ(HasBareName(k.symbol, k.name), k.bare) << k.symbol;
}
