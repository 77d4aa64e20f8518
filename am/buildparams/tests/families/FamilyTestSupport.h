#pragma once
// Shared helpers of the machine-family tests: scratch files, saving and reloading a database, and the
// outside checks of saved documents (xmllint, python3's zipfile and xml.etree).

#include "../BuildParamsTestSupport.h"

#include "am/buildparams/Documents.h"

#include "fileio/sax/SAXReader.h"
#include "testsupport/Command.h"
#include "testsupport/Scratch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>
#include <string>

namespace FamilyTest
{

inline std::string Script(char const* name)
{
    return std::string(TREV_TESTDATA_DIR) + "/buildparams/" + name;
}

inline bool HaveOutsideTools()
{
    return TrevTest::HaveTool("xmllint") && !BuildParamsTest::Python().empty();
}

/// xmllint, python3's zipfile (archives) and the element-order script for `kind` accept the saved
/// document at `path`. Returns the script's output.
inline std::string CheckSaved(std::string const& path, bool archive, std::string const& kind)
{
    std::string xml = path;
    if (archive)
    {
        auto const listing = TrevTest::RunTool(BuildParamsTest::Python() + " " + Script("list_archive.py") +
                                               " '" + path + "'");
        EXPECT_EQ(listing.status, 0) << listing.output;
        EXPECT_FALSE(listing.output.empty());
        xml = path + ".stream.xml";
        EXPECT_TRUE(TrevSAX::SAXReader::ExtractXMLHeader(path, xml));
    }
    auto const lint = TrevTest::RunTool("xmllint --noout '" + xml + "'");
    EXPECT_EQ(lint.status, 0) << lint.output;
    auto const check = TrevTest::RunTool(BuildParamsTest::Python() + " " +
                                         Script("check_family_document.py") + " '" + xml + "' " + kind);
    EXPECT_EQ(check.status, 0) << check.output;
    EXPECT_EQ(check.output.rfind("OK ", 0), 0u) << check.output;
    std::cout << "  " << kind << (archive ? " archive" : " plain") << ": " << check.output;
    if (archive)
        std::remove(xml.c_str());
    return check.output;
}

/// Saves `database` plain, loads it into `loaded` and saves that again: both files must have the
/// same bytes.
template <class Database>
void ExpectStableRoundTrip(Database& database, Database& loaded, std::string const& stem)
{
    std::string const first = TrevTest::ScratchPath(stem + "-1.xml");
    std::string const second = TrevTest::ScratchPath(stem + "-2.xml");
    ASSERT_TRUE(database.Save(first, false));
    ASSERT_TRUE(loaded.Load(first));
    ASSERT_TRUE(loaded.Save(second, false));
    EXPECT_EQ(TrevTest::ReadBytes(first), TrevTest::ReadBytes(second));
    std::remove(first.c_str());
    std::remove(second.c_str());
}

/// A plain document with the root `root` ("Trev:" prefix) holding `children` (XML text), at a scratch path.
inline std::string WriteDocument(std::string const& name, std::string const& root,
                                 std::string const& children)
{
    std::string const path = TrevTest::ScratchPath(name);
    TrevTest::WriteBytes(path, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Trev:" + root +
                                   " xmlns:Trev=\"urn:Trevalis\">" + children + "</Trev:" + root + ">\n");
    return path;
}

} // namespace FamilyTest
