#pragma once

#include "triangles/data/masks/MDataMask.h"
#include "triangles/data/mesh/MStlCallback.h"
#include "triangles/data/mesh/MValidity.h"
#include "triangles/data/persistence/MStlBaseDependenciesSax.h"

#include <memory>
#include <string>
#include <vector>

class MStlBase;
class MStlSurface;
class MStlTriangle;

// The parts embedded in a mesh: named subsets of its triangles, decided per triangle or, for triangles
// that leave it to their surface, per surface. A dependency of the mesh that persists itself as the
// element "EmbeddedPartInfo", follows triangles taking the state of others (event 6) and copies itself
// onto the target of a mesh copy (event 8).
class MStlBaseEmbeddedPartsInfo : public IStlDependencySax, public MStlCallback
{
public:
    // A 2-bit membership value. At a triangle: 0 out, 1 as its surface says, 2 in, 3 in with the flag.
    // At a surface: 0 out, 1 or 2 in, 3 in with the flag.
    enum eInfo : unsigned char
    {
        eNotInPart = 0,
        eAsSurface = 1,
        eInPart = 2,
        eInPartFlagged = 3
    };

    // One embedded part of a mesh.
    class MPart
    {
    public:
        // A part of `mesh` (not owned) with surface values (all 0), no triangle values, labelled with the
        // mesh's name; its cached triangle count follows the mesh's validity field 1.
        explicit MPart(MStlBase* mesh);
        ~MPart();
        MPart(MPart const&) = delete;
        MPart& operator=(MPart const&) = delete;

        // Makes the triangle values (all 1) when they do not exist.
        void _CreateTriangleMask();
        bool HasTriangleValues() const { return _triangles != nullptr; }

        // Puts the triangle into the part (value 2, or 3 with the flag); nothing when it is in already.
        void AddTriangle(MStlTriangle const& triangle, bool flag);
        // Whether the triangle is in the part; `flag` receives its membership flag (untouched when not).
        bool HasTriangle(MStlTriangle const& triangle, bool& flag) const;
        // Takes the triangle out of the part (value 0); nothing when it is not in.
        void RemoveTriangle(MStlTriangle const& triangle);

        void SetLabel(std::string const& label) { _label = label; }
        std::string GetLabel() const { return _label; }
        MStlBase* GetStl() const { return _mesh; }

        // The triangle's raw value; the triangle values must exist. SetInfo leaves the cached count.
        eInfo GetInfo(MStlTriangle const& triangle) const;
        void SetInfo(MStlTriangle const& triangle, eInfo const& value);
        // The same by triangle mask index (compact and on-disk storage persist by index).
        eInfo GetInfo(unsigned long index) const;
        void SetInfo(unsigned long index, eInfo const& value);
        // The surface's value (0 to 3).
        eInfo GetSurfaceInfo(MStlSurface const& surface) const;
        void SetSurfaceInfo(MStlSurface const& surface, eInfo const& value);

        // The number of triangles of the mesh's main feature in the part (recounted when out of date).
        unsigned long GetNumTriangles() const;
        // With triangle values: `to` takes the value of `from` (both of this part's mesh).
        void CopyTriangleInfo(MStlTriangle const* from, MStlTriangle const* to);
        // Marks the cached count out of date.
        void _InvalidateCount() { _countValid.Invalidate(); }

    private:
        MStlBase* _mesh;
        std::unique_ptr<MDataMaskBits<MStlTriangle>> _triangles;
        std::unique_ptr<MDataMaskBits<MStlSurface>> _surfaces;
        std::string _label;
        mutable unsigned long _count = 0;
        mutable MValidityBit _countValid;
    };

    // The mesh's embedded-parts info: the object in its slot (null when the slot holds another kind);
    // when the slot is empty, null, or with `create` a new info that the mesh owns from then on.
    static MStlBaseEmbeddedPartsInfo* GetDependency(MStlBase* mesh, bool create);
    // Deletes the mesh's embedded-parts info, if any, and empties its slot.
    static void DeleteDependency(MStlBase* mesh);

    // No parts; registers with the mesh's dependency persistence list and enables the mesh events 6, 7,
    // 0 and 8.
    explicit MStlBaseEmbeddedPartsInfo(MStlBase* mesh);
    ~MStlBaseEmbeddedPartsInfo() override;

    // A new part appended to the list (owned by the info).
    MPart* AddEmbeddedPart();
    unsigned long GetNumParts() const { return static_cast<unsigned long>(_parts.size()); }
    // The part at `index` (below GetNumParts()).
    MPart* GetEmbeddedPart(unsigned long index) { return _parts[index].get(); }
    MPart const* GetEmbeddedPart(unsigned long index) const { return _parts[index].get(); }
    // Whether copies of the mesh (event 8) receive the parts.
    void EnableCloning(bool enable);
    // Deletes every part.
    void _Clear() { _parts.clear(); }
    // Appends copies of the source's parts, mapped through the active cloner of (source mesh, this
    // info's mesh); nothing when no such cloner runs.
    void _OnClone(MStlBaseEmbeddedPartsInfo const& source);

    void _OnStlBaseEvent(MStlCallBackEventID id, MStlCallBackEventParameters const& parameters) override;

    // "EmbeddedPartInfo".
    std::string GetDependencyTagSax() const override;
    // Pushes the reader of the element's content (the reader owns it); true.
    bool PushTagHandlerSax(MSAXReader& reader, MSaxStlOptions const& options) override;
    // One "Part" element per part, in list order, with "Name" and, for a part with triangle values,
    // "TriangleInfo" (one byte per triangle); false when a blob cannot be had or a write failed.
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
