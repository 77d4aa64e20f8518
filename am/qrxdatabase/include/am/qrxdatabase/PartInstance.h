#pragma once

#include "am/assemblies/Shape.h"
#include "am/common/objects/Object.h"
#include "fileio/sax/ISAXPersist.h"
#include "triangles/data/mesh/MStlCallback.h"

#include <memory>

class MStlBase;
class MStlTempTransformation;

namespace TrevAM
{

class PartInstanceTransformToWorld;
class Platform;
class UniquePart;
class UniquePartReference;

/// One placed copy of a unique part. The placement maps mesh coordinates to world coordinates and is
/// compensated when the mesh itself is translated or transformed, so the world place stays. When the
/// mesh is destroyed the instance leaves its platform. "ObjectType" = "TypePartInstance".
class PartInstance : public ShapeInstance, private MStlCallback, public Object, public ISAXReference
{
public:
    /// `part` must not be null.
    PartInstance(std::shared_ptr<UniquePart> part, Platform* platform);
    ~PartInstance() override;
    PartInstance(PartInstance const&) = delete;
    /// Copies name, unique part, placement, properties and identity card; keeps shape link, subscription
    /// and platform.
    PartInstance& operator=(PartInstance const& other);

    MStlBase* GetStl() const;
    /// Gives the unique part's shape the mesh and follows it.
    void SetStl(MStlBase* mesh, bool owns);
    std::shared_ptr<UniquePart> const& GetUniquePart() const { return m_uniquePart; }
    /// `part` must not be null (a null part is ignored).
    void SetUniquePart(std::shared_ptr<UniquePart> part);
    void _OnStlChange(MStlBase* mesh);
    Platform* GetPlatform() const { return m_platform; }

    /// The unique part has a mesh or a slice stack.
    bool IsValid() const;
    std::shared_ptr<UniquePartReference> const& GetUniquePartReference() const { return m_reference; }
    void SetUniquePartReference(std::shared_ptr<UniquePartReference> reference)
    {
        m_reference = std::move(reference);
    }

    /// placement := T(c) R T(-c) placement; angles in degrees, centre in world internal units.
    void Rotate(float x, float y, float z, MMPoint3dIntegerTypes<long> const& centre);
    /// The box of the mesh in world coordinates: exact over every point, else over the eight corners of the
    /// mesh's extremes; `extend` widens the given box. Without a mesh the box is left as it is (after the
    /// reset when not extending).
    void CalculateBoundingBoxInWorld(long& xMin, long& yMin, long& zMin, long& xMax, long& yMax, long& zMax,
                                     bool exact, bool extend) const;
    /// 1-based index among the instances of the platform that share this mesh; 0 when not listed or
    /// without mesh or platform.
    unsigned long GetCopyIndex() const;

    PartInstanceTransformToWorld* _GetActiveGuard() const { return m_activeGuard; }
    void _SetActiveGuard(PartInstanceTransformToWorld* guard) { m_activeGuard = guard; }
    void _SubscribeTransformEvent(bool on);

private:
    void _OnStlBaseEvent(MStlCallBackEventID id, MStlCallBackEventParameters const& parameters) override;
    void _Follow(MStlBase* mesh);

    Platform* m_platform;
    std::shared_ptr<UniquePart> m_uniquePart;
    std::shared_ptr<UniquePartReference> m_reference;
    PartInstanceTransformToWorld* m_activeGuard = nullptr;
};

/// Holds the mesh of an instance in world coordinates while started.
class PartInstanceTransformToWorld
{
public:
    PartInstanceTransformToWorld(PartInstance* instance, bool start, bool unused = false);
    ~PartInstanceTransformToWorld();
    PartInstanceTransformToWorld(PartInstanceTransformToWorld const&) = delete;
    PartInstanceTransformToWorld& operator=(PartInstanceTransformToWorld const&) = delete;

    /// Moves the mesh by the placement (nothing for an identity placement or without a mesh).
    void Start(PartInstance* instance = nullptr);
    /// Declares that the mesh already is in world coordinates.
    void ForceStarted(PartInstance* instance = nullptr);
    /// Puts the mesh back (a forced start maps it by the inverse placement).
    void Stop();
    bool IsStarted() const { return m_started; }

private:
    PartInstance* m_instance;
    bool m_started = false;
    std::unique_ptr<MStlTempTransformation> m_temporary;
    bool m_unused;
};

} // namespace TrevAM
