/*
 * Checks how input files are sorted into parts, platforms, projects, QRX files and property files,
 * and when a collection counts as usable input. Files come in singly through AddFile or by walking
 * a folder with SetInputFolder, and the typed lists and GetAllFiles show the result. The helpers
 * lay out scratch folders with one-byte dummy files, plus real property files where the content
 * matters.
 */
#include "am/common/objects/ExternalProperties.h"
#include "am/qrxfileio/HybridInputFiles.h"
#include "testsupport/Scratch.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace TrevAM;
namespace fs = std::filesystem;

namespace
{

// Empties the folder first, so leftovers of an earlier run cannot change the file counts.
std::string Folder()
{
    std::string const path = TrevTest::ScratchPath("inputs");
    fs::remove_all(path);
    fs::create_directories(path);
    return path;
}

void Touch(std::string const& path)
{
    fs::create_directories(fs::path(path).parent_path());
    TrevTest::WriteBytes(path, "x");
}

// Saves a real store with one property set, because an .xml file is accepted by its content and
// not by its name alone.
std::string PropertyFile(std::string const& path)
{
    DatabaseExternalProperties store;
    store.GetProperties("{00000000-0000-0000-0000-000000000001}", true)->SetProperty<std::string>("Tag", "a");
    EXPECT_TRUE(store.Save(path));
    return path;
}

} // namespace

TEST(HybridInputFiles, FilesAreSortedByTheirExtensionInAnyCase)
{
    std::string const folder = Folder();
    struct Case
    {
        char const* name;
        bool accepted;
        int kind;
    };
    Case const cases[] = {{"a.pelorinpart", true, HybridInputFiles::ePart},
                          {"b.PPART", true, HybridInputFiles::ePart},
                          {"c.pPart", true, HybridInputFiles::ePart},
                          {"d.PelorinPlatform", true, HybridInputFiles::ePlatform},
                          {"e.PELORIN", true, HybridInputFiles::eProject},
                          {"f.TrevQRX", true, HybridInputFiles::eQRX},
                          {"g.orvk", true, HybridInputFiles::eQRX},
                          {"h.stl", false, 0},
                          {"i.xml", false, 0}, // not a property file
                          {"noextension", false, 0}};
    HybridInputFiles files;
    for (Case const& c : cases)
    {
        std::string const path = folder + "/" + c.name;
        Touch(path);
        EXPECT_EQ(files.AddFile(path), c.accepted) << c.name;
        // The new entry is expected at the end of the list. For refused names the kind in the
        // table is a mere filler and is not compared.
        if (c.accepted)
            EXPECT_EQ(files.GetAllFiles().back().kind, c.kind) << c.name;
    }
    EXPECT_TRUE(files.AddFile(PropertyFile(folder + "/props.XML")));
    EXPECT_EQ(files.GetAllFiles().back().kind, HybridInputFiles::eProperties);
    EXPECT_EQ(files.GetPartFiles().size(), 3u);
    EXPECT_EQ(files.GetPlatformFiles().size(), 1u);
    EXPECT_EQ(files.GetProjectFiles().size(), 1u);
    EXPECT_EQ(files.GetQRXFiles().size(), 2u);
    EXPECT_EQ(files.GetPropertyFiles().size(), 1u);
    // 3 + 1 + 1 + 2 + 1 = 8, so the three refused files left no entry.
    EXPECT_EQ(files.GetAllFiles().size(), 8u);
    EXPECT_TRUE(files.IsValid());
}

TEST(HybridInputFiles, PartAndPropertyFilesAloneAreNoInput)
{
    std::string const folder = Folder();
    Touch(folder + "/one.pelorinpart");
    Touch(folder + "/deep/two.pPart");
    PropertyFile(folder + "/props.xml");
    HybridInputFiles files;
    // The result is false although all three files, including the one in the subfolder, have been
    // collected.
    EXPECT_FALSE(files.SetInputFolder(folder));
    EXPECT_EQ(files.GetAllFiles().size(), 3u);
    // One platform, project or QRX file at any of these depths makes the same folder valid.
    for (char const* name : {"/x/job.pelorinplatform", "/y/z/job.pelorin", "/job.orvk"})
    {
        HybridInputFiles more;
        Touch(folder + name);
        EXPECT_TRUE(more.SetInputFolder(folder)) << name;
        // Without this the next round would pass because of the previous file.
        fs::remove(folder + name);
    }
    // A folder whose name looks like a project file is walked, not taken as one.
    Touch(folder + "/old.pelorin/three.pelorinpart");
    HybridInputFiles walked;
    EXPECT_FALSE(walked.SetInputFolder(folder));
    EXPECT_TRUE(walked.GetProjectFiles().empty());
    // The files one, two and three: the part inside old.pelorin is found by walking into it.
    EXPECT_EQ(walked.GetPartFiles().size(), 3u);
    fs::remove_all(folder + "/old.pelorin");
    HybridInputFiles none;
    EXPECT_FALSE(none.SetInputFolder(folder + "/absent"));
    EXPECT_TRUE(none.GetAllFiles().empty());
}

TEST(HybridInputFiles, TheWalkDoesNotFollowLinksToFolders)
{
    std::string const folder = Folder();
    Touch(folder + "/sub/job.pelorin");
    // This link points back to the top, so a walk that followed it would go round in circles;
    // alias would list the project a second time.
    fs::create_directory_symlink(folder, folder + "/sub/loop");
    fs::create_directory_symlink(folder + "/sub", folder + "/alias");
    HybridInputFiles files;
    EXPECT_TRUE(files.SetInputFolder(folder));
    ASSERT_EQ(files.GetProjectFiles().size(), 1u);
    // The path has to be the real one, not the one through alias.
    EXPECT_EQ(files.GetProjectFiles()[0].path, folder + "/sub/job.pelorin");
}
