#include "am/buildparams/Documents.h"

#include "fileio/sax/MSAXError.h"
#include "fileio/sax/MSAXReader.h"
#include "fileio/sax/SAXDocument.h"

#include <memory>

namespace GenericBuildParameters
{

namespace
{
constexpr char const* kNamespaceName = "Trev";
constexpr char const* kNamespaceValue = "urn:Trevalis";
constexpr auto kArchiveEncryption = static_cast<TrevSDK::FileIO::Encryption::EEncryptionLevel>(1);

// The reader offers the document's root element itself to the object it parses into; this one takes
// it and hands the root element's children to the caller's root handler (calling its SetDefaults).
class DocumentRoot : public ISAXPersist
{
public:
    DocumentRoot(ISAXPersist* root, std::string const& rootName) : m_root(root), m_rootName(rootName) {}

    bool HandleTag(std::string const& tag, MSAXReader& reader) override
    {
        if (!reader.GetParentTag(1).empty())
            return false; // only one root element
        // Another kind of document (the other database, a project) must not be read as this one.
        std::size_t const colon = tag.rfind(':');
        std::string const local = colon == std::string::npos ? tag : tag.substr(colon + 1);
        if (local != m_rootName)
            throw TrevSDK::FileIO::MSAXError::MStopParsing(
                "the document's root element is \"" + tag + "\", not \"" + m_rootName + "\"", 524);
        reader.PushTagHandler(m_root);
        return true;
    }

private:
    ISAXPersist* m_root;
    std::string m_rootName;
};
} // namespace

bool SaveDocument(std::string const& path, bool archive, std::string const& rootName, RootHandlerFactory const& factory)
{
    return TrevSAX::SaveSAXDocument(
        [&](TrevSAX::SAXWriter& writer) {
            writer.SetProjectTag(rootName);
            writer.SetProjectNamespaceName(kNamespaceName);
            writer.SetProjectNamespaceValue(kNamespaceValue);
            return archive ? writer.Open(path.c_str(), kArchiveEncryption, eSAXCompressionDefault, true)
                           : writer.OpenXMLBase64(path.c_str());
        },
        [&](TrevSAX::SAXWriter& writer) {
            std::unique_ptr<ISAXPersist> root(factory());
            return root && root->Write(writer);
        });
}

bool LoadDocument(std::string const& path, std::string const& rootName, RootHandlerFactory const& factory,
                  std::string* errorText)
{
    std::unique_ptr<ISAXPersist> root(factory());
    if (!root)
        return false;
    DocumentRoot document(root.get(), rootName);
    return TrevSAX::LoadSAXDocument(path.c_str(), &document, errorText);
}

} // namespace GenericBuildParameters
