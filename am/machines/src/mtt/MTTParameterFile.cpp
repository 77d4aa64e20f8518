// The MTT parameter file.
#include "am/machines/mtt/MTTParameterFile.h"

#include "fileio/crypto/EncryptionLevel.h"
#include "fileio/sax/MSAXReader.h"
#include "fileio/sax/MSAXTagWriter.h"
#include "fileio/sax/SAXDocument.h"

namespace
{

// Takes the project element and the "MTTParameters" element directly inside it; every other element
// is one of the parameter set's.
class MTTFileRoot : public ISAXPersistHelper
{
public:
    explicit MTTFileRoot(MTTParameters* parameters) : m_parameters(parameters) {}

    // Returning true without pushing a handler keeps this object in charge of the children, so the
    // parameter elements two levels down arrive here and are passed on.
    bool HandleTag(std::string const& tag, MSAXReader& reader) override
    {
        if (reader.GetNumParentTags() == 0)
            return true;
        // The depth test limits this to the wrapper; the same name further down goes to the
        // parameter handler.
        if (tag == "MTTParameters" && reader.GetNumParentTags() == 1)
            return true;
        return m_parameters.HandleTag(tag, reader);
    }

private:
    MTTSaxParameters m_parameters;
};

} // namespace

// The result of Write is obtained before the element object is destroyed and closes the wrapper.
bool SaveMMTParameterFile(char const* path, MTTParameters& parameters)
{
    return TrevSAX::SaveSAXDocument(
        [&](TrevSAX::SAXWriter& writer) {
            return writer.Open(path, TrevSDK::FileIO::Encryption::eEncryptionNone, eSAXCompressionDefault, true);
        },
        [&](TrevSAX::SAXWriter& writer) {
            MSAXTagWriter element(writer, "MTTParameters");
            return MTTSaxParameters(&parameters).Write(writer);
        });
}

// Fills the caller's structure directly: elements that the file lacks keep their former values,
// and a failed load may have changed some already.
bool LoadMMTParameterFile(char const* path, MTTParameters& parameters)
{
    MTTFileRoot root(&parameters);
    return TrevSAX::LoadSAXDocument(path, &root);
}
