#include "triangles/data/persistence/MSaxStlTextureFactory.h"

bool MSaxStlTextureFactory::Write(MSAXWriter&) const
{
    return true;
}

bool MSaxStlTextureFactory::HandleTag(std::string const&, MSAXReader&)
{
    return false;
}
