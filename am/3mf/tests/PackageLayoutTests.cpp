// What a written package holds, as python3's zipfile and xml.etree and xmllint see it.

#include "ThreeMFTestSupport.h"
#include "am/3mf/Names.h"
#include "am/3mf/PrintTicket.h"

#include <boost/filesystem.hpp>

#include <sstream>

using namespace ThreeMFTest;

namespace
{

// Runs check_package.py on the package and gives back its output line by line. Each line starts
// with a word for its kind (entry, default, override, rel, object, item), and the tests pick their
// lines by that word through Starting.
std::vector<std::string> CheckLines(std::string const& package)
{
    auto const result =
        TrevTest::RunTool(std::string(TREV_PYTHON3) + " " + THREEMF_TEST_DIR "/check_package.py " + package);
    // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that returns a
    // value. After a failed run the caller still gets the lines printed so far and compares them.
    EXPECT_EQ(result.status, 0) << result.output;
    std::vector<std::string> lines;
    std::istringstream in(result.output);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Keeps the lines in the order they were printed, so comparing the result with a list checks the
// order as well as the content. A line shorter than the prefix doesn't match, and no match gives
// an empty list. The blank at the end of a prefix such as "rel " belongs to the match.
std::vector<std::string> Starting(std::vector<std::string> const& lines, std::string const& prefix)
{
    std::vector<std::string> found;
    for (std::string const& line : lines)
        if (line.compare(0, prefix.size(), prefix) == 0)
            found.push_back(line);
    return found;
}

// Every XML part of the package passes xmllint --noout.
void ExpectWellFormed(std::string const& package, std::vector<std::string> const& entries)
{
    std::string const folder = TrevTest::ScratchPath("unpacked");
    // unzip -o overwrites files but removes none, so parts unpacked there by an earlier call would
    // otherwise remain beside those of this package.
    boost::filesystem::remove_all(folder);
    auto const unzip = TrevTest::RunTool("unzip -q -o '" + package + "' -d '" + folder + "'");
    // A fatal failure here leaves this function only: the test that called it goes on with its
    // next statement.
    ASSERT_EQ(unzip.status, 0) << unzip.output;
    for (std::string const& line : entries)
    {
        // Drops the six characters of "entry ", so "entry 3D/3dmodel.model" becomes
        // "3D/3dmodel.model". The lines passed in must therefore be the ones Starting selected
        // with that prefix.
        std::string const name = line.substr(6);
        // Binary meshes, pictures and build tickets are not linted; all else is, the .rels parts
        // and [Content_Types].xml included. "3D/3dmodel.model.bin" is passed over, while
        // "3D/_rels/3dmodel.model.rels" is checked. The length test comes first because size() - 4
        // would wrap around for a shorter name.
        if (name.size() > 4 &&
            (name.substr(name.size() - 4) == ".bin" || name.substr(name.size() - 4) == ".png" ||
             name.substr(name.size() - 4) == ".tbt"))
            continue;
        // The quotes matter for names such as "3D/Objects/Object(2).model" and
        // "[Content_Types].xml", whose parentheses and brackets mean something to a shell.
        auto const lint = TrevTest::RunTool("xmllint --noout '" + folder + "/" + name + "'");
        EXPECT_EQ(lint.status, 0) << name << ": " << lint.output;
    }
}

} // namespace

// The plainest package there is, written with default options. The tests further down add one
// feature after another to this layout, so a failure here usually explains failures there.
TEST(PackageLayout, MeshListHasTheStandardEntriesInOrder)
{
    auto box = MakeBox();
    std::string const path = TrevTest::ScratchPath("box.3mf");
    ASSERT_TRUE(WriteMeshes(path, {box.get()}));
    auto const lines = CheckLines(path);
    auto const entries = Starting(lines, "entry ");
    EXPECT_EQ(entries, (std::vector<std::string>{"entry [Content_Types].xml", "entry _rels/.rels",
                                                 "entry 3D/3dmodel.model"}));
    ExpectWellFormed(path, entries);
    EXPECT_EQ(
        Starting(lines, "default "),
        (std::vector<std::string>{"default rels application/vnd.openxmlformats-package.relationships+xml",
                                  "default model application/vnd.ms-package.3dmanufacturing-3dmodel+xml"}));
    EXPECT_EQ(Starting(lines, "rel "),
              (std::vector<std::string>{"rel _rels/.rels rel0 /3D/3dmodel.model " +
                                        std::string(Format_3MF::Names::RelationStartPart)}));
    // Object 1 is of the type "model" and has the 8 corners and 12 triangles of a box, two
    // triangles to each of its six faces. Corners written once per triangle would give 36 instead
    // of 8.
    EXPECT_EQ(Starting(lines, "object "), (std::vector<std::string>{"object 3D/3dmodel.model 1 model 8 12"}));
    // The first None stands where the path of another part would be: with separate parts the same
    // column holds "3D/Objects/Object.model".
    EXPECT_EQ(Starting(lines, "item "), (std::vector<std::string>{"item 3D/3dmodel.model 1 None None"}));
}

// Covers three of the four combinations of the two flags. The type is checked in the written XML
// first and then through what the reader says of it, so a fault can be placed on one side or the
// other.
TEST(PackageLayout, ObjectTypeFollowsTheMeshFlagsAndReadsBack)
{
    struct Row
    {
        bool solid;
        bool support;
        char const* type;    ///< written
        char const* warning; ///< when read back; empty for none
    };
    // A mesh that is neither meant to be solid nor a support is of the type "other", which the reader
    // still builds, saying so.
    for (Row const row : {Row{true, false, "model", ""}, Row{false, true, "support", ""},
                          Row{false, false, "other",
                              "build item 1 places object 1 of the type \"other\", which is "
                              "not meant to be built: built as a model"}})
    {
        // Adds the type to each failure message of this round, as the assertions below are the
        // same for all three rows.
        SCOPED_TRACE(row.type);
        auto box = MakeBox();
        // Both flags are set in every row, so the outcome doesn't depend on what MakeBox sets by
        // itself.
        box->GetProperties().SetIsSupposedSolid(row.solid);
        box->GetProperties().SetIsSupport(row.support);
        std::string const path = TrevTest::ScratchPath(std::string("type-") + row.type + ".3mf");
        ASSERT_TRUE(WriteMeshes(path, {box.get()}));
        EXPECT_EQ(Starting(CheckLines(path), "object "),
                  (std::vector<std::string>{"object 3D/3dmodel.model 1 " + std::string(row.type) + " 8 12"}));
        ReadResult const read = ReadMeshes(path);
        ASSERT_TRUE(read.ok);
        ASSERT_EQ(read.meshes.size(), 1u);
        EXPECT_EQ(SortedCorners(*read.meshes[0]), SortedCorners(*box));
        // A row without a warning must give an empty list. A list holding one empty string would
        // not compare equal to it.
        EXPECT_EQ(read.warnings,
                  *row.warning != '\0' ? std::vector<std::string>{row.warning} : std::vector<std::string>{});
    }
}

// An empty list of meshes is no error for the writer, and the package it makes is none for the
// reader: the read succeeds with no mesh and no warning.
TEST(PackageLayout, AModelWithNothingToWriteStillMakesTheThreeEntries)
{
    std::string const path = TrevTest::ScratchPath("empty.3mf");
    ASSERT_TRUE(WriteMeshes(path, {}));
    auto const lines = CheckLines(path);
    EXPECT_EQ(Starting(lines, "entry "),
              (std::vector<std::string>{"entry [Content_Types].xml", "entry _rels/.rels",
                                        "entry 3D/3dmodel.model"}));
    EXPECT_EQ(Starting(lines, "rel "),
              (std::vector<std::string>{"rel _rels/.rels rel0 /3D/3dmodel.model " +
                                        std::string(Format_3MF::Names::RelationStartPart)}));
    EXPECT_TRUE(Starting(lines, "object ").empty());
    ReadResult const read = ReadMeshes(path);
    EXPECT_TRUE(read.ok);
    EXPECT_TRUE(read.meshes.empty());
    EXPECT_TRUE(read.warnings.empty());
}

// Separate parts, binary meshes, a thumbnail and a ticket go into one package because names,
// positions and relationship ids depend on what else is there. The ticket's relationship is rel3
// here, but rel1 in the test of another program's ticket, where no object parts come before it.
TEST(PackageLayout, ThumbnailTicketBinaryAndSeparatePartsTakeTheirPlacesAndIds)
{
    std::string const thumbnail = TrevTest::ScratchPath("thumb.png");
    // No picture follows the PNG signature. The test needs just these bytes, which must come back
    // unchanged from the package.
    TrevTest::WriteBytes(thumbnail, "\x89PNG\r\n\x1a\n-not-really-an-image");
    std::string const ticket = TrevTest::ScratchPath("ticket.tbt");
    TrevTest::WriteBytes(ticket, "<TrevalisBuildTicket/>");
    auto solid = MakeBox();
    auto support = MakeBox(200000);
    // Both flags have to change: with neither set the type would be "other", and the object line
    // expected below says "support".
    support->GetProperties().SetIsSupposedSolid(false);
    support->GetProperties().SetIsSupport(true);
    Format_3MF::PackageWriteOptions options;
    options.thumbnails.path = thumbnail;
    options.printTicket.InitForTrevalisBuildTicket(ticket);
    options.objects.separateParts = true;
    options.unofficial.binaryMesh = true;
    std::string const path = TrevTest::ScratchPath("full.3mf");
    ASSERT_TRUE(WriteMeshes(path, {solid.get(), support.get()}, options));

    auto const lines = CheckLines(path);
    auto const entries = Starting(lines, "entry ");
    // Each of the three model parts, the root included, gets a .bin entry and a relationships part
    // of its own that names it. These pairs come last, after the ticket and the thumbnail, in the
    // order of their model parts.
    EXPECT_EQ(entries,
              (std::vector<std::string>{
                  "entry [Content_Types].xml", "entry _rels/.rels", "entry 3D/3dmodel.model",
                  "entry 3D/Objects/Object.model", "entry 3D/Objects/Object(2).model",
                  "entry 3D/Metadata/Model_PT.tbt", "entry Metadata/thumbnail.png",
                  "entry 3D/3dmodel.model.bin", "entry 3D/_rels/3dmodel.model.rels",
                  "entry 3D/Objects/Object.model.bin", "entry 3D/Objects/_rels/Object.model.rels",
                  "entry 3D/Objects/Object(2).model.bin", "entry 3D/Objects/_rels/Object(2).model.rels"}));
    ExpectWellFormed(path, entries);
    std::string const start = Format_3MF::Names::RelationStartPart;
    std::string const binary = Format_3MF::Names::RelationBinaryFile;
    // Relationship ids run on through the whole package instead of starting again in each .rels
    // part. They follow the order of the entries: rel0 the root model, rel1 and rel2 the object
    // parts, rel3 the ticket, rel4 the thumbnail, rel5 to rel7 the binary meshes. So _rels/.rels
    // holds rel0 and rel4, with the others in between kept elsewhere.
    EXPECT_EQ(
        Starting(lines, "rel "),
        (std::vector<std::string>{
            "rel _rels/.rels rel0 /3D/3dmodel.model " + start,
            "rel _rels/.rels rel4 /Metadata/thumbnail.png " +
                std::string(Format_3MF::Names::RelationThumbnail),
            "rel 3D/_rels/3dmodel.model.rels rel1 3D/Objects/Object.model " + start,
            "rel 3D/_rels/3dmodel.model.rels rel2 3D/Objects/Object(2).model " + start,
            "rel 3D/_rels/3dmodel.model.rels rel3 3D/Metadata/Model_PT.tbt " +
                std::string(Format_3MF::Names::RelationBuildTicket),
            "rel 3D/_rels/3dmodel.model.rels rel5 3D/3dmodel.model.bin " + binary,
            "rel 3D/Objects/_rels/Object.model.rels rel6 3D/Objects/Object.model.bin " + binary,
            "rel 3D/Objects/_rels/Object(2).model.rels rel7 3D/Objects/Object(2).model.bin " + binary}));
    // The thumbnail gets its content type by its part name. As this is the one override, the types
    // of all other parts must come from the defaults for their extensions.
    EXPECT_EQ(Starting(lines, "override "),
              (std::vector<std::string>{"override /Metadata/thumbnail.png image/png"}));
    // Both objects have the id 1, since ids count anew in each model part. The id alone doesn't
    // tell them apart, so the items below need the path as well.
    EXPECT_EQ(Starting(lines, "object "),
              (std::vector<std::string>{"object 3D/Objects/Object.model 1 model 8 12",
                                        "object 3D/Objects/Object(2).model 1 support 8 12"}));
    EXPECT_EQ(Starting(lines, "item "),
              (std::vector<std::string>{"item 3D/3dmodel.model 1 3D/Objects/Object.model None",
                                        "item 3D/3dmodel.model 1 3D/Objects/Object(2).model None"}));

    // Reading gives back both meshes, the thumbnail and the ticket as kept files that go with the reader.
    std::string keptTicket;
    // These paths are declared outside the block so that they outlive the model and the reader,
    // and the test can look for the files once both are gone.
    std::string keptThumbnail;
    {
        Format_3MF::ModelFileStlBase model;
        Format_3MF::PackageRead reader(&model, {});
        ASSERT_TRUE(reader.Read(path));
        // The meshes taken are the caller's to delete, which the loop below does. They come in the
        // order they were written, so the support is the second.
        auto meshes = model.TakeStls();
        ASSERT_EQ(meshes.size(), 2u);
        EXPECT_EQ(SortedCorners(*meshes[1]), SortedCorners(*support));
        for (MStlBase* mesh : meshes)
            delete mesh;
        ASSERT_NE(model.GetPrintTicket(), nullptr);
        // This ticket is recognised as its own class though no handler was added to the model. A
        // ticket with a foreign relationship type needs one, as a later test shows.
        EXPECT_NE(dynamic_cast<Format_3MF::PrintTicketTrevalis const*>(model.GetPrintTicket()), nullptr);
        keptTicket = model.GetPrintTicket()->GetPath();
        EXPECT_EQ(TrevTest::ReadBytes(keptTicket), "<TrevalisBuildTicket/>");
        ASSERT_NE(reader.GetThumbnail(), nullptr);
        keptThumbnail = reader.GetThumbnail()->GetPath();
        EXPECT_EQ(TrevTest::ReadBytes(keptThumbnail), TrevTest::ReadBytes(thumbnail));
        EXPECT_TRUE(reader.GetContext().warnings.empty());
    }
    EXPECT_FALSE(boost::filesystem::exists(keptTicket));
    EXPECT_FALSE(boost::filesystem::exists(keptThumbnail));
}

TEST(PackageLayout, Utf16PartsAreWellFormedAndReadBack)
{
    auto box = MakeBox();
    Format_3MF::PackageWriteOptions options;
    options.unofficial.utf16 = true;
    std::string const path = TrevTest::ScratchPath("utf16.3mf");
    ASSERT_TRUE(WriteMeshes(path, {box.get()}, options));
    // Three readers go over the same package: the python script, xmllint, and below them the
    // package reader itself.
    ExpectWellFormed(path, Starting(CheckLines(path), "entry "));
    ReadResult read = ReadMeshes(path);
    ASSERT_TRUE(read.ok);
    ASSERT_EQ(read.meshes.size(), 1u);
    EXPECT_EQ(SortedCorners(*read.meshes[0]), SortedCorners(*box));
}

TEST(PackageLayout, MissingThumbnailIsAWarning)
{
    // A package whose relationships name a thumbnail the archive lacks.
    std::string const path = TrevTest::ScratchPath("nothumb.3mf");
    // The script gets two arguments, parted by a blank: the complete package that the lambda
    // writes, and the path for the copy. It copies every entry but the thumbnail and leaves the
    // relationships as they are, so _rels/.rels still names the part that is gone.
    auto const made =
        RunPython("import sys, zipfile\n"
                  "src = zipfile.ZipFile(sys.argv[1]); out = zipfile.ZipFile(sys.argv[2], 'w')\n"
                  "for n in src.namelist():\n"
                  "    if n != 'Metadata/thumbnail.png': out.writestr(n, src.read(n))\n"
                  "out.close()\n",
                  [&] {
                      // This lambda runs while the arguments are put together, so the complete
                      // package exists before python3 starts. It checks its write with EXPECT
                      // because it returns a string.
                      std::string const thumbnail = TrevTest::ScratchPath("t.png");
                      TrevTest::WriteBytes(thumbnail, "png");
                      auto box = MakeBox();
                      Format_3MF::PackageWriteOptions options;
                      options.thumbnails.path = thumbnail;
                      std::string const full = TrevTest::ScratchPath("withthumb.3mf");
                      EXPECT_TRUE(WriteMeshes(full, {box.get()}, options));
                      return full;
                  }() +
                      " " + path);
    ASSERT_EQ(made.status, 0) << made.output;
    ReadResult read = ReadMeshes(path);
    EXPECT_TRUE(read.ok);
    EXPECT_EQ(read.meshes.size(), 1u);
    // The mesh is read as if nothing were wrong. Exactly one warning is allowed, and it has to
    // name the part that wasn't found.
    ASSERT_EQ(read.warnings.size(), 1u);
    EXPECT_NE(read.warnings.front().find("Metadata/thumbnail.png"), std::string::npos);

    // The context's error code says a part was missing, for the thumbnail as for a required part.
    for (std::string const& package : {path, MakePackage("missing-root")})
    {
        Format_3MF::ModelFileStlBase model;
        Format_3MF::PackageRead reader(&model, {});
        // The comparison gives the expected result: true for the package that lacks its thumbnail,
        // false for "missing-root".
        EXPECT_EQ(reader.Read(package), package == path) << package;
        // The code is 2 whether the read succeeded or failed, so a code other than 0 doesn't by
        // itself mean failure. The result of Read has to be asked for that.
        EXPECT_EQ(reader.GetContext().errorCode, 2u) << package;
    }
}

// A thumbnail given to the writer wins over the one the options name; both are external files.
TEST(PackageLayout, AThumbnailGivenToTheWriterWinsOverTheOptions)
{
    // The two files have different contents, so the bytes in the package show which of them was
    // taken.
    std::string const named = TrevTest::ScratchPath("named.png");
    TrevTest::WriteBytes(named, "named by the options");
    std::string const given = TrevTest::ScratchPath("given.png");
    TrevTest::WriteBytes(given, "given to the writer");
    auto box = MakeBox();
    Format_3MF::ModelFileStlBase model;
    // The model gets a bare pointer while box stays the owner. box is declared before the model
    // and is therefore destroyed after it.
    model.AddStl(box.get());
    Format_3MF::PackageWriteOptions options;
    options.thumbnails.path = named;
    std::string const path = TrevTest::ScratchPath("given.3mf");
    {
        Format_3MF::PackageWrite writer(&model, options);
        writer.AddThumbnail(std::make_unique<Format_3MF::ThumbnailExternalFile>(given));
        ASSERT_TRUE(writer.Write(path));
    }
    // unzip -p prints the entry itself, so the tool's output is the thumbnail's content.
    auto const thumbnail = TrevTest::RunTool("unzip -p '" + path + "' Metadata/thumbnail.png");
    EXPECT_EQ(thumbnail.output, "given to the writer");
    auto const lines = CheckLines(path);
    EXPECT_EQ(Starting(lines, "override "),
              (std::vector<std::string>{"override /Metadata/thumbnail.png image/png"}));
    // Counts the thumbnail relationships, each match adding 1. A total of 2 would mean that the
    // thumbnail of the options was entered beside the one given to the writer.
    std::size_t thumbnails = 0;
    for (std::string const& line : Starting(lines, "rel _rels/.rels "))
        thumbnails += line.find(Format_3MF::Names::RelationThumbnail) != std::string::npos;
    EXPECT_EQ(thumbnails, 1u);
}

// A ticket of another program goes in under its own extension, content type and relationship type, and a
// reader recognises it only through a handler of that relationship type.
TEST(PackageLayout, AnotherProgramsTicketIsReadThroughItsHandler)
{
    std::string const ticket = TrevTest::ScratchPath("other.xpt");
    TrevTest::WriteBytes(ticket, "<OtherTicket/>");
    Format_3MF::PackageWriteOptions options;
    // In this order: the file, the extension of the part in the package, its content type and its
    // relationship type. The part is named "Model_PT.xpt" after the extension given here, not
    // after "other.xpt".
    options.printTicket = {ticket, "xpt", "application/x-other-ticket", "urn:other:ticket"};
    auto box = MakeBox();
    std::string const path = TrevTest::ScratchPath("other.3mf");
    ASSERT_TRUE(WriteMeshes(path, {box.get()}, options));
    auto const lines = CheckLines(path);
    EXPECT_EQ(Starting(lines, "entry 3D/Metadata/"),
              std::vector<std::string>{"entry 3D/Metadata/Model_PT.xpt"});
    EXPECT_EQ(Starting(lines, "default xpt"),
              std::vector<std::string>{"default xpt application/x-other-ticket"});
    EXPECT_EQ(Starting(lines, "rel 3D/_rels/3dmodel.model.rels rel1 "),
              std::vector<std::string>{
                  "rel 3D/_rels/3dmodel.model.rels rel1 3D/Metadata/Model_PT.xpt urn:other:ticket"});

    // The same package is read twice. Without the handler the read succeeds all the same and the
    // model has no ticket; with it the ticket's file is kept.
    for (bool handled : {false, true})
    {
        Format_3MF::ModelFileStlBase model;
        if (handled)
        {
            // The handler ends with this block, so it no longer exists when Read meets the
            // relationship type it was set up for.
            Format_3MF::PrintTicketExternalFile handler;
            handler.SetRelationInfo("urn:other:ticket");
            model.AddPrintTicketHandler(handler);
        }
        Format_3MF::PackageRead reader(&model, {});
        ASSERT_TRUE(reader.Read(path));
        for (MStlBase* mesh : model.TakeStls())
            delete mesh;
        if (!handled)
        {
            EXPECT_EQ(model.GetPrintTicket(), nullptr);
            continue;
        }
        ASSERT_NE(model.GetPrintTicket(), nullptr);
        EXPECT_EQ(dynamic_cast<Format_3MF::PrintTicketTrevalis const*>(model.GetPrintTicket()), nullptr);
        EXPECT_EQ(TrevTest::ReadBytes(model.GetPrintTicket()->GetPath()), "<OtherTicket/>");
    }
}

// The root model part declares the production namespace, and requires it, only for builds that use it:
// items of other parts, or UUIDs. An item's attributes come in the order objectid, path, transform, UUID.
TEST(PackageLayout, TheProductionNamespaceComesWithTheItemsThatNeedIt)
{
    // Gives the root part as raw text and not as parsed XML, because the order of attributes, the
    // prefix and an empty attribute are what this test checks.
    auto rootText = [](std::string const& package) {
        auto const text = TrevTest::RunTool("unzip -p '" + package + "' 3D/3dmodel.model");
        EXPECT_EQ(text.status, 0) << text.output;
        return text.output;
    };
    std::string const production = std::string("xmlns:p=\"") + Format_3MF::Names::NamespaceProduction + "\"";
    auto box = MakeBox();

    std::string const plain = TrevTest::ScratchPath("plain.3mf");
    ASSERT_TRUE(WriteMeshes(plain, {box.get()}));
    std::string text = rootText(plain);
    EXPECT_EQ(text.find("xmlns:p"), std::string::npos) << text;
    // The attribute is written even when nothing is required, with an empty value.
    EXPECT_NE(text.find("requiredextensions=\"\""), std::string::npos) << text;
    EXPECT_NE(text.find("<model unit=\"millimeter\" xml:lang=\"en-US\" "), std::string::npos) << text;
    EXPECT_NE(text.find("<build><item objectid=\"1\"></item></build>"), std::string::npos) << text;

    Format_3MF::PackageWriteOptions separate;
    separate.objects.separateParts = true;
    std::string const parts = TrevTest::ScratchPath("parts.3mf");
    ASSERT_TRUE(WriteMeshes(parts, {box.get()}, separate));
    text = rootText(parts);
    EXPECT_NE(text.find(production), std::string::npos) << text;
    // The path of an item belongs to the production extension, so one item that names another part
    // is enough to declare the prefix "p" and to require it.
    EXPECT_NE(text.find("requiredextensions=\"p\""), std::string::npos) << text;
    EXPECT_NE(text.find("<item objectid=\"1\" p:path=\"3D/Objects/Object.model\">"), std::string::npos)
        << text;

    Format_3MF::ModelFileStlBase model;
    auto* object = new Format_3MF::Object(&model);
    model.AddObject(object);
    object->SetContent(std::make_unique<Format_3MF::MeshStlBase>(box.get(), nullptr, &model));
    // An extension the caller requires comes before the one the build needs, a blank between them.
    model.AddNamespace(Format_3MF::Names::NamespaceMaterial, "m");
    model.AddRequiredExtension("m");
    model.build.uuid = "0a0b0c0d-0000-4000-8000-000000000001";
    Format_3MF::Build::Item item;
    item.objectId = object->GetID();
    item.uuid = "1b2c3d4e-0000-4000-8000-00000000beef";
    // Three rows of four numbers, the last of each row being the shift: 5 along x at index 3. The
    // file holds the nine numbers of the rotation first and then the shift, so the 5 is written as
    // the tenth number.
    double const rows[12] = {1, 0, 0, 5, 0, 1, 0, 0, 0, 0, 1, 0};
    item.transform.MakeFromDouble12(rows);
    model.build.items.push_back(item);
    std::string const uuids = TrevTest::ScratchPath("uuids.3mf");
    {
        Format_3MF::PackageWrite writer(&model, {});
        ASSERT_TRUE(writer.Write(uuids));
    }
    text = rootText(uuids);
    EXPECT_NE(text.find(production), std::string::npos) << text;
    EXPECT_NE(text.find("requiredextensions=\"m p\""), std::string::npos) << text;
    EXPECT_NE(
        text.find("<build p:UUID=\"0a0b0c0d-0000-4000-8000-000000000001\"><item objectid=\"1\" "
                  "transform=\"1.00000000 "
                  "0.00000000 0.00000000 0.00000000 1.00000000 0.00000000 0.00000000 0.00000000 1.00000000 "
                  "5.00000000 0.00000000 0.00000000\" p:UUID=\"1b2c3d4e-0000-4000-8000-00000000beef\">"),
        std::string::npos)
        << text;
}

// A component names the object it places and carries its transform unless that is the identity; one
// that places no object is left out.
TEST(PackageLayout, ComponentsAreWrittenWithTheirPlacement)
{
    auto box = MakeBox();
    Format_3MF::ModelFileStlBase model;
    auto* part = new Format_3MF::Object(&model);
    model.AddObject(part);
    part->SetContent(std::make_unique<Format_3MF::MeshStlBase>(box.get(), nullptr, &model));
    auto* assembly = new Format_3MF::Object(&model);
    model.AddObject(assembly);
    // Its transform is left at the identity, so the element written for it has an objectid and
    // nothing else.
    Format_3MF::Component here;
    here.object = part;
    Format_3MF::Component moved;
    moved.object = part;
    // The shift of 7 along y is the last number of the second row, index 7. In the file it is the
    // eleventh of the twelve numbers.
    double const rows[12] = {1, 0, 0, 0, 0, 1, 0, 7, 0, 0, 1, 0};
    moved.transform.MakeFromDouble12(rows);
    // The component in the middle has no object. Of three components two are written, and those on
    // either side keep their order.
    assembly->components = {here, Format_3MF::Component(), moved};
    std::string const path = TrevTest::ScratchPath("components.3mf");
    {
        // model.build.items is left empty here. The writer then makes the items itself, which is
        // why the read below finds a mesh for each object.
        Format_3MF::PackageWrite writer(&model, {});
        ASSERT_TRUE(writer.Write(path));
    }
    auto const text = TrevTest::RunTool("unzip -p '" + path + "' 3D/3dmodel.model");
    ASSERT_EQ(text.status, 0) << text.output;
    EXPECT_NE(
        text.output.find("<object id=\"2\" type=\"model\"><components><component objectid=\"1\"></component>"
                         "<component objectid=\"1\" transform=\"1.00000000 0.00000000 0.00000000 0.00000000 "
                         "1.00000000 0.00000000 0.00000000 0.00000000 1.00000000 0.00000000 7.00000000 "
                         "0.00000000\"></component></components></object>"),
        std::string::npos)
        << text.output;
    ReadResult const read = ReadMeshes(path);
    ASSERT_TRUE(read.ok);
    // An item per object: the box, and the assembly of two boxes.
    ASSERT_EQ(read.meshes.size(), 2u);
    EXPECT_EQ(read.meshes[0]->GetNumTriangles(), 12u);
    // 2 x 12 triangles: both components were resolved to the box, and the one without an object
    // added nothing.
    EXPECT_EQ(read.meshes[1]->GetNumTriangles(), 24u);
}

// The root is found through its relationship and not by its name: "3D/main.xml" is read as the
// root model too, though it lacks the .model extension.
TEST(PackageLayout, TheRootModelIsTheFirstModelTargetOfThePackageRelationships)
{
    struct Row
    {
        char const* what;
        bool ok;
        char const* root; ///< the root model's name after reading
        std::vector<std::string> errors;
    };
    for (Row const& row : {Row{"root-not-first", true, "3D/main.model", {}},
                           Row{"root-other-extension", true, "3D/main.xml", {}},
                           Row{"root-unrelated", false, "", {"Root model not found"}}})
    {
        Format_3MF::ModelFileStlBase model;
        Format_3MF::PackageRead reader(&model, {});
        EXPECT_EQ(reader.Read(MakePackage(row.what)), row.ok) << row.what;
        std::vector<std::string> errors;
        for (auto const& message : reader.GetContext().errors)
            errors.push_back(message.text);
        EXPECT_EQ(errors, row.errors) << row.what;
        // Code 1 is for a package whose relationships lead to no root model. A part that is named
        // but missing gives 2, as in the test of the missing thumbnail.
        EXPECT_EQ(reader.GetContext().errorCode, row.ok ? 0u : 1u) << row.what;
        if (!row.ok)
            continue;
        EXPECT_EQ(model.GetName(), row.root);
        std::vector<MStlBase*> const meshes = model.TakeStls();
        EXPECT_EQ(meshes.size(), 1u) << row.what << ": the tetrahedron of the root named";
        for (MStlBase* mesh : meshes)
            delete mesh;
    }
}

// A part is read to its last byte, also when that byte is all of the last piece read.
TEST(PackageLayout, APartIsReadToItsLastByte)
{
    ReadResult const read = ReadMeshes(MakePackage("rels-long"));
    ASSERT_TRUE(read.ok) << (read.errors.empty() ? "" : read.errors.front());
    ASSERT_EQ(read.meshes.size(), 1u);
    EXPECT_EQ(read.meshes[0]->GetNumTriangles(), 4u);
}

// A thumbnail or build ticket copies its file to a new target only: without its file, or onto a file
// that is there already, the copy fails.
TEST(PackageLayout, ExternalPartsCopyTheirFileToANewTarget)
{
    std::string const source = TrevTest::ScratchPath("copied-thumbnail.png");
    TrevTest::WriteBytes(source, "picture");
    std::string const target = TrevTest::ScratchPath("copy-of-thumbnail.png");
    // A copy left by an earlier run would make the first Write fail, as an existing target is
    // refused.
    boost::filesystem::remove(target);
    Format_3MF::ThumbnailExternalFile thumbnail(source);
    EXPECT_TRUE(thumbnail.Write(target, nullptr));
    EXPECT_EQ(TrevTest::ReadBytes(target), "picture");
    // The source is changed before the second try. With the same content, a target that was
    // overwritten would look just like one that was kept.
    TrevTest::WriteBytes(source, "another picture");
    EXPECT_FALSE(thumbnail.Write(target, nullptr)) << "an existing target is kept";
    EXPECT_EQ(TrevTest::ReadBytes(target), "picture");
    // The target has to go again, or the ticket's Write would fail because of it and not because
    // its own file is absent.
    boost::filesystem::remove(target);
    // A ticket can be made for a file that doesn't exist. The failure shows when it is written,
    // and must leave no empty target behind.
    Format_3MF::PrintTicketTrevalis ticket(TrevTest::ScratchPath("absent.tbt"));
    EXPECT_FALSE(ticket.Write(target, nullptr));
    EXPECT_FALSE(boost::filesystem::exists(target));
}

TEST(PackageLayout, MetadataGoesBeforeTheResourcesAndComesBack)
{
    auto box = MakeBox();
    std::string const path = TrevTest::ScratchPath("metadata.3mf");
    {
        Format_3MF::ModelFileStlBase model;
        model.AddStl(box.get());
        // The "&" and the "<" have to be escaped in the XML. The script compares the parsed text,
        // so it passes only if they were escaped once and not twice.
        model.metadata.emplace_back("Title", "Box & <co>");
        // An empty value still makes an element, for which ElementTree gives None as the text.
        // Reading must bring it back as an item with an empty string instead of dropping it.
        model.metadata.emplace_back("Designer", "");
        Format_3MF::PackageWrite writer(&model, {});
        ASSERT_TRUE(writer.Write(path));
    }
    auto const check = RunPython(R"(
import sys, zipfile, xml.etree.ElementTree as ET
C = '{http://schemas.microsoft.com/3dmanufacturing/core/2015/02}'
root = ET.fromstring(zipfile.ZipFile(sys.argv[1]).read('3D/3dmodel.model'))
children = [(c.tag[len(C):], c.get('name'), c.text) for c in root]
assert children == [('metadata', 'Title', 'Box & <co>'), ('metadata', 'Designer', None), ('resources', None, None),
                    ('build', None, None)], children
)",
                                 path);
    EXPECT_EQ(check.status, 0) << check.output;

    // Copies names and values out as pairs before the model ends with the lambda. The meshes are
    // of no interest here, but once taken they have to be deleted.
    auto const readBack = [](std::string const& package) {
        Format_3MF::ModelFileStlBase model;
        Format_3MF::PackageRead reader(&model, {});
        EXPECT_TRUE(reader.Read(package));
        for (MStlBase* mesh : model.TakeStls())
            delete mesh;
        std::vector<std::pair<std::string, std::string>> items;
        for (auto const& item : model.metadata)
            items.emplace_back(item.name, item.value);
        return items;
    };
    using Items = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(readBack(path), (Items{{"Title", "Box & <co>"}, {"Designer", ""}}));
    // Another program's package: a metadata element without a name is no item.
    EXPECT_EQ(readBack(MakePackage("skipped-elements")), (Items{{"Title", "Tetra & co"}}));
}
