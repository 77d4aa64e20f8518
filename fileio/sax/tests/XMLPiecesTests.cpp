// A plain XML document handed to the reader in pieces reads as the same document read from its file.

#include "ContainerTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>

namespace
{

using namespace SAXTest;

// Hands `text` to `reader` in pieces of `size` bytes (the whole text for 0).
void ParseInPieces(TrevSAX::SAXReader& reader, ISAXPersistBase* root, std::string const& text, std::size_t size)
{
    reader.BeginPieces(root);
    std::size_t const step = size == 0 ? text.size() : size;
    for (std::size_t at = 0; at < text.size(); at += step)
        reader.ParsePiece(text.data() + at, std::min(step, text.size() - at));
    reader.EndPieces();
    reader.InitHelpersAfterLoading();
}

std::string WriteScene(Scene const& scene, TrevSAX::EXMLEncoding encoding)
{
    std::string const path = TempPath("pieces-scene.xml");
    TrevSAX::SAXWriter writer(nullptr);
    writer.SetXMLEncoding(encoding);
    EXPECT_TRUE(writer.OpenXMLBase64(path.c_str()));
    EXPECT_TRUE(scene.Write(writer));
    EXPECT_TRUE(writer.Close());
    return path;
}

// Notes every element with its number and the text it holds.
struct Recorder : ISAXPersistHelper
{
    TrevSAX::SAXReader* reader = nullptr;
    std::vector<std::string> seen;
    bool HandleTag(std::string const& tag, MSAXReader& from) override
    {
        std::string text;
        from.ReadValue(text);
        seen.push_back(tag + "#" + std::to_string(reader->GetBase().GetNumberOfTags(0)) + "=" + text);
        return true;
    }
};

std::vector<std::string> RecordFile(std::string const& path)
{
    TrevSAX::SAXReader reader(nullptr);
    Recorder root;
    root.reader = &reader;
    reader.Parse(path.c_str(), &root);
    return root.seen;
}

std::vector<std::string> RecordPieces(std::string const& text, std::size_t size)
{
    TrevSAX::SAXReader reader(nullptr);
    Recorder root;
    root.reader = &reader;
    ParseInPieces(reader, &root, text, size);
    return root.seen;
}

// Throws from the element named "stop".
struct Thrower : ISAXPersistHelper
{
    bool HandleTag(std::string const& tag, MSAXReader&) override
    {
        if (tag == "stop")
            throw std::runtime_error("handler");
        return true;
    }
};

} // namespace

TEST(XMLPieces, SceneReadsAsFromItsFileForEveryPieceSize)
{
    for (auto encoding : {TrevSAX::eXMLEncodingUTF8, TrevSAX::eXMLEncodingUTF16})
    {
        Scene const scene = MakeScene();
        std::string const path = WriteScene(scene, encoding);
        std::string const text = ReadFile(path);
        std::vector<std::string> const fromFile = RecordFile(path);
        for (std::size_t size : {std::size_t(1), std::size_t(2), std::size_t(7), std::size_t(4096),
                                 std::size_t(65536), std::size_t(0)})
        {
            SCOPED_TRACE(size);
            Scene read;
            SceneRoot root(read);
            TrevSAX::SAXReader reader(nullptr);
            ParseInPieces(reader, &root, text, size);
            ExpectSameScene(read, scene);
            EXPECT_EQ(RecordPieces(text, size), fromFile);
        }
        std::remove(path.c_str());
    }
}

TEST(XMLPieces, BrokenDocumentsFailAndTheReaderStartsAgain)
{
    struct Row
    {
        char const* text;
        bool failsInPiece; // the parser sees the fault before the end
    };
    for (Row const row : {Row{"<r><a>1</a>", false}, Row{"", false}, Row{"<r><a></b></r>", true},
                          Row{"<r></r><s/>", true}, Row{"<r>&undefined;</r>", true}})
    {
        SCOPED_TRACE(row.text);
        TrevSAX::SAXReader reader(nullptr);
        Recorder root;
        root.reader = &reader;
        std::string const text = row.text;
        reader.BeginPieces(&root);
        if (row.failsInPiece)
        {
            EXPECT_THROW(reader.ParsePiece(text.data(), text.size()), TrevSDK::FileIO::MSAXError::MParse);
        }
        else
        {
            reader.ParsePiece(text.data(), text.size());
            EXPECT_THROW(reader.EndPieces(), TrevSDK::FileIO::MSAXError::MParse);
        }
        // The same reader reads a whole document afterwards.
        EXPECT_EQ(RecordPieces("<r><a>1</a></r>", 3), (std::vector<std::string>{"r#1=", "a#3=1"}));
        Recorder again;
        again.reader = &reader;
        ParseInPieces(reader, &again, "<r><a>1</a></r>", 2);
        EXPECT_EQ(again.seen.size(), 2u);
    }
}

TEST(XMLPieces, HandlerExceptionsPassThroughAndPiecesBeforeBeginAreRefused)
{
    TrevSAX::SAXReader reader(nullptr);
    Thrower root;
    std::string const text = "<r><a/><stop/><b/></r>";
    reader.BeginPieces(&root);
    EXPECT_THROW(reader.ParsePiece(text.data(), text.size()), std::runtime_error);

    TrevSAX::SAXReader fresh(nullptr);
    EXPECT_THROW(fresh.ParsePiece(text.data(), text.size()), TrevSDK::FileIO::MSAXError::MParse);
    EXPECT_THROW(fresh.EndPieces(), TrevSDK::FileIO::MSAXError::MParse);
}

TEST(XMLPieces, DocumentTypeDeclarationsAreRefusedWhereverTheyStandWhenAsked)
{
    // A declaration after a long comment, and one in UTF-16, reach no handler once refused; without the
    // refusal the entity it declares is expanded.
    std::string const declaration = "<!DOCTYPE r [<!ENTITY a \"aaaa\">]>";
    std::string const late =
        "<?xml version=\"1.0\"?><!--" + std::string(200000, ' ') + "-->" + declaration + "<r><a>&a;</a></r>";
    std::string wide = "\xFF\xFE";
    for (char c : declaration + "<r><a>&a;</a></r>")
        wide += std::string{c, '\0'};
    for (std::string const& text : {late, wide})
    {
        for (bool parallel : {false, true})
        {
            TrevSAX::SAXReader refusing(nullptr);
            if (parallel)
                refusing.SetParallelElements({"a"});
            refusing.SetRefuseDocumentType(true);
            Recorder root;
            root.reader = &refusing;
            EXPECT_THROW(ParseInPieces(refusing, &root, text, 4096),
                         TrevSDK::FileIO::MSAXError::MDocumentType);
            EXPECT_TRUE(root.seen.empty());
        }
        EXPECT_EQ(RecordPieces(text, 4096), (std::vector<std::string>{"r#1=", "a#3=aaaa"}));
    }
}
