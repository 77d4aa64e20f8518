// The library's own contour, mask and list templates share their names with
// the mesh core's. A program links both libraries, so none of these may be
// exported under its bare global name: every one lives in namespace Bool2d.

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
// The demangled names of the symbols the loaded library defines; empty when nm cannot be run.
std::vector<std::string> ExportedSymbols()
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&AU::BooleanUnify), &info) || !info.dli_fname)
        return {};
    const std::string command = std::string("nm -D --defined-only -C '") + info.dli_fname + "' 2>/dev/null";
    std::string const output = TrevTest::CommandOutput(command);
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

TEST(LibrarySymbols, MeshCoreNamesOnlyInTheLibraryNamespace)
{
    // Instantiate the border templates so that their symbols are in play.
    MLongBorder border;
    MLongBorderContour* c = border.AddContour();
    c->AppendPoint(0, 0);
    c->AppendPoint(0, 10);
    c->AppendPoint(10, 0);
    AU::BooleanUnify(border, 0);

    if (!LibraryIsSharedObject())
        GTEST_SKIP() << "the library is linked into the test program: it exports nothing to clash with";
    const std::vector<std::string> symbols = ExportedSymbols();
    if (symbols.empty())
        GTEST_SKIP() << "nm is not available to list the library's symbols";
    const char* names[] = {"M3dBorderPoint<", "M3dBorderContour<", "M3dBorder<",
                           "IDataMask",       "MDataMask<",        "DLIST_ELEMENT<"};
    size_t qualified = 0;
    for (const std::string& s : symbols)
    {
        for (const char* n : names)
            EXPECT_FALSE(HasBareName(s, n)) << "exported under a bare global name: " << s;
        qualified += s.find("Bool2d::") != std::string::npos ? 1 : 0;
    }
    EXPECT_GT(qualified, 0u) << "the listing holds none of the library's template symbols";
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
        {"typeinfo for IDataMask", "IDataMask", true},
        {"typeinfo for Bool2d::IDataMask", "IDataMask", false},
        {"M3dBorder<long, void*, Bool2d::M3dBorderContour<long>>::Clear()", "M3dBorder<", true},
        {"Bool2d::M3dBorder<long, void*, Bool2d::M3dBorderContour<long>>::Clear()", "M3dBorder<", false},
        {"MyM3dBorder<int>::f()", "M3dBorder<", false}, // a longer name that merely ends like it
    };
    for (const Case& k : cases)
        EXPECT_EQ(HasBareName(k.symbol, k.name), k.bare) << k.symbol;
}
