#include "am/buildparams/Documents.h"

#include "fileio/sax/MSAXError.h"
#include "fileio/sax/MSAXReader.h"
#include "fileio/sax/SAXReader.h"
#include "fileio/sax/SAXWriter.h"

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
    explicit DocumentRoot(ISAXPersist* root) : m_root(root) {}

    bool HandleTag(std::string const& tag, MSAXReader& reader) override
    {
        (void)tag;
        if (!reader.GetParentTag(1).empty())
            return false; // only one root element
        reader.PushTagHandler(m_root);
        return true;
    }

private:
    ISAXPersist* m_root;
};
} // namespace

bool SaveDocument(std::string const& path, bool archive, std::string const& rootName, RootHandlerFactory const& factory)
{
    try
    {
        TrevSAX::SAXWriter writer{std::shared_ptr<TrevSAX::SAXContexts::ISAXContext>()};
        writer.SetProjectTag(rootName);
        writer.SetProjectNamespaceName(kNamespaceName);
        writer.SetProjectNamespaceValue(kNamespaceValue);
        bool const opened = archive ? writer.Open(path.c_str(), kArchiveEncryption, eSAXCompressionDefault, true)
                                    : writer.OpenXMLBase64(path.c_str());
        if (!opened)
            return false;
        bool written = false;
        {
            std::unique_ptr<ISAXPersist> root(factory());
            written = root && root->Write(writer);
        }
        if (!written)
        {
            // Nothing of a half-written document may replace what the target holds.
            writer.GetBase().Abandon();
            return false;
        }
        return writer.Close();
    }
    catch (TrevSDK::FileIO::MSAXError::MMissingReference const&)
    {
        return false;
    }
}

bool LoadDocument(std::string const& path, RootHandlerFactory const& factory)
{
    std::unique_ptr<ISAXPersist> root(factory());
    if (!root)
        return false;
    try
    {
        TrevSAX::SAXReader reader{std::shared_ptr<TrevSAX::SAXContexts::ISAXContext>()};
        DocumentRoot document(root.get());
        reader.Parse(path.c_str(), &document);
        reader.InitHelpersAfterLoading();
        return true;
    }
    catch (TrevSDK::FileIO::MSAXError::MGeneric const&)
    {
        return false;
    }
}

} // namespace GenericBuildParameters
