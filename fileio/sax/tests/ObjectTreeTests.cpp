// An object tree written through the tag writer, text streams, references and
// blobs, then read back through the reader front.

#include "fileio/sax/MSAXError.h"
#include "fileio/sax/MSAXTagWriter.h"
#include "fileio/sax/SAXProjectTag.h"
#include "fileio/sax/SAXReader.h"
#include "fileio/sax/SAXWriter.h"

#include "SAXTestSupport.h"
#include "SceneFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

using SAXTest::ExpectSameScene;
using SAXTest::MakeScene;
using SAXTest::Part;
using SAXTest::Scene;

// Has no state of its own. The parameter is the encoding, so each TEST_P on it runs once per
// encoding.
class ObjectTreeRoundTrip : public ::testing::TestWithParam<TrevSAX::EXMLEncoding>
{
};

TEST_P(ObjectTreeRoundTrip, WritesWellFormedXmlAndReadsTheSameObjects)
{
    Scene const scene = MakeScene();
    // Each encoding has its own file name, so the two runs never share a file.
    std::string const path =
        SAXTest::TempPath(GetParam() == TrevSAX::eXMLEncodingUTF8 ? "tree8.xml" : "tree16.xml");
    TrevSAX::SAXWriter writer(nullptr);
    // Encoding and project tag are set before the open, because the first open fixes them for the
    // writer.
    writer.SetXMLEncoding(GetParam());
    writer.SetProjectTag(""); // the scene is the document element
    ASSERT_TRUE(writer.OpenXMLBase64(path.c_str()));
    ASSERT_TRUE(scene.Write(writer));
    // Close has to succeed before the file is checked or read, since it ends the document and
    // reports references that were never satisfied.
    ASSERT_TRUE(writer.Close());
    // An independent parser checks the file where xmllint is installed. Elsewhere this step is
    // skipped and the round trip still runs.
    if (SAXTest::HaveTool("xmllint"))
    {
        std::string output;
        EXPECT_EQ(SAXTest::Run("xmllint --noout " + path, &output), 0) << output;
    }

    Scene read;
    TrevSAX::SAXReader reader(nullptr);
    reader.Parse(path.c_str(), &read);
    ExpectSameScene(read, scene);
    // Ids start at 1, which leaves 0 free to stand for a null reference.
    EXPECT_EQ(read.parts[0]->read_id, 1u);
    std::remove(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(Encodings, ObjectTreeRoundTrip,
                         ::testing::Values(TrevSAX::eXMLEncodingUTF8, TrevSAX::eXMLEncodingUTF16),
                         [](auto const& info) {
                             // Gives the runs readable names. Without this, googletest would
                             // number them.
                             return info.param == TrevSAX::eXMLEncodingUTF8 ? "UTF8" : "UTF16";
                         });

} // namespace

TEST(ObjectTree, ExactTextOfValuesAttributesAndReferences)
{
    Scene scene;
    scene.title = "t";
    scene.parts.push_back(std::make_unique<Part>());
    scene.parts[0]->name = "n";
    scene.parts[0]->weight = 0.5;
    scene.parts[0]->visible = true;
    scene.parts[0]->priority = 5;
    SAXTest::BlobStore blobs;
    SAXTest::StringXMLWriter xml(TrevSAX::eXMLEncodingUTF8);
    SAXTest::TestSAXWriter writer(xml, blobs);
    ASSERT_TRUE(scene.Write(writer));
    ASSERT_TRUE(writer.Close());
    // The numeric attribute keeps the trailing blank of its stream form, while element text is
    // trimmed. A null buddy is written as 0. An empty point list still makes a blob of 4 bytes,
    // its count, hence the 4 in Points.
    EXPECT_EQ(xml.m_output, "<Scene><Title>t</Title><Part priority=\"5 \"><id>1</id><Name>n</Name>"
                            "<Weight>0.5</Weight><Visible>true</Visible><Buddy>0</Buddy>"
                            "<Points>0 4 blob_1</Points></Part></Scene>");
}

// A reference may point to an object written later, as the first part's buddy does in the Python
// test below, so only Close can tell that a target never came.
TEST(ObjectTree, MissingReferenceMakesCloseThrow)
{
    Scene scene = MakeScene();
    Part outsider;
    scene.parts[1]->buddy = &outsider; // referenced, never written
    SAXTest::BlobStore blobs;
    SAXTest::StringXMLWriter xml(TrevSAX::eXMLEncodingUTF8);
    SAXTest::TestSAXWriter writer(xml, blobs);
    scene.Write(writer);
    try
    {
        writer.Close();
        // Reached only when Close returns normally, which would be a failure.
        FAIL() << "no exception";
    }
    catch (TrevSDK::FileIO::MSAXError::MMissingReference const& error)
    {
        // The error holds the address of the ISAXReference part of the object. That can differ
        // from the address of the Part itself, so the pointer is cast to that base before it
        // becomes void.
        EXPECT_EQ(error.m_object, static_cast<void const*>(static_cast<ISAXReference const*>(&outsider)));
        EXPECT_EQ(error.GetCode(), 536u);
    }
}

TEST(ObjectTree, FailedBlobWriteIsReported)
{
    Scene const scene = MakeScene();
    SAXTest::BlobStore blobs;
    SAXTest::StringXMLWriter xml(TrevSAX::eXMLEncodingUTF8);
    SAXTest::TestSAXWriter writer(xml, blobs);
    writer.m_blob_fail_after = 6;
    // The failure must already show in the result of Write, so a caller does not have to wait for
    // Close to learn of it.
    EXPECT_FALSE(scene.Write(writer));
}

// Id 42 belongs to no object in the document. Parsing still succeeds, and both the pointer and the
// stored reference end as null rather than keeping the raw id.
TEST(ObjectTree, UnknownReferenceResolvesToNull)
{
    std::string const doc = "<Scene><Part><id>1</id><Buddy>42</Buddy>"
                            "<Points>0 4 p</Points></Part></Scene>";
    // Four zero bytes are a count of 0 points, which agrees with the length 4 in the Points
    // element.
    SAXTest::BlobStore blobs{{"p", {0, 0, 0, 0}}};
    Scene read;
    SAXTest::TestSAXReader reader(&blobs);
    reader.ParseText(doc, &read);
    ASSERT_EQ(read.parts.size(), 1u);
    EXPECT_EQ(read.parts[0]->buddy, nullptr);
    EXPECT_EQ(read.parts[0]->buddy_ref, nullptr);
}

TEST(ObjectTree, OversizedBlobCountIsAFormatError)
{
    std::string const doc = "<Scene><Part><Points>0 8 p</Points></Part></Scene>";
    // The little-endian count is 2147483647, yet only 4 bytes follow it, room for a single point.
    // The reader must report a format error instead of trusting the count.
    SAXTest::BlobStore blobs{{"p", {char(0xFF), char(0xFF), char(0xFF), char(0x7F), 0, 0, 0, 0}}};
    Scene read;
    SAXTest::TestSAXReader reader(&blobs);
    EXPECT_THROW(reader.ParseText(doc, &read), TrevSDK::FileIO::MSAXError::MParse);
}

// Data made by an independent program catches mistakes that the writer and reader share and that a
// round trip would hide.
TEST(ObjectTree, FileWrittenByPythonReadsIntoTheSameObjects)
{
    // MakeScene and the script must describe the same scene, so a change to one needs the same
    // change in the other. For i = 1 the script packs 4 points of 4 bytes after a 4-byte count, so
    // its Points text is 0 20 blob1.
    Scene const expected = MakeScene();
    std::string const xml_path = SAXTest::TempPath("python_tree.xml");
    std::string const blob_prefix = SAXTest::TempPath("python_blob_");
    // python3's xml.etree writes the same elements; struct writes the blobs.
    std::string const script = R"PY(
import struct, sys
import xml.etree.ElementTree as ET
xml_path, blob_prefix = sys.argv[1], sys.argv[2]
scene = ET.Element('Scene')
ET.SubElement(scene, 'Title').text = 'Plate <1> & "co" \u00e9\u20ac'
for i in range(3):
    part = ET.SubElement(scene, 'Part', {'priority': str(10 - i)})
    ET.SubElement(part, 'id').text = str(i + 1)
    ET.SubElement(part, 'Name').text = "part %d 'quoted'" % i
    ET.SubElement(part, 'Weight').text = repr(0.1 * (i + 1) + 1e-9)
    ET.SubElement(part, 'Visible').text = 'false' if i == 1 else 'true'
    ET.SubElement(part, 'Buddy').text = {0: '3', 1: '0', 2: '1'}[i]
    points = [i, -i, 1 << 30, -(1 << 30)]
    data = struct.pack('<I', len(points)) + struct.pack('<%di' % len(points), *points)
    open(blob_prefix + str(i), 'wb').write(data)
    ET.SubElement(part, 'Points').text = '0 %d blob%d' % (len(data), i)
ET.ElementTree(scene).write(xml_path, encoding='utf-8', xml_declaration=True)
)PY";
    std::string const script_path = SAXTest::TempPath("write_tree.py");
    SAXTest::WriteFile(script_path, script);
    std::string output;
    // ASSERT ends the test here if the script fails, as the steps below need its files.
    ASSERT_EQ(SAXTest::Run(std::string(TREV_PYTHON3) + " " + script_path + " " + xml_path + " " + blob_prefix,
                           &output),
              0)
        << output;
    SAXTest::BlobStore blobs;
    for (int i = 0; i < 3; ++i)
    {
        std::string const bytes = SAXTest::ReadFile(blob_prefix + std::to_string(i));
        // The key is the bare name that the Points text uses, without the path prefix of the file
        // on disk.
        blobs["blob" + std::to_string(i)] = std::vector<char>(bytes.begin(), bytes.end());
        std::remove((blob_prefix + std::to_string(i)).c_str());
    }
    Scene read;
    SAXTest::TestSAXReader reader(&blobs);
    reader.Parse(xml_path.c_str(), &read);
    ExpectSameScene(read, expected);
    std::remove(xml_path.c_str());
    std::remove(script_path.c_str());
}

// These strings go into the document element of saved files, so changing one changes the file
// format.
TEST(ObjectTree, ProjectElementDefaults)
{
    EXPECT_STREQ(TrevSAX::gp_project_file_tag, "ProjectFile");
    EXPECT_STREQ(TrevSAX::gp_project_namespace_name, "trev");
    EXPECT_STREQ(TrevSAX::gp_project_namespace_value, "urn:trevalis");
}
