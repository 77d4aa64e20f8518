// Loads one XML file into the document tree and frees it: the unit that time_xml.py times.

#include "server/xml/XMLDocument.h"

#include "fileio/sax/MSAXError.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    try
    {
        auto const document = LoadXMLDocument(argv[1]);
        if (document == nullptr)
        {
            std::fprintf(stderr, "%s: cannot open\n", argv[1]);
            return 1;
        }
        return document->GetDocumentRoot() != nullptr ? 0 : 1;
    }
    catch (TrevSDK::FileIO::MSAXError::MParse const&)
    {
        std::fprintf(stderr, "%s: not well-formed\n", argv[1]);
        return 1;
    }
}
