#pragma once

#include "fileio/sax/MSAXReader.h"
#include "triangles/data/attributes/MStlTexture.h"
#include "triangles/data/mesh/MRegisteredObjects.h"

#include <cstdint>
#include <string>

namespace TrevAM::TextureReferences
{

using TextureRegistry = MMapRegisteredObjects<MRegisteredID<MStlTexture>, MStlTexture>;

// A texture named by index in a "Texture" element, kept until the reader resolves references.
struct Pending
{
    ISAXReference*& reference;
    bool& isPending;
};

// Reads the current "Texture" element; a readable index is kept and the owner is queued for resolving.
inline void ReadElement(MSAXReader& reader, ISAXPersistBase* owner, Pending pending)
{
    std::string text;
    if (!reader.ReadValue(text))
        return;
    unsigned index = 0;
    MStreamTextIn in(text);
    in >> index;
    if (in.fail())
        return;
    pending.reference = reinterpret_cast<ISAXReference*>(static_cast<std::uintptr_t>(index));
    pending.isPending = true;
    reader.AddToReferenceResolver(owner);
}

// The texture the kept index stands for (none where it does not resolve); clears the pending state.
inline MStlTexture* Resolve(MSAXReader& reader, Pending pending)
{
    pending.isPending = false;
    ISAXReference* reference = pending.reference;
    if (!reader._ResolveReference(reference))
        return nullptr;
    return dynamic_cast<MStlTexture*>(reference);
}

// The registered texture of an undo record's id; 0 or an unknown id is none.
inline MStlTexture* FindRegistered(unsigned long id)
{
    if (id == 0)
        return nullptr;
    auto* record = TextureRegistry::GetObjectMap().FindRecord(MRegisteredID<MStlTexture>(id));
    return record != nullptr ? record->m_object : nullptr;
}

// The id an undo record stores for a texture; 0 for none.
inline unsigned long RegisteredId(MStlTexture* texture)
{
    return texture != nullptr ? TextureRegistry::GetObjectMap().RegisterObject(texture)->m_id.m_value : 0;
}

} // namespace TrevAM::TextureReferences
