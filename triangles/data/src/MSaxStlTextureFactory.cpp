/*
 * Writes nothing yet reports success, and returns false for every tag.
 */
#include "triangles/data/MSaxStlTextureFactory.h"

bool MSaxStlTextureFactory::Write(MSAXWriter&) const
{
    return true;
}

bool MSaxStlTextureFactory::HandleTag(std::string const&, MSAXReader&)
{
    return false;
}
