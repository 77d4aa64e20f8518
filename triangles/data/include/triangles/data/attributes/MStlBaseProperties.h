#pragma once

#include "triangles/data/mesh/MStlCallback.h"
#include "triangles/data/mesh/MValidity.h"

#include <cstdint>
#include <memory>
#include <mutex>

class MStlBase;
class MStlCompactHybrid;
class MMTransform;
namespace TrevSDK::Common
{
class IProgressDelegate;
}

// The cached values of one mesh: extremes (also widened by dependencies), volume and areas, counts of
// triangles, surfaces, hidden triangles and bad edges, and two persistent flags. Each value hangs on a
// validity bit of the mesh's fields and is recomputed on the next read after a change.
class MStlBaseProperties : public MStlCallback
{
public:
    // x min, x max, y min, y max, z min, z max in internal units; empty: the 32-bit limits reversed.
    struct Extremes
    {
        long m_values[6] = {2147483647L, -2147483648L, 2147483647L, -2147483648L, 2147483647L, -2147483648L};
        long& operator[](int i) { return m_values[i]; }
        long operator[](int i) const { return m_values[i]; }
        void Reset() { *this = Extremes(); }
        // Widens the record by one vertex.
        void Add(long x, long y, long z);
    };
    // Volume (cubic internal units, signed), surface area, XY-projected area, vertical-component area
    // (square internal units).
    struct GeomProperties
    {
        double m_volume = 0.0;
        double m_area = 0.0;
        double m_areaXY = 0.0;
        double m_areaZ = 0.0;
        void Reset() { *this = GeomProperties(); }
    };
    // Unit of results: 1 user units, 2 millimetres, 3 inches; other values leave internal units.
    enum MUnit
    {
        InternalUnits = 0,
        UserUnits = 1,
        Millimetres = 2,
        Inches = 3
    };

    // Registers the bits with the mesh's fields and follows events 8, 12 and 14.
    explicit MStlBaseProperties(MStlBase* mesh);
    ~MStlBaseProperties() override;

    void _OnStlBaseEvent(MStlCallBackEventID id, MStlCallBackEventParameters const& parameters) override;

    // Recomputes the cached extremes (under the lock, checked twice) when they are out of date.
    void ValidateExtremes() const;
    // Marks validity field 10 of the mesh out of date.
    void InvalidateExtremes();
    // The cached extremes (validated first); the extended ones include the dependencies' boxes.
    Extremes const& GetExtremes() const
    {
        ValidateExtremes();
        return _extremes;
    }
    Extremes const& GetExtendedExtremes() const
    {
        ValidateExtremes();
        return _extendedExtremes;
    }
    // The stored records as they are (the point list widens them in place when points are added).
    Extremes& _GetExtremesRecord() { return _extremes; }
    Extremes& _GetExtendedExtremesRecord() { return _extendedExtremes; }
    // Copies the cache when no transform (or an identity) is given and `extended` is asked for; computes
    // anew, without touching the cache, otherwise.
    void CalculateExtremes(Extremes& result, Extremes* extended, MMTransform const* transform) const;
    void _CalculateExtremes(Extremes& result, Extremes* extended, MMTransform const* transform) const;

    // Not cached: points of the current storage form (the stored vertices in compact and on-disk
    // storage).
    unsigned long GetNumPoints() const;
    unsigned long GetNumTriangles() const;
    unsigned long GetNumSurfaces() const;
    // Triangles whose visible flag is clear.
    unsigned long GetNumInvisibleTriangles() const;
    // Triangles that the mesh's marking strategy calls marked (recounted when marks or topology changed).
    unsigned long GetNumMarkedTriangles() const;
    // Edges of triangles that are not paired with exactly one opposite edge (open or non-manifold).
    unsigned long GetNumBadEdges(
        std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress = nullptr) const;
    // Contours of the bad-edge border (see the source for the stand-in rule).
    unsigned long GetNumBadEdgeContours() const;
    void _CalculateNumTriangles() const;
    void _CalculateNumVisibleTriangles() const;
    void _CalculateBadEdges(std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress) const;

    // Validated volume and areas in internal units.
    GeomProperties const& GetGeomProperties() const
    {
        _ValidateGeomProperties();
        return _geom;
    }
    void _ValidateGeomProperties() const;
    // Computes volume and areas (corners transformed when a transform is given); never touches the cache.
    void _CalculateGeomProperties(GeomProperties& result, MMTransform const* transform) const;
    // The same converted to `unit` (volume divided by f^3, areas by f^2, f the internal units per unit).
    void CalculateGeomProperties(GeomProperties& result, MUnit unit, MMTransform const* transform) const;

    // Support estimate for faces within `angle` degrees of straight down, measured above `base` (internal
    // units); results converted to `unit`.
    void GetSupportProperties(double& height, double& area, double& volume, long base, float angle,
                              MUnit unit, MMTransform const* transform) const;

    bool GetIsSupport() const { return _isSupport; }
    void SetIsSupport(bool on) { _isSupport = on; }
    bool GetIsSupposedSolid() const { return _isSupposedSolid; }
    void SetIsSupposedSolid(bool on) { _isSupposedSolid = on; }

    // Internal units per `unit` (0 for internal units).
    static double UnitFactor(MUnit unit);

private:
    // The compact storage while the mesh is in that state, else null.
    MStlCompactHybrid const* _CompactStorage() const;

    MStlBase* _mesh;
    mutable std::recursive_mutex _lock;
    mutable Extremes _extremes;
    mutable Extremes _extendedExtremes;
    mutable MValidityBit _extremesBit;
    mutable MValidityBit _geometryBit;
    mutable MValidityBit _countsBit;
    mutable MValidityMultiBit _hiddenBit;
    mutable MValidityBit _badEdgesBit;
    bool _savedGeometryValid = false;
    bool _savedBadEdgesValid = false;
    mutable GeomProperties _geom;
    mutable unsigned long _badEdges = 0;
    mutable unsigned long _badEdgeContours = 0;
    mutable unsigned long _triangles = 0;
    mutable unsigned long _hidden = 0;
    mutable unsigned long _surfaces = 0;
    bool _isSupport = false;
    bool _isSupposedSolid = true;
};
