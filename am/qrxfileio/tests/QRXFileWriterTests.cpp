/*
 * Looks at what the writer puts into a file: the product it names, the readers it demands, the
 * order of the elements, and meshes written by reference. It also covers what is left on disk when
 * writing fails. The QRXFileCompatibility tests drive the choice of versions directly: an identity
 * is set, the needs of the content are recorded, and DetermineForwardCompatibility then settles
 * product and readers. The QRXFileWriter tests reach the same choice through WriteFile, mostly
 * with plain XML so that the text can be searched or queried by XPath. Where a file is read back,
 * it is to see that references and features are understood.
 */
#include "QRXTestSupport.h"

#include "am/qrxfileio/FileIO.h"
#include "am/qrxfileio/QRXFileReader.h"
#include "am/qrxfileio/QRXFileWriter.h"
#include "am/qrxfileio/QRXProjectObjects.h"
#include "slices/slicedata/M2DSliceTypeEditing.h"
#include "testsupport/Command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

using TrevAM::QRXFileCompatibility;
namespace Names = TrevAM::QRXFileProductNames;

/// xmllint's answer to an XPath expression over the file, without the final line break.
std::string XPath(std::string const& path, std::string const& expression)
{
    // Expression and path stand in single quotes for the shell, so neither may contain one. Error
    // output is dropped: when xmllint fails, the test sees a text that does not match, not the
    // reason.
    std::string text =
        TrevTest::CommandOutput("xmllint --xpath '" + expression + "' '" + path + "' 2>/dev/null");
    // Takes off all line breaks at the end, not just one.
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

// Looks for name and version major.0 and ignores the two numbers after them. With major 2 an entry
// of version 2.0 is found and one of 2.1 is not.
bool HasForward(QRXFileCompatibility const& c, std::string const& name, long major)
{
    for (auto const& p : c.GetCompatibilityInfo().GetForwardCompatibleApplications())
        if (p.m_product_line == name && p.m_major == major && p.m_minor == 0)
            return true;
    return false;
}

TEST(QRXFileCompatibility, IdentifiesAsTheKnownProducts)
{
    QRXFileCompatibility c;
    EXPECT_EQ(c.GetProduct(), "TrevQRX_V_2_0");
    EXPECT_EQ(c.GetMajor(), 3);
    // The default product has a fixed version: the 5 and 7 given here are ignored and 1.0 comes
    // out.
    c.IdentifyAs(Names::Default, 5, 7);
    EXPECT_EQ(c.GetProduct(), "TrevStl");
    EXPECT_EQ(c.GetMajor(), 1);
    EXPECT_EQ(c.GetMinor(), 0);
    EXPECT_EQ(c.GetCompatibilityInfo().GetApplicationInfo().m_internal_major, 1);
    // Identifying twice keeps both sets of compatible products.
    EXPECT_TRUE(HasForward(c, "TrevStl", 2));
    c.IdentifyAs(Names::PelorinForDudeda, -1, -1);
    EXPECT_EQ(c.GetProduct(), "Pelorin.Dudeda");
    EXPECT_TRUE(HasForward(c, "TrevStl", 2));
    EXPECT_TRUE(HasForward(c, "DuzedIzirovora.Dudeda", 1));
    // Not one of the known names, although it is close to one. The call throws and, as the next
    // check shows, leaves the identity set before it in place.
    EXPECT_THROW(c.IdentifyAs("TrevQRX", 1, 0), std::logic_error);
    EXPECT_EQ(c.GetProduct(), "Pelorin.Dudeda");
}

// Stricter than HasForward: the whole entry must be equal, with 0 for the two numbers after major
// and minor.
bool Lists(std::vector<MSAXProductInfo> const& list, std::string const& name, long major, long minor)
{
    return std::find(list.begin(), list.end(), MSAXProductInfo(name, major, minor, 0, 0)) != list.end();
}

// Each product names itself with its version (its default or the one given), reads the files of the
// products it lists as backward compatible and, for the two products of the partner, demands readers of
// the partner's products.
TEST(QRXFileCompatibility, EachProductNamesItselfAndTheProductsItReads)
{
    struct Row
    {
        std::string const& product;
        // What is passed to IdentifyAs; a negative number asks for the product's default version.
        long major, minor;
        // The version that must come out: -1, -1 gives 3.0 for Names::TrevQRX and 1.0 for the two
        // partner products, while 2, 5 stays 2.5.
        long wantMajor, wantMinor;
        std::vector<std::string> reads;   // backward compatible, each 1.0.0.0
        std::vector<std::string> demands; // forward compatible, each 1.0.0.0
    };
    std::vector<std::string> const partners = {Names::PelorinForDudeda, Names::DuzedIzirovoraDudeda};
    std::vector<std::string> const partnerReads = {Names::Default, Names::PelorinForDudeda,
                                                   Names::DuzedIzirovoraDudeda};
    for (Row const& row : std::vector<Row>{
             {Names::TrevQRX,
              -1,
              -1,
              3,
              0,
              {Names::Default, Names::TrevQRX, Names::PelorinForDudeda, Names::DuzedIzirovoraDudeda},
              {}},
             {Names::TrevQRX, 2, 5, 2, 5, {Names::DuzedIzirovoraDudeda}, {}},
             // only a negative number asks for the default
             {Names::TrevQRX, 0, 0, 0, 0, {Names::DuzedIzirovoraDudeda}, {}},
             {Names::PelorinForDudeda, 0, 3, 0, 3, partnerReads, partners},
             {Names::PelorinForDudeda, -1, -1, 1, 0, partnerReads, partners},
             {Names::DuzedIzirovoraDudeda, -1, -1, 1, 0, partnerReads, partners},
             {Names::DuzedIzirovoraDudeda, 4, 2, 4, 2, partnerReads, partners}})
    {
        SCOPED_TRACE(row.product + " " + std::to_string(row.major) + "." + std::to_string(row.minor));
        QRXFileCompatibility c;
        c.IdentifyAs(row.product, row.major, row.minor);
        MSAXCompatibilityInfo const& info = c.GetCompatibilityInfo();
        EXPECT_EQ(info.GetProductInfo(), MSAXProductInfo(row.product, row.wantMajor, row.wantMinor, 0, 0));
        MSAXApplicationInfo const& application = info.GetApplicationInfo();
        EXPECT_EQ(application.m_product, row.product);
        // The internal version follows the external one: for 2.5 both pairs must read 2 and 5.
        EXPECT_EQ(application.m_external_major, row.wantMajor);
        EXPECT_EQ(application.m_external_minor, row.wantMinor);
        EXPECT_EQ(application.m_internal_major, row.wantMajor);
        EXPECT_EQ(application.m_internal_minor, row.wantMinor);
        // The list is a minimum. A further backward compatible product in the header does not fail
        // the test.
        for (std::string const& name : row.reads)
            EXPECT_TRUE(Lists(info.GetBackwardCompatibleApplications(), name, 1, 0)) << "reads " << name;
        for (std::string const& name : row.demands)
            EXPECT_TRUE(Lists(info.GetForwardCompatibleApplications(), name, 1, 0)) << "demands " << name;
        // With no names to look for, the loop above checks nothing, so the empty list is asked for
        // here.
        if (row.demands.empty())
            EXPECT_TRUE(info.GetForwardCompatibleApplications().empty());
    }
    // An entry equal in name and version to one listed is not listed again.
    QRXFileCompatibility twice;
    twice.IdentifyAs(Names::DuzedIzirovoraDudeda, -1, -1);
    twice.IdentifyAs(Names::DuzedIzirovoraDudeda, -1, -1);
    auto const& forward = twice.GetCompatibilityInfo().GetForwardCompatibleApplications();
    EXPECT_EQ(
        std::count(forward.begin(), forward.end(), MSAXProductInfo(Names::DuzedIzirovoraDudeda, 1, 0, 0, 0)),
        1);
}

// Each case sets an identity and what the content needs, and checks the product chosen for the
// file. Plain content lowers the identity from 3.0 to Names::Default 1.0, an embedded file keeps
// 3.0 but demands readers of level 2, and a feature demands level 3.
TEST(QRXFileCompatibility, TheLevelOfTheContentChoosesTheReaders)
{
    struct Case
    {
        char const* probe;
        long major; // the TrevQRX identity before writing
        bool attachment, feature;
        char const* product;
        long productMajor, forward; // forward: the level demanded of TrevQRX_V_2_0 readers, 0 for none
    };
    Case const cases[] = {
        {"plain content is written by TrevStl 1.0", 3, false, false, "TrevStl", 1, 0},
        {"an embedded file needs level 2", 3, true, false, "TrevQRX_V_2_0", 3, 2},
        {"a QRX3 feature needs level 3", 3, false, true, "TrevQRX_V_2_0", 3, 3},
        {"a 2.0 writer with a feature stays 2.0 and demands 3.0", 2, false, true, "TrevQRX_V_2_0", 2, 3},
    };
    for (Case const& k : cases)
    {
        SCOPED_TRACE(k.probe);
        QRXFileCompatibility c;
        // The order matters: identity first, then the needs of the content, then the decision,
        // which may replace the identity just set.
        c.IdentifyAs(Names::TrevQRX, k.major, 0);
        c.GetFeatures().hasFileAttachments = k.attachment;
        if (k.feature)
            c.GetFeatures().AddUsedFeature(TrevAM::QRX3Features::qrxfeature_dynamic_slicetypes);
        c.DetermineForwardCompatibility();
        EXPECT_EQ(c.GetProduct(), k.product);
        EXPECT_EQ(c.GetMajor(), k.productMajor);
        // With 0 the demanded readers are not looked at. Otherwise both product lines must be
        // demanded at the same level, so a reader of either one can tell whether it may open the
        // file.
        if (k.forward != 0)
        {
            EXPECT_TRUE(HasForward(c, "TrevQRX_V_2_0", k.forward));
            EXPECT_TRUE(HasForward(c, "TrevStl", k.forward));
        }
    }
}

TEST(QRXFileCompatibility, FindsEmbeddedFilesButNotInDeletedSets)
{
    TrevAM::FileContent file;
    PersistentProperties deletedFile;
    deletedFile.SetProperty("File", file);
    // Removed with true, the property stays in the set marked as deleted, and it still counts as
    // an embedded file.
    deletedFile.RemoveProperty("File", true);
    EXPECT_TRUE(TrevAM::HasFileAttachmentProperties(deletedFile));

    PersistentProperties inner;
    inner.SetProperty("File", file);
    PersistentProperties outer;
    outer.SetProperty("Nested", inner);
    EXPECT_TRUE(TrevAM::HasFileAttachmentProperties(outer));
    // A nested set is searched only while it is not deleted itself. The file inside has not
    // changed, yet the answer turns from true to false.
    outer.RemoveProperty("Nested", true);
    EXPECT_FALSE(TrevAM::HasFileAttachmentProperties(outer));
}

// Writes three files to one path, one after the other: the sample project, a plain project, and
// the plain project with external properties. Each is queried before the next replaces it.
TEST(QRXFileWriter, WritesTheHeaderAndObjectsInOrder)
{
    if (!TrevTest::HaveTool("xmllint"))
        GTEST_SKIP() << "xmllint is not installed";
    TrevAM::Database database;
    QRXTest::MakeProject(database);
    database.m_uniqueParts[2]->GetSliceStack()->GetSliceAtPosition(2000, false); // keep the layers plain
    TrevAM::QRXFileWriter writer;
    writer.m_database = &database;
    writer.general.passedOnFlag = true;
    std::string const path = TrevTest::ScratchPath("p.TrevQRX");
    ASSERT_TRUE(writer.WriteFile(path));
    // Holds the path, not the content, so each query is answered from the file written last.
    auto xpath = [&path](std::string const& expression) {
        std::string text =
            TrevTest::CommandOutput("xmllint --xpath '" + expression + "' '" + path + "' 2>/dev/null");
        while (!text.empty() && text.back() == '\n')
            text.pop_back();
        return text;
    };
    // The embedded file raises the level to 2: TrevQRX 3.0 with TrevQRX_V_2_0 2.0 readers.
    EXPECT_EQ(xpath("name(/*/*[1])"), "QRXFileTypeInfo");
    EXPECT_EQ(xpath("name(/*/*[2])"), "CompatibilityInfo");
    EXPECT_EQ(xpath("name(/*/*[3])"), "Database");
    // The root element is matched by "*", so the checks do not depend on its name. The numbers in
    // the header have to agree with the objects counted below.
    EXPECT_EQ(xpath("string(/*/QRXFileTypeInfo/Content/NumberOfPlatforms)"), "2");
    EXPECT_EQ(xpath("string(/*/QRXFileTypeInfo/Content/NumberOfUniqueParts)"), "3");
    EXPECT_EQ(xpath("count(/*/Database/Objects/Object/UniquePart)"), "3");
    EXPECT_EQ(xpath("count(/*/Database/Objects/Object/Platform)"), "2");
    EXPECT_EQ(xpath("name(/*/Database/Objects/Object[last()]/*)"), "Platform");
    EXPECT_EQ(xpath("count(/*/Database/Objects/Object/Platform/PartSlices)"), "1");
    EXPECT_EQ(xpath("count(/*/Database/Objects/Object/Platform/Groups/Group)"), "1");

    // Without file attachments and features the file is a TrevStl 1.0 file.
    TrevAM::Database plain;
    auto part = plain.AddUniquePart();
    TrevTest::AddBox(*part->GetStl(), 0, 0, 0, 1000, 1000, 1000);
    plain.AddPlatform()->AddPartInstance(part);
    TrevAM::QRXFileWriter stl;
    stl.m_database = &plain;
    stl.general.passedOnFlag = true;
    ASSERT_TRUE(stl.WriteFile(path));
    EXPECT_EQ(xpath("string(//CompatibilityInfo/WrittenBy/ProductInfo/ProductLine)"), "TrevStl");
    EXPECT_EQ(xpath("string(//CompatibilityInfo/WrittenBy/ProductInfo/Version/Major)"), "1");
    EXPECT_EQ(xpath("string(//CompatibilityInfo/WrittenBy/ProductInfo/Version/Minor)"), "0");
    // With no feature in use the element that would list the features is left out altogether.
    EXPECT_EQ(xpath("count(/*/QRX3)"), "0");

    // External properties of the database raise the level to 2 as well.
    plain.GetExternalProperties()
        .GetProperties("{8c5f7a2e-0b1d-4c3e-9f00-1234567890ab}", true)
        ->SetProperty<long>("Count", 7);
    // A new writer, so that the second file starts from the default identity and not from what the
    // first write settled on.
    TrevAM::QRXFileWriter external;
    external.m_database = &plain;
    external.general.passedOnFlag = true;
    ASSERT_TRUE(external.WriteFile(path));
    EXPECT_EQ(xpath("string(/*/QRXFileTypeInfo/Content/HasExternalProperties)"), "true");
    EXPECT_EQ(xpath("string(//CompatibilityInfo/WrittenBy/ProductInfo/ProductLine)"), "TrevQRX_V_2_0");
    EXPECT_EQ(xpath("string(//CompatibilityInfo/ReadableBy/ProductInfo[1]/Version/Major)"), "2");
}

TEST(QRXFileWriter, AFeatureIsListedAndRaisesTheLevelToThree)
{
    TrevAM::Database database;
    // An empty platform needs no feature by itself, so what the header says comes only from the
    // feature added by hand below.
    database.AddPlatform();
    TrevAM::QRXFileWriter writer;
    writer.m_database = &database;
    writer.general.passedOnFlag = true;
    writer.GetFeatures().AddUsedFeature(TrevAM::QRX3Features::qrxfeature_dynamic_slicetypes);
    std::string const path = TrevTest::ScratchPath("p.TrevQRX");
    ASSERT_TRUE(writer.WriteFile(path));
    std::string const xml = TrevTest::ReadBytes(path);
    // The attributes are compared as text, so their order in the file counts too.
    EXPECT_NE(xml.find("<Feature Name=\"DynamicSliceTypeInfo\" Version=\"1\" Mandatory=\"true\""),
              std::string::npos);
    if (TrevTest::HaveTool("xmllint"))
    {
        // Written as TrevQRX_V_2_0 3.0, readable by TrevQRX_V_2_0 and TrevStl readers of level 3.
        std::string const written = "/*/CompatibilityInfo/WrittenBy/ProductInfo";
        EXPECT_EQ(XPath(path, "string(" + written + "/ProductLine)"), "TrevQRX_V_2_0");
        EXPECT_EQ(XPath(path, "string(" + written + "/Version/Major)"), "3");
        EXPECT_EQ(XPath(path, "string(" + written + "/Version/Minor)"), "0");
        std::string const readable = "/*/CompatibilityInfo/ReadableBy/ProductInfo";
        EXPECT_EQ(XPath(path, "string(" + readable + "[1]/ProductLine)"), "TrevQRX_V_2_0");
        EXPECT_EQ(XPath(path, "string(" + readable + "[1]/Version/Major)"), "3");
        EXPECT_EQ(XPath(path, "string(" + readable + "[2]/ProductLine)"), "TrevStl");
        EXPECT_EQ(XPath(path, "string(/*/QRX3/Feature/@Name)"), "DynamicSliceTypeInfo");
        // The list of features takes the third place, which Database has in a file without
        // features.
        EXPECT_EQ(XPath(path, "name(/*/*[3])"), "QRX3");
    }
    TrevAM::Database read;
    // The reader has to accept a file that calls this feature mandatory.
    EXPECT_TRUE(TrevAM::FileIO::ReadTrevQRX(path, read));
}

TEST(QRXFileWriter, ASliceStackWithDynamicTypesOfTheDatabaseIsWrittenAndListsItsFeature)
{
    // A contour typed with a number of its own needs the dynamic slice types of level 3; a plain one does
    // not. Both stacks are the database's own, written with it.
    for (bool dynamic : {true, false})
    {
        SCOPED_TRACE(dynamic ? "dynamic" : "plain");
        TrevAM::Database database;
        database.AddPlatform();
        auto* stack = new M2DSliceStack();
        stack->SetSliceThickness(2000);
        M2DSlice* slice = stack->GetSliceAtPosition(2000, true);
        M2DSliceContourLayer square;
        M2DSliceContour* contour = square.AddNewContour();
        // Only the first pair names its type; the braces after it are converted to that type. They
        // are the four corners of a square, the first not repeated at the end, hence the four
        // points expected after reading.
        for (auto [x, y] : {std::pair{0, 0}, {0, 10000}, {10000, 10000}, {10000, 0}})
            contour->AppendPoint(x, y);
        M2DSliceVectorTypeInfo type(e2DSliceVectorTypeBorder);
        // This number is the one difference between the two runs, so a changed header can come
        // from nothing else.
        if (dynamic)
            type.SetNumber("LaserPower", 150.0);
        M2DSliceUtilities::SetType(square, type);
        slice->GetBorderUpdate()->Add(square, true);
        database.m_sliceStacks.push_back(std::make_shared<TrevAM::Database::SliceStack>(stack, true));
        TrevAM::QRXFileWriter writer;
        writer.m_database = &database;
        writer.general.passedOnFlag = true;
        std::string const path = TrevTest::ScratchPath("stack.TrevQRX");
        ASSERT_TRUE(writer.WriteFile(path));
        std::string const xml = TrevTest::ReadBytes(path);
        // Comparing with the flag checks both ways: the feature must be listed for the dynamic
        // stack and must be missing for the plain one.
        EXPECT_EQ(xml.find("<Feature Name=\"DynamicSliceTypeInfo\" Version=\"1\" Mandatory=\"true\"") !=
                      std::string::npos,
                  dynamic);
        if (TrevTest::HaveTool("xmllint"))
        {
            EXPECT_EQ(XPath(path, "count(//Object/SliceStack)"), "1");
            EXPECT_EQ(XPath(path, "string(/*/CompatibilityInfo/WrittenBy/ProductInfo/ProductLine)"),
                      dynamic ? "TrevQRX_V_2_0" : "TrevStl");
            if (dynamic)
                EXPECT_EQ(XPath(path, "string(/*/CompatibilityInfo/ReadableBy/ProductInfo[1]/Version/Major)"),
                          "3");
        }
        // The stack comes back into the database with its layer and the contour's own number.
        TrevAM::Database read;
        ASSERT_TRUE(TrevAM::FileIO::ReadTrevQRX(path, read));
        ASSERT_EQ(read.m_sliceStacks.size(), 1u);
        M2DSliceStack const* back = read.m_sliceStacks[0]->Get();
        ASSERT_NE(back, nullptr);
        ASSERT_EQ(back->GetSize(), 1u);
        M2DSliceContour const* first = back->GetSlice(0)->GetBorder().GetFirstContour();
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->GetNumPoints(), 4u);
        // A number that was not set reads as UndefinedNumber, so the plain contour must not come
        // back with a power.
        EXPECT_EQ(first->GetTypeInfo().GetNumber("LaserPower"),
                  dynamic ? 150.0 : M2DSliceVectorTypeInfo::UndefinedNumber);
    }
}

TEST(QRXFileWriter, ADatabaseMeshThatAUniquePartUsesIsWrittenOnceAndReferred)
{
    if (!TrevTest::HaveTool("xmllint"))
        GTEST_SKIP() << "xmllint is not installed";
    TrevAM::Database database;
    MStlBase* mesh = database.AddStl();
    TrevTest::AddBox(*mesh, 0, 0, 0, 10000, 20000, 30000);
    auto part = database.AddUniquePart();
    // The part uses the mesh without owning it; the database holds it.
    part->SetStl(mesh, false);
    database.AddPlatform()->AddPartInstance(part);
    TrevAM::QRXFileWriter writer;
    writer.m_database = &database;
    writer.general.passedOnFlag = true;
    std::string const path = TrevTest::ScratchPath("shared-mesh.TrevQRX");
    ASSERT_TRUE(writer.WriteFile(path));
    // The part names the mesh by its ID, and the reader has to follow that ID, as the count of
    // triangles below shows.
    EXPECT_EQ(XPath(path, "count(//UniquePart//MeshID)"), "1");
    EXPECT_EQ(XPath(path, "count(//UniquePart//Mesh)"), "0") << "the mesh is not written a second time";

    TrevAM::Database read;
    ASSERT_TRUE(TrevAM::FileIO::ReadTrevQRX(path, read));
    TrevAM::Database::ConstUniqueParts parts;
    read.GetAllUniqueParts(parts);
    ASSERT_EQ(parts.size(), 1u);
    ASSERT_NE(parts[0]->GetStl(), nullptr);
    // One box: six faces of two triangles each.
    EXPECT_EQ(parts[0]->GetStl()->GetNumTriangles(), 12u);
}

// With meshes written by reference, a unique part's mesh that its shape does not own is written as a mesh
// object of its own, also when the database does not hold it.
TEST(QRXFileWriter, MeshesByReferenceAreWrittenForTheUniquePartsThatLendThem)
{
    // Declared before the database so that it is destroyed after it: the part only points to this
    // mesh.
    MStlBase lent;
    TrevTest::AddBox(lent, 0, 0, 0, 10000, 20000, 30000);
    TrevAM::Database database;
    auto part = database.AddUniquePart();
    part->SetStl(&lent, false);
    database.AddPlatform()->AddPartInstance(part);
    TrevAM::QRXFileWriter writer;
    writer.m_database = &database;
    // Here the mesh is missing from the database's own list, so the writer has to find it through
    // the part that uses it.
    writer.shapes.meshByReference = true;
    writer.general.passedOnFlag = true;
    std::string const path = TrevTest::ScratchPath("lent-mesh.TrevQRX");
    ASSERT_TRUE(writer.WriteFile(path));
    if (TrevTest::HaveTool("xmllint"))
    {
        // One mesh object and one reference to it. If the object were missing, the reference would
        // lead nowhere when the file is read.
        EXPECT_EQ(XPath(path, "count(//Objects/Object/Stl)"), "1");
        EXPECT_EQ(XPath(path, "count(//UniquePart//MeshID)"), "1");
    }

    TrevAM::Database read;
    ASSERT_TRUE(TrevAM::FileIO::ReadTrevQRX(path, read));
    TrevAM::Database::ConstUniqueParts parts;
    read.GetAllUniqueParts(parts);
    ASSERT_EQ(parts.size(), 1u);
    ASSERT_NE(parts[0]->GetStl(), nullptr);
    EXPECT_EQ(parts[0]->GetStl()->GetNumTriangles(), 12u);
}

TEST(QRXFileWriter, ModeOneWritesAnArchiveWhateverThePlainXmlFlag)
{
    TrevAM::Database database;
    QRXTest::MakeProject(database);
    std::string const path = TrevTest::ScratchPath("mode1.TrevQRX");
    // Both files go to the same path, so the second write also has to replace the archive with
    // plain XML.
    for (std::int32_t mode : {1, 0})
    {
        TrevAM::QRXFileWriter writer;
        writer.m_database = &database;
        writer.general.passedOnFlag = true;
        writer.mode = mode;
        ASSERT_TRUE(writer.WriteFile(path)) << mode;
        // A zip archive begins with the letters "PK". In mode 0 the flag holds and the file is
        // XML.
        EXPECT_EQ(TrevTest::ReadBytes(path).substr(0, 2) == "PK", mode == 1) << mode;
        // The writer changes the caller's options here: with mode 1 identityOnly is true after the
        // write.
        EXPECT_EQ(writer.general.identityOnly, mode == 1) << mode;
    }
}

TEST(QRXFileWriter, ReportsFailureAndLeavesTheTargetAlone)
{
    TrevAM::Database database;
    QRXTest::MakeProject(database);
    TrevAM::QRXFileWriter writer;
    writer.m_database = &database;
    // The folder is missing too. The writer must report result 2 and not leave a file there.
    std::string const missing = TrevTest::ScratchPath("no-such-folder/p.TrevQRX");
    EXPECT_FALSE(writer.WriteFile(missing));
    EXPECT_EQ(writer.GetResult(), 2);
    EXPECT_FALSE(std::filesystem::exists(missing));
}

// Lets the file system refuse further bytes in the middle of a write. The old content must then
// still be there in full, so the target may not be cut short or partly replaced before the new
// file is complete.
TEST(QRXFileWriter, AWriteCutShortByTheFileSizeLimitKeepsTheEarlierProject)
{
    TrevAM::Database database;
    QRXTest::MakeProject(database);
    std::string const path = TrevTest::ScratchPath("p.TrevQRX");
    std::ofstream(path) << "the earlier project";
    std::string const before = TrevTest::ReadBytes(path);
    // The limit holds for a whole process, so it is set in a child; in the test process it would
    // also hit the tests that follow.
    pid_t const child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        ::signal(SIGXFSZ, SIG_IGN);
        // With SIGXFSZ ignored, a write beyond the limit fails with an error instead of ending the
        // process, and the writer gets to report it. The sample project must be larger than these
        // 4096 bytes for the limit to take effect.
        rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        TrevAM::QRXFileWriter writer;
        writer.m_database = &database;
        // The child tells its result by its exit code alone, 0 when the write failed with result
        // 2. It leaves through _exit, so the exit handlers and buffered output inherited from the
        // test process are not run or written a second time.
        bool const written = writer.WriteFile(path);
        ::_exit(!written && writer.GetResult() == 2 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child ended by a signal has no exit code to look at, so this comes before the code is
    // compared.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(TrevTest::ReadBytes(path), before);
}

} // namespace

// A platform object deletes only a platform it owns when another takes its place; a lent one stays the
// caller's.
TEST(QRXProjectObjects, ReplacingAPlatformDeletesOnlyAnOwnedOne)
{
    auto lent = std::make_unique<TrevAM::Platform>();
    auto other = std::make_unique<TrevAM::Platform>();
    lent->SetName("lent");
    {
        // The false says that the object does not own the platform. The block ends the object's
        // life before the lent platform is used again below.
        TrevAM::SaxProjectObjectPlatform object(lent.get(), false, TrevAM::QRXFileContextWrite());
        object.SetPlatform(other.get(), false);
        EXPECT_EQ(object.GetPlatform(false), other.get());
    }
    EXPECT_EQ(lent->GetName(), "lent");
    // The other case: the new platform belongs to the object, which has to delete it when the lent
    // one takes its place. The object is destroyed before the lent platform, which its unique_ptr
    // then deletes once.
    TrevAM::SaxProjectObjectPlatform owner(new TrevAM::Platform(), true, TrevAM::QRXFileContextWrite());
    owner.SetPlatform(lent.get(), false);
    EXPECT_EQ(owner.GetPlatform(false), lent.get());
}

// A default product set for the process is the identity of every writer made after it.
TEST(QRXFileWriter, NewWritersIdentifyAsTheDefaultProduct)
{
    // The default product is shared by the whole process. A destructor resets it however the test
    // ends, so later tests do not write under the partner's name.
    struct Restore
    {
        ~Restore() { TrevAM::QRXFileWriter::SetDefaultVersion(std::string()); }
    } const restore;
    TrevAM::QRXFileWriter::SetDefaultVersion(Names::PelorinForDudeda);
    TrevAM::QRXFileWriter partner;
    EXPECT_EQ(partner.GetProduct(), Names::PelorinForDudeda);
    EXPECT_EQ(partner.GetMajor(), 1);
    TrevAM::QRXFileWriter::SetDefaultVersion(std::string());
    // The default is read when a writer is made, so this one shows that the reset has worked.
    TrevAM::QRXFileWriter own;
    EXPECT_EQ(own.GetProduct(), Names::TrevQRX);
    EXPECT_EQ(own.GetMajor(), 3);
}

// A platform added twice is written once.
TEST(QRXFileWriter, APlatformAddedTwiceIsWrittenOnce)
{
    if (!TrevTest::HaveTool("xmllint"))
        GTEST_SKIP() << "xmllint is not installed";
    TrevAM::Database database;
    auto const platform = database.AddPlatform();
    // This writer gets no database: the platform reaches it through AddPlatform alone.
    TrevAM::QRXFileWriter writer;
    writer.AddPlatform(platform.get());
    // The same pointer a second time. The count below must stay at 1, so the writer has to notice
    // that it already has this platform.
    writer.AddPlatform(platform.get());
    writer.general.passedOnFlag = true;
    std::string const path = TrevTest::ScratchPath("twice.TrevQRX");
    ASSERT_TRUE(writer.WriteFile(path));
    EXPECT_EQ(XPath(path, "count(/*/Database/Objects/Object/Platform)"), "1");
}
