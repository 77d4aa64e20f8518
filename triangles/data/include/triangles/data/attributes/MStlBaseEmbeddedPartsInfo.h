#pragma once

#include "triangles/data/mesh/MStlCallback.h"
#include "triangles/data/persistence/MStlBaseDependenciesSax.h"

#include <memory>
#include <string>
#include <vector>

class MStlBase;

// The parts embedded in a mesh, as a dependency of the mesh that persists itself as the element
// "EmbeddedPartInfo". This form keeps each part's label; which triangles belong to a part is not kept
// yet (a stored "TriangleInfo" is passed over when read).
class MStlBaseEmbeddedPartsInfo : public IStlDependencySax, public MStlCallback
{
public:
    // One embedded part of a mesh.
    class MPart
    {
    public:
        // A part of `mesh` (not owned), labelled with the mesh's name.
        explicit MPart(MStlBase* mesh);
        void SetLabel(std::string const& label) { _label = label; }
        std::string GetLabel() const { return _label; }
        MStlBase* GetStl() const { return _mesh; }

    private:
        MStlBase* _mesh;
        std::string _label;
    };

    // The mesh's embedded-parts info: the object in its slot (null when the slot holds another kind);
    // when the slot is empty, null, or with `create` a new info that the mesh owns from then on.
    static MStlBaseEmbeddedPartsInfo* GetDependency(MStlBase* mesh, bool create);
    // Deletes the mesh's embedded-parts info, if any, and empties its slot.
    static void DeleteDependency(MStlBase* mesh);

    // No parts; registers with the mesh's dependency persistence list and follows the mesh being cleared
    // (event 7), which deletes every part.
    explicit MStlBaseEmbeddedPartsInfo(MStlBase* mesh);
    ~MStlBaseEmbeddedPartsInfo() override;

    // A new part appended to the list (owned by the info).
    MPart* AddEmbeddedPart();
    unsigned long GetNumParts() const { return static_cast<unsigned long>(_parts.size()); }
    // The part at `index` (below GetNumParts()).
    MPart* GetEmbeddedPart(unsigned long index) { return _parts[index].get(); }
    MPart const* GetEmbeddedPart(unsigned long index) const { return _parts[index].get(); }
    // Deletes every part.
    void _Clear() { _parts.clear(); }

    void _OnStlBaseEvent(MStlCallBackEventID id, MStlCallBackEventParameters const& parameters) override;

    // "EmbeddedPartInfo".
    std::string GetDependencyTagSax() const override;
    // Pushes the reader of the element's content (the reader owns it); true.
    bool PushTagHandlerSax(MSAXReader& reader, MSaxStlOptions const& options) override;
    // One "Part" element with its "Name" per part, in list order; false when a write failed.
    bool WriteSax(MSAXWriter& writer, MSaxStlOptions const& options) const override;

private:
    std::vector<std::unique_ptr<MPart>> _parts;
};

// The process-wide parser of "EmbeddedPartInfo": it makes a mesh's embedded-parts info when the element
// is read. One static instance lives from the library's load to its unload.
class MStlBaseEmbeddedPartsInfoSaxParser : public IStlDependencySaxParser
{
public:
    MStlBaseEmbeddedPartsInfoSaxParser() : IStlDependencySaxParser("EmbeddedPartInfo") {}

protected:
    IStlDependencySax* _CreateDependency(MStlBase* mesh) override;
};
