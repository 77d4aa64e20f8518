#pragma once

#include "fileio/crypto/EncryptionLevel.h"
#include "fileio/sax/SAXTypes.h"

#include <string>

class ISAXPersist;

/// Writing one persistent object to a structured file and reading it back in one call.
namespace TrevAM::SaxUtilities
{

/// How WriteFile writes.
struct WriteOptions
{
    /// True: a plain XML file with blobs as Base64 text; false: the SAX layer's archive container.
    bool plainXML = false;
    /// The root element's name; empty keeps the writer's default.
    std::string projectTag;
    /// The namespace prefix declared on the root element.
    std::string namespaceName = "Trev";
    /// The namespace URI declared on the root element.
    std::string namespaceValue = "urn:Trevalis";
    /// The text encoding of the XML.
    TrevSAX::EXMLEncoding xmlEncoding = TrevSAX::eXMLEncodingUTF16;
    /// The encryption level of the archive container (not used for plain XML).
    TrevSDK::FileIO::Encryption::EEncryptionLevel encryptionLevel =
        TrevSDK::FileIO::Encryption::eEncryptionNone;
};

/// Writes `object` (its Write inside the root element) to `path`. The target is replaced only
/// by a complete file: false, the target untouched, when opening, the object's Write or closing
/// fails, or when an object was referenced but never written. Other errors of the SAX layer
/// pass through.
bool WriteFile(std::string const& path, ISAXPersist const& object, WriteOptions const& options);

/// Reads the file at `path` (any container the SAX layer knows) with `object` as the root
/// handler, then lets the loaded helpers initialise. False on any error of the SAX layer; what
/// was read before the error stays in `object`. Other exceptions pass through.
bool ReadFile(std::string const& path, ISAXPersist& object);

} // namespace TrevAM::SaxUtilities
