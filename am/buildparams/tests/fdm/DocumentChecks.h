#pragma once
// The outside checks of saved strategy documents and databases: xmllint, python3's zipfile and the
// xml.etree script of the format's element order and number forms (testdata/buildparams).

#include "BuildParamsTestSupport.h"

#include "fileio/sax/SAXReader.h"

#include <gtest/gtest.h>

#include <iostream>
#include <string>

namespace StrategyFormatTest
{

/// True when xmllint and python3 can run; the checks skip otherwise.
inline bool HaveOutsideTools()
{
    return TrevTest::HaveTool("xmllint") && !BuildParamsTest::Python().empty();
}

inline std::string TestDataScript(char const* name)
{
    return std::string(TREV_TESTDATA_DIR) + "/buildparams/" + name;
}

/// xmllint accepts the XML file at `path`.
inline void ExpectXmllintAccepts(std::string const& path)
{
    auto const lint = TrevTest::RunTool("xmllint --noout '" + path + "'");
    EXPECT_EQ(lint.status, 0) << lint.output;
}

/// The element-tree script accepts the XML file at `path`; `arguments` are its ROOT KIND UNITS and
/// expectations. Returns its output.
inline std::string ExpectTreeCheckAccepts(std::string const& path, std::string const& arguments)
{
    auto const check =
        TrevTest::RunTool(BuildParamsTest::Python() + " " + TestDataScript("check_strategy_document.py") +
                          " '" + path + "' " + arguments);
    EXPECT_EQ(check.status, 0) << check.output;
    EXPECT_EQ(check.output.rfind("OK root=", 0), 0u) << check.output;
    std::cout << "  tree check: " << check.output; // the figures of the check, one line
    return check.output;
}

/// Checks a saved document, plain or archive: xmllint and the tree script on its XML (for an archive,
/// the element stream taken out of it), and for an archive python3's zipfile listing. Returns the tree
/// script's output.
inline std::string CheckSavedDocument(std::string const& path, bool archive, std::string const& arguments)
{
    std::string xml = path;
    if (archive)
    {
        auto const listing = TrevTest::RunTool(BuildParamsTest::Python() + " " +
                                               TestDataScript("list_archive.py") + " '" + path + "'");
        EXPECT_EQ(listing.status, 0) << listing.output;
        EXPECT_FALSE(listing.output.empty());
        std::cout << "  zipfile entries: " << listing.output;
        xml = path + ".stream.xml";
        EXPECT_TRUE(TrevSAX::SAXReader::ExtractXMLHeader(path, xml));
    }
    ExpectXmllintAccepts(xml);
    std::string const output = ExpectTreeCheckAccepts(xml, arguments);
    if (archive)
        std::remove(xml.c_str());
    return output;
}

} // namespace StrategyFormatTest
