#include "XmlPart.h"

#include "MeshElementFault.h"
#include "MeshLeafValues.h"

#include "am/3mf/Exception.h"
#include "am/common/objects/SaxUtilities.h"
#include "fileio/sax/MSAXError.h"
#include "fileio/sax/SAXReader.h"

#include <exception>
#include <fstream>
#include <vector>

namespace Format_3MF
{
namespace
{

// Files are handed to the parser in pieces of this size.
constexpr std::size_t FilePiece = 65536;

std::string DocumentTypeMessage(std::string const& partName)
{
    return "3mf part \"" + partName + "\" holds a document type declaration";
}

std::string ParseFailureMessage(std::string const& partName)
{
    return "3mf part \"" + partName + "\" could not be parsed";
}

// Reads the part's text from `source` (see ReadXmlPart); with `parallel` the mesh and slice lists are
// parsed on worker threads.
void ParseXmlPart(PartSource const& source, std::string const& partName, ISAXPersist& root, bool parallel);

} // namespace

bool WriteXmlPart(std::string const& path, std::string const& rootTag, ISAXPersist const& root,
                  PackageWriteContext const* ctx)
{
    TrevAM::SaxUtilities::WriteOptions options;
    options.plainXML = true;
    options.projectTag = rootTag;
    options.namespaceName.clear();
    options.namespaceValue.clear();
    options.xmlEncoding = ctx != nullptr && ctx->unofficial.utf16 ? TrevSAX::eXMLEncodingUTF16
                                                                  : TrevSAX::eXMLEncodingUTF8;
    return TrevAM::SaxUtilities::WriteFile(path, root, options);
}

void ReadXmlPart(std::string const& path, std::string const& partName, ISAXPersist& root)
{
    if (!std::ifstream(path, std::ios::binary))
        throw Exception(ParseFailureMessage(partName));
    // The parts read from a file are the small ones (content types, relationships): one parser does.
    ParseXmlPart(
        [&](PartPieces const& pieces) {
            std::ifstream in(path, std::ios::binary);
            if (!in)
                throw Exception(ParseFailureMessage(partName));
            std::vector<char> buffer(FilePiece);
            while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0)
                pieces(reinterpret_cast<unsigned char const*>(buffer.data()),
                       static_cast<std::size_t>(in.gcount()));
            if (in.bad())
                throw Exception(ParseFailureMessage(partName));
        },
        partName, root, false);
}

void ReadXmlPart(PartSource const& source, std::string const& partName, ISAXPersist& root)
{
    ParseXmlPart(source, partName, root, true);
}

namespace
{

void ParseXmlPart(PartSource const& source, std::string const& partName, ISAXPersist& root, bool parallel)
{
    TrevSAX::SAXReader reader(nullptr);
    // A mesh's vertex and triangle lists and the slices of a stack make up nearly all of a large part:
    // their content is parsed on worker threads.
    // Plain vertices and triangles are made into numbers there as well.
    if (parallel)
        reader.SetParallelElements({"vertices", "triangles", "slicestack"},
                                   std::make_shared<MeshLeafConverter>());
    // Package parts never carry a document type declaration; one could expand entities without bound.
    // The parser refuses it wherever it stands, before anything in it is declared.
    reader.SetRefuseDocumentType(true);
    std::exception_ptr failure;
    reader.BeginPieces(&root);
    source([&](unsigned char const* data, std::size_t n) {
        if (failure)
            return;
        try
        {
            reader.ParsePiece(reinterpret_cast<char const*>(data), n);
        }
        catch (...)
        {
            failure = std::current_exception();
        }
    });
    try
    {
        if (failure)
            std::rethrow_exception(failure);
        reader.EndPieces();
        reader.InitHelpersAfterLoading();
    }
    catch (MeshElementFault const& fault)
    {
        throw Exception(fault.Text(FindMeshElementLine(source, fault.place)));
    }
    catch (TrevSDK::FileIO::MSAXError::MDocumentType const&)
    {
        throw Exception(DocumentTypeMessage(partName));
    }
    catch (TrevSDK::FileIO::MSAXError::MGeneric const&)
    {
        throw Exception(ParseFailureMessage(partName));
    }
}

} // namespace

} // namespace Format_3MF
