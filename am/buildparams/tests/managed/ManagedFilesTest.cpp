#include "am/buildparams/managed/ParameterFiles.h"
#include "am/buildparams/managed/sample/SampleParameters.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace ManagedBPParameters;

namespace
{

class ManagedFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_dir = std::filesystem::temp_directory_path() /
                ("trev-managed-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    std::string Path(char const* name) const { return (m_dir / name).string(); }

    static std::string Slurp(std::string const& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }

    static void Spit(std::string const& path, std::string const& text)
    {
        std::ofstream(path, std::ios::binary) << text;
    }

    /// Runs a python3 ElementTree check over the file; the script prints what it finds.
    static std::string Python(std::string const& path, std::string const& script)
    {
        std::string const command = "python3 -c 'import sys, xml.etree.ElementTree as ET\nroot = ET.parse(sys.argv[1]).getroot()\n" +
                                    script + "' " + path;
        std::string output;
        if (FILE* pipe = ::popen(command.c_str(), "r"))
        {
            char buffer[4096];
            while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
                output += buffer;
            ::pclose(pipe);
        }
        return output;
    }

    static bool Xmllint(std::string const& path)
    {
        return std::system(("xmllint --noout " + path + " 2>/dev/null").c_str()) == 0;
    }

    std::filesystem::path m_dir;
};

} // namespace

TEST_F(ManagedFiles, Probe)
{
    Sample::ParameterLayout layout(2);
    Sample::ParameterDatabase database(&layout);
    database.PopulateDefault();
    ASSERT_TRUE(WriteFile(layout, Path("meta.xml")));
    ASSERT_TRUE(WriteFile(database, Path("params.xml")));
    std::cout << Slurp(Path("meta.xml")).substr(0, 3000) << "\n----\n" << Slurp(Path("params.xml")).substr(0, 3000) << std::endl;
    ParameterFileValidityResult result;
    bool valid = IsValidParameterFile(layout, Path("params.xml"), ParameterFileValidityOptions(8), &result);
    std::cout << valid << " " << result.m_messages.size() << std::endl;
    for (auto& m : result.m_messages) std::cout << m << std::endl;
    Sample::ParameterDatabase loaded(&layout);
    ASSERT_TRUE(ReadFile(loaded, Path("params.xml")));
    EXPECT_TRUE(loaded.IsEqual(database));
}
