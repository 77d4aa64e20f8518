/*
 * Saves and loads a persistable object as a SAX file and reports the outcome as a plain bool. SAX
 * errors named in the catch clauses become false, while exceptions of other types pass through to
 * the caller.
 */
#include "am/common/objects/SaxUtilities.h"

#include "fileio/sax/MSAXError.h"
#include "fileio/sax/SAXReader.h"
#include "fileio/sax/SAXWriter.h"

namespace TrevAM::SaxUtilities
{

bool WriteFile(std::string const& path, ISAXPersist const& object, WriteOptions const& options)
{
    try
    {
        TrevSAX::SAXWriter writer(nullptr);
        writer.SetXMLEncoding(options.xmlEncoding);
        if (!options.projectTag.empty())
            writer.SetProjectTag(options.projectTag);
        writer.SetProjectNamespaceName(options.namespaceName);
        writer.SetProjectNamespaceValue(options.namespaceValue);
        bool const opened = options.plainXML ? writer.OpenXMLBase64(path.c_str())
                                             : writer.Open(path.c_str(), options.encryptionLevel,
                                                           eSAXCompressionDefault, true);
        if (!opened)
            return false;
        if (!object.Write(writer))
        {
            // The unfinished file never replaces the target.
            writer.GetBase().Abandon();
            return false;
        }
        // Closing can still fail after every write has succeeded, so its result decides the
        // outcome.
        return writer.Close();
    }
    catch (TrevSDK::FileIO::MSAXError::MMissingReference const&)
    {
        return false;
    }
}

// On false, whatever the handlers stored before the error is still in the object; nothing here
// rolls it back.
bool ReadFile(std::string const& path, ISAXPersist& object)
{
    try
    {
        TrevSAX::SAXReader reader(nullptr);
        reader.Parse(path.c_str(), &object);
        // Reached only when Parse did not throw.
        reader.InitHelpersAfterLoading();
        return true;
    }
    catch (TrevSDK::FileIO::MSAXError::MGeneric const&)
    {
        return false;
    }
}

} // namespace TrevAM::SaxUtilities
