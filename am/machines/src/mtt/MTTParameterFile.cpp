// The MTT parameter file.
#include "am/machines/mtt/MTTParameterFile.h"

#include "fileio/crypto/EncryptionLevel.h"
#include "fileio/sax/MSAXError.h"
#include "fileio/sax/MSAXReader.h"
#include "fileio/sax/MSAXTagWriter.h"
#include "fileio/sax/SAXReader.h"
#include "fileio/sax/SAXWriter.h"

namespace
{

// Takes the project element and the "MTTParameters" element directly inside it; every other element
// is one of the parameter set's.
class MTTFileRoot : public ISAXPersistHelper
{
public:
    explicit MTTFileRoot(MTTParameters* parameters) : m_parameters(parameters) {}

    bool HandleTag(std::string const& tag, MSAXReader& reader) override
    {
        if (reader.GetNumParentTags() == 0)
            return true;
        if (tag == "MTTParameters" && reader.GetNumParentTags() == 1)
            return true;
        return m_parameters.HandleTag(tag, reader);
    }

private:
    MTTSaxParameters m_parameters;
};

} // namespace

bool SaveMMTParameterFile(char const* path, MTTParameters& parameters)
{
    try
    {
        TrevSAX::SAXWriter writer(nullptr);
        if (!writer.Open(path, TrevSDK::FileIO::Encryption::eEncryptionNone, eSAXCompressionDefault, true))
            return false;
        bool written = false;
        {
            MSAXTagWriter element(writer, "MTTParameters");
            written = MTTSaxParameters(&parameters).Write(writer);
        }
        if (!written)
        {
            // A half-written file never replaces the target.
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

bool LoadMMTParameterFile(char const* path, MTTParameters& parameters)
{
    try
    {
        TrevSAX::SAXReader reader(nullptr);
        MTTFileRoot root(&parameters);
        reader.Parse(path, &root);
        reader.InitHelpersAfterLoading();
        return true;
    }
    catch (TrevSDK::FileIO::MSAXError::MGeneric const&)
    {
        return false;
    }
}
