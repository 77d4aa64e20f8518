#pragma once

#include "am/assemblies/Assembly.h"
#include "triangles/data/mesh/MStlCallback.h"
#include "triangles/data/persistence/MStlBaseDependenciesSax.h"

#include <cstdint>
#include <list>
#include <memory>
#include <string>

class MStlBase;
class MStlTexture;
class MStlTriangle;

namespace TrevAM
{

class SurfaceTexture;

/// The assembly of a part attached to the part's mesh as a dependency: saved and loaded with the mesh's
/// element stream ("AssemblyInfo") and native file, copied when the mesh is cloned, and widening the
/// mesh's extremes by its components. Its main component refers to the mesh without owning it.
class AssemblyStlDependency : public Assembly, public IStlDependencySax, public MStlCallback
{
public:
    /// Made by the mesh's dependency table; follows events 8 (cloned) and 24 (texture destroyed).
    explicit AssemblyStlDependency(MStlBase* mesh);
    ~AssemblyStlDependency() override;

    /// The mesh's assembly; with `create` a new one when it has none; else null.
    static AssemblyStlDependency* GetInstance(MStlBase const* mesh, bool create);
    /// A new assembly in the mesh's slot; an assembly the mesh held is destroyed first.
    static AssemblyStlDependency* CreateInstance(MStlBase const* mesh);
    /// Deletes the mesh's assembly, when any.
    static void DestroyInstance(MStlBase* mesh);
    /// The process-wide slot index of the assembly in every mesh's dependency table.
    static unsigned long GetSlotIndex();

    MStlBase* GetParent() { return GetStl(); }
    MStlBase const* GetParent() const { return GetStl(); }

    /// Widens the mesh's box by the assembly's components.
    void UpdateBoundingBox(long& xMin, long& xMax, long& yMin, long& yMax, long& zMin, long& zMax,
                           MMTransform const* transform) const override;
    /// The 16-bit attribute word of binary STL triangles is neither read nor written: true, unchanged.
    bool OnStlImportHandleExtraWord(MStlTriangle& triangle, std::uint16_t word);
    bool OnStlExportHandleExtraWord(MStlTriangle const& triangle, std::uint16_t& word) const;

    std::string GetDependencyTagSax() const override { return "AssemblyInfo"; }
    bool WriteSax(MSAXWriter& writer, MSaxStlOptions const& options) const override;
    bool PushTagHandlerSax(MSAXReader& reader, MSaxStlOptions const& options) override;

    void _OnStlBaseEvent(MStlCallBackEventID id, MStlCallBackEventParameters const& parameters) override;

    /// Carries surface-texture settings along when textures of a mesh are cloned into another mesh; for
    /// hosts that clone textured meshes.
    class Stl3DTextureCloner : public MStlCallback
    {
    public:
        explicit Stl3DTextureCloner(MStlBase& mesh);
        ~Stl3DTextureCloner() override;

        /// The first surface texture of the main component of the mesh's assembly on that texture; null
        /// when none.
        static SurfaceTexture* _GetAssemblyTexture(MStlBase const& mesh, MStlTexture const& texture);
        void _OnStlBaseEvent(MStlCallBackEventID id, MStlCallBackEventParameters const& parameters) override;
        std::size_t GetNumCloners() const { return m_cloners.size(); }

    private:
        MStlBase& m_mesh;
        std::list<std::unique_ptr<Stl3DTextureCloner>> m_cloners;
        bool m_meshDestroyed = false;
    };
};

/// Makes the mesh's assembly when its element stream holds "AssemblyInfo". One instance lives while the
/// library is loaded.
class AssemblyParser : public IStlDependencySaxParser
{
public:
    AssemblyParser() : IStlDependencySaxParser("AssemblyInfo") {}
    /// False for null or a foreign dependency; else deletes the assembly and clears its slot.
    bool RemoveDependency(IStlDependencySax* dependency) override;

protected:
    IStlDependencySax* _CreateDependency(MStlBase* mesh) override;
};

} // namespace TrevAM
