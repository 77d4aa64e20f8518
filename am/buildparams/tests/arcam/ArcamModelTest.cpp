// The Arcam model: defaults, themes roots, composing total build profiles, theme lists and the
// reloading of theme files.
#include "../BuildParamsTestSupport.h"

#include "am/buildparams/arcam/ArcamBuildParameters.h"
#include "am/common/properties/Base64.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <sys/stat.h>

namespace
{

using namespace ArcamBuildParameters;

TEST(ArcamModel, Defaults)
{
    ParameterDatabase db;
    EXPECT_EQ(db.rootTag, "ArcamBuildParameterFile");
    ParametersThemeStartPlate const& plate = db.startPlateThemes.GetDefaultProfile();
    EXPECT_EQ(plate.width, 210.0);
    EXPECT_EQ(plate.height, 210.0);
    EXPECT_EQ(plate.thickness, 10.0);
    EXPECT_EQ(plate.margin, 5.0);
    EXPECT_EQ(plate.shape, "Square");
    ParametersGeneral const& g = *db.GetParametersGeneral();
    // General flags are read straight from the database object. Both theme file switches start on
    // and both extra exports start off; the reloading tests below set updateThemefilesOnExport
    // explicitly instead of leaning on this default.
    EXPECT_TRUE(g.abortOnInaccessibleThemefiles);
    EXPECT_TRUE(g.updateThemefilesOnExport);
    EXPECT_FALSE(g.exportPlatform);
    EXPECT_FALSE(g.exportSlices);
    EXPECT_TRUE(db.GetDefaultCategory().empty());
    // Compares the handles and not the values: the default category must point at the very object
    // the database holds, so that a change to the general parameters is seen through both.
    EXPECT_EQ(db.categories.GetDefaultProfile().GetParametersGeneral(), db.GetParametersGeneral());
    EXPECT_THROW(db.GetCategoryByName("nope"), std::runtime_error);
    // EXPECT_THROW checks only the exception type, so a second call catches it to check the text.
    // Should nothing be thrown here, the text check would be skipped, but the check above would
    // already have failed.
    try
    {
        db.GetCategoryByName("nope");
    }
    catch (std::runtime_error const& e)
    {
        EXPECT_STREQ(e.what(), "Category nope was not found");
    }

    // A copy is independent, and its default category shares the copy's general parameters.
    ParameterDatabase copy(db);
    // If the copy still shared the general parameters with its source, this write would show up in
    // db on the next line.
    copy.GetParametersGeneral()->rootPath = "x";
    EXPECT_TRUE(db.GetParametersGeneral()->rootPath.empty());
    EXPECT_EQ(copy.categories.GetDefaultProfile().GetParametersGeneral(), copy.GetParametersGeneral());
}

TEST(ArcamModel, ThemesRootAndAbsoluteLocations)
{
    struct Case
    {
        char const* rootPath;
        char const* fileLocation;
        char const* root;
    };
    // The rows cover the joining rules: a relative root is appended to the file location, an
    // absolute root replaces it, an empty root yields the file location without a trailing slash,
    // and an empty file location leaves the relative root as it is.
    Case const cases[] = {
        {"themes", "/data/build", "/data/build/themes"},
        {"/srv/themes", "/data/build", "/srv/themes"},
        {"", "/data/build", "/data/build"},
        {"themes", "", "themes"},
    };
    for (Case const& c : cases)
    {
        ParameterDatabase db;
        db.GetParametersGeneral()->rootPath = c.rootPath;
        db.SetFileLocation(c.fileLocation);
        EXPECT_EQ(db.GetThemesRootLocation(), c.root) << c.rootPath;
        // The file location given to the database does not reach the default category. It sees the
        // root path through the shared general parameters, but has nothing to join it to, so
        // "themes" stays "themes" and not "/data/build/themes".
        EXPECT_EQ(db.categories.GetDefaultProfile().GetThemesRootLocation(), c.rootPath) << "no file location";
    }
    ParameterDatabase db;
    db.GetParametersGeneral()->rootPath = "/srv/themes";
    EXPECT_EQ(db.GetAbsoluteThemeFileLocation("/srv/other/a.xml"), "/srv/other/a.xml");
    EXPECT_EQ(db.GetAbsoluteThemeFileLocation("a.xml"), "/srv/themes/a.xml");
    // The parts are only joined as text: ".." stays in the result and is not resolved to
    // "/srv/common/x".
    EXPECT_EQ(db.GetAbsoluteThemeFileLocation("../common/x"), "/srv/themes/../common/x");
}

TEST(ArcamModel, ComposeFallsBackAndCopies)
{
    ParameterDatabase db;
    db.categories.GetDefaultProfile().preSlicingProfiles.GetProfile("D", true)->scaling.x = 2;
    // This reference points at the stored category, so it can show at the end whether work on the
    // composed profiles leaked back into the database.
    Category& named = *db.categories.GetProfile("C", true);
    named.preSlicingProfiles.GetProfile("P", true)->scaling.x = 3;
    named.preset->themes = {"t"};
    db.startPlateThemes.GetProfile("S", true)->width = 99;

    struct Case
    {
        char const* category;
        char const* preSlicing;
        char const* plate;
        bool hasPlate;
        bool hasPreSlicing;
        std::size_t presetThemes;
    };
    // An unknown category falls back to the default one, and the pre-slicing name is then looked
    // up there: "D" is found, while "P" exists only in "C" and is not. An unknown plate or
    // pre-slicing name has no fallback and leaves its part of the result empty.
    Case const cases[] = {
        {"C", "P", "S", true, true, 1},
        {"missing", "D", "S", true, true, 0}, // default category, its own profile
        {"missing", "P", "none", false, false, 0},
        {"C", "X", "", false, false, 1},
    };
    for (Case const& c : cases)
    {
        TotalBuildProfileNamed selection;
        selection.categoryName = c.category;
        selection.preSlicingProfileName = c.preSlicing;
        selection.startPlateThemeName = c.plate;
        TotalBuildProfile out;
        // Composing succeeds even when the plate or the pre-slicing profile is absent; a caller
        // has to test those two pointers before use.
        ASSERT_TRUE(db.GetTotalBuildProfile(out, selection));
        ASSERT_TRUE(out.category);
        EXPECT_EQ(out.category->preset->themes.size(), c.presetThemes) << c.category;
        EXPECT_EQ(bool(out.startPlate), c.hasPlate) << c.plate;
        EXPECT_EQ(bool(out.preSlicing), c.hasPreSlicing) << c.preSlicing;
        // Overwriting the width tests for a deep copy: the second row selects "S" again and would
        // read 1 instead of 99 if the first had handed out the stored plate.
        if (out.startPlate)
        {
            EXPECT_EQ(out.startPlate->width, 99);
            out.startPlate->width = 1;
        }
        // The same test for the preset: the last row composes "C" again and still expects one
        // theme after the first row cleared its own list.
        out.category->preset->themes.clear();
    }
    EXPECT_EQ(named.preset->themes.size(), 1u);
    EXPECT_EQ(db.startPlateThemes.GetProfile("S")->width, 99);

    // Equality ignores dimensions, file location and options.
    ParametersThemeStartPlate a, b;
    b.width = 1;
    EXPECT_TRUE(a == b);
    Category x, y;
    y.SetFileLocation("/somewhere");
    y.options.hatching = true;
    EXPECT_TRUE(x == y);
}

std::string WriteFile(std::string const& name, std::string const& bytes)
{
    std::string const path = TrevTest::ScratchPath(name);
    TrevTest::WriteBytes(path, bytes);
    return path;
}

TEST(ArcamModel, ThemeListsAndReloading)
{
    ParameterDatabase db;
    Category& c = *db.categories.GetProfile("C", true);
    // "b" is created before "a", yet the lists below give "a" first: the order follows the names
    // and not the creation.
    std::string const bPath = WriteFile("b.xml", "b");
    c.processThemes.GetProfile("b", true)->content._SetSourcePathOnly(bPath);
    c.processThemes.GetProfile("a", true);
    db.startPlateThemes.GetProfile("plate", true)->content._SetSourcePathOnly(WriteFile("p.xml", "p"));

    // The null entry shows that this overload appends to the caller's vector. The default category
    // contributes nothing to the count.
    std::vector<ParametersTheme const*> readOnly{nullptr};
    db.GetAllThemeFiles(readOnly);
    ASSERT_EQ(readOnly.size(), 5u); // kept entry, a, b, material, plate
    EXPECT_EQ(readOnly[1], &*c.processThemes.GetProfile("a"));
    EXPECT_EQ(readOnly[3], c.materialTheme.get());
    // Unlike the read-only overload, this one and the one for paths replace what the vector held:
    // four entries come back, not five.
    std::vector<ParametersTheme*> modifiable{nullptr};
    db.GetAllThemeFiles(modifiable);
    EXPECT_EQ(modifiable.size(), 4u);
    std::vector<std::string> paths{"old"};
    db.GetAllThemeFiles(paths);
    ASSERT_EQ(paths.size(), 4u);
    EXPECT_TRUE(paths[0].empty());
    EXPECT_EQ(paths[1], bPath);

    EXPECT_FALSE(db.AllThemesAreEmbedded());
    // Succeeds although theme "a" has no source path: a theme without a file is no failure, and
    // only one whose file cannot be read counts.
    EXPECT_TRUE(db.MakeAllThemePathsAbsolute());
    EXPECT_TRUE(c.processThemes.GetProfile("b")->content.HasEmbeddedContent());
    EXPECT_EQ(c.processThemes.GetProfile("b")->content.GetFileName(), bPath.substr(bPath.rfind('/') + 1));
    // Resetting clears the source paths but keeps the bytes, so the themes live on without their
    // files.
    db.ResetThemeFilesOriginalSources();
    db.GetAllThemeFiles(paths);
    for (std::string const& p : paths)
        EXPECT_TRUE(p.empty());
    EXPECT_TRUE(c.processThemes.GetProfile("b")->content.HasEmbeddedContent());

    // One missing file: the result follows updateThemefilesOnExport.
    for (bool update : {true, false})
    {
        ParameterDatabase one;
        one.GetParametersGeneral()->updateThemefilesOnExport = update;
        one.startPlateThemes.GetProfile("p", true)->content._SetSourcePathOnly(TrevTest::ScratchPath("missing"));
        // With updating on, a missing file makes the call answer false; with updating off it is
        // tolerated and the answer is true.
        EXPECT_EQ(one.MakeAllThemePathsAbsolute(), !update);
    }
}

// A theme file that cannot be read leaves the theme without bytes, whatever it held before.
TEST(ArcamModel, AThemeFileThatCannotBeReadDropsTheBytesHeldBefore)
{
    std::string const first = WriteFile("first-theme.xml", "old bytes");
    TrevAM::FileContent content;
    content.SetSourcePath(first, true);
    ASSERT_TRUE(content.HasEmbeddedContent());
    // The second argument becomes the source path, even on failure, and the third is the file that
    // is tried. The old bytes are dropped here, whereas MakeAllThemePathsAbsolute must keep them,
    // as the next test demands.
    EXPECT_FALSE(LoadThemeFile(content, "missing-theme.xml", first + ".missing"));
    EXPECT_FALSE(content.HasEmbeddedContent());
    EXPECT_EQ(content.GetSourcePath(), "missing-theme.xml");
}

TEST(ArcamModel, AThemeWhoseFileIsGoneKeepsItsEmbeddedCopy)
{
    // The theme was embedded from a file that has since been removed: reloading fails, and the copy
    // the database holds is all that is left of it, so it must stay, whatever the export setting says.
    for (bool update : {true, false})
    {
        ParameterDatabase db;
        db.GetParametersGeneral()->updateThemefilesOnExport = update;
        std::string const path = WriteFile("gone.xml", "embedded bytes");
        // Bound to the content inside the database, so the checks after the reload look at the
        // stored theme and not at a copy.
        TrevAM::FileContent& content = db.startPlateThemes.GetProfile("p", true)->content;
        content.SetSourcePath(path, true);
        ASSERT_TRUE(content.HasEmbeddedContent());
        // Must come after the embedding: the bytes are already held, and only the reload finds the
        // file gone.
        std::remove(path.c_str());

        EXPECT_EQ(db.MakeAllThemePathsAbsolute(), !update) << update;
        ASSERT_TRUE(content.HasEmbeddedContent()) << update;
        // The content is handed out in Base64, so the plain bytes are encoded before they are
        // compared.
        std::string expected;
        TrevAM::EncodeBase64(expected, "embedded bytes");
        EXPECT_EQ(content.GetContentBase64(), expected) << update;
        EXPECT_EQ(content.GetSourcePath(), path);
    }
}

} // namespace
