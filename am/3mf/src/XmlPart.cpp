#include "XmlPart.h"

#include "MeshLeafValues.h"

#include "am/3mf/Exception.h"
#include "am/common/objects/SaxUtilities.h"
#include "fileio/sax/MSAXError.h"
#include "fileio/sax/SAXReader.h"

#include <exception>
#include <fstream>

namespace Format_3MF
{
namespace
{

// How much of a part's start is searched for a document type declaration: it must come before the
// root element, and the prolog of a part is short.
constexpr std::size_t PrologLimit = 65536;

// The start of a part as 8-bit text: UTF-16 (either order, told by its byte-order mark or by a
// zero byte among the first two) loses its high bytes, which keeps every ASCII markup character.
std::string NarrowProlog(std::string bytes)
{
    if (bytes.size() >= 2 && (bytes[0] == '\0' || bytes[1] == '\0' ||
                              (static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE) ||
                              (static_cast<unsigned char>(bytes[0]) == 0xFE && static_cast<unsigned char>(bytes[1]) == 0xFF)))
    {
        std::string narrow;
        for (char c : bytes)
            if (c != '\0')
                narrow += c;
        return narrow;
    }
    return bytes;
}

// The first PrologLimit bytes of the file, as NarrowProlog gives them.
std::string ReadProlog(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string bytes(PrologLimit, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return NarrowProlog(std::move(bytes));
}

std::string DocumentTypeMessage(std::string const& partName)
{
    return "3mf part \"" + partName + "\" holds a document type declaration";
}

std::string ParseFailureMessage(std::string const& partName)
{
    return "3mf part \"" + partName + "\" could not be parsed";
}

// True when the prolog (everything before the root element) holds "<!DOCTYPE". Comments and
// processing instructions are stepped over.
bool HasDocumentType(std::string const& text)
{
    std::size_t at = 0;
    while ((at = text.find('<', at)) != std::string::npos)
    {
        if (text.compare(at, 4, "<!--") == 0)
        {
            std::size_t const end = text.find("-->", at + 4);
            if (end == std::string::npos)
                return false;
            at = end + 3;
        }
        else if (text.compare(at, 2, "<?") == 0)
        {
            std::size_t const end = text.find("?>", at + 2);
            if (end == std::string::npos)
                return false;
            at = end + 2;
        }
        else
            return text.compare(at, 9, "<!DOCTYPE") == 0 || text.compare(at, 2, "<!") == 0;
    }
    return false;
}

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
    // Package parts never carry a document type declaration; one could expand entities without bound.
    if (HasDocumentType(ReadProlog(path)))
        throw Exception(DocumentTypeMessage(partName));
    if (!TrevAM::SaxUtilities::ReadFile(path, root))
        throw Exception(ParseFailureMessage(partName));
}

void ReadXmlPart(PartSource const& source, std::string const& partName, ISAXPersist& root)
{
    TrevSAX::SAXReader reader(nullptr);
    // A mesh's vertex and triangle lists and the slices of a stack make up nearly all of a large part:
    // their content is parsed on worker threads.
    // Plain vertices and triangles are made into numbers there as well.
    reader.SetParallelElements({"vertices", "triangles", "slicestack"},
                               std::make_shared<MeshLeafConverter>());
    // The start of the text is held back until the prolog can be checked.
    std::string prolog;
    bool parsing = false;
    std::exception_ptr failure;
    auto const begin = [&] {
        if (HasDocumentType(NarrowProlog(prolog.substr(0, PrologLimit))))
            throw Exception(DocumentTypeMessage(partName));
        reader.BeginPieces(&root);
        parsing = true;
        reader.ParsePiece(prolog.data(), prolog.size());
        std::string().swap(prolog);
    };
    source([&](unsigned char const* data, std::size_t n) {
        if (failure)
            return;
        try
        {
            char const* const text = reinterpret_cast<char const*>(data);
            if (parsing)
                reader.ParsePiece(text, n);
            else
            {
                prolog.append(text, n);
                if (prolog.size() >= PrologLimit)
                    begin();
            }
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
        if (!parsing)
            begin();
        reader.EndPieces();
        reader.InitHelpersAfterLoading();
    }
    catch (TrevSDK::FileIO::MSAXError::MGeneric const&)
    {
        throw Exception(ParseFailureMessage(partName));
    }
}

} // namespace Format_3MF
