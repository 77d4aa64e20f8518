#pragma once

#include "common/imagebitmap/ImageBitmap.h"
#include "fileio/sax/ISAXPersist.h"
#include "math/mathcore/MMPoint2d.h"
#include "math/mathcore/MMPoint3d.h"
#include "triangles/data/mesh/MRegisteredObjects.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class MStlBase;
class MStlPoint;
class MStlSurfaceBorder;
class MStlTexture;
class MStlTextureFactory;
class MStlTextureParametersDisplacement;
class MStlTextureParametersLabel;
class MStlTriangle;

// The texture coordinates of one triangle: corner k has (u[k], v[k]).
struct MStlTextureCoordinates
{
    float u[3] = {0.0f, 0.0f, 0.0f}; // u of corners 0, 1, 2
    float v[3] = {0.0f, 0.0f, 0.0f}; // v of corners 0, 1, 2

    // The coordinates at point p of the triangle given by its corners (internal units as floats): the
    // point is projected onto the triangle's plane and its parametric (s, t) applied to the coordinates
    // as they are. False for a degenerate triangle (u and v untouched).
    static bool InterpolateTextureCoordinatesPointInTriangle(float& u, float& v, MMPoint3d<float> const& p,
                                                             MStlTriangle const& triangle,
                                                             MStlTextureCoordinates const& coordinates);
    static bool InterpolateTextureCoordinatesPointInTriangle(float& u, float& v, MMPoint3d<float> const& p,
                                                             MMPoint3d<float> const* corners,
                                                             MStlTextureCoordinates const& coordinates);
};

// One entry of a triangle's chain of textures (owned by the texture factory): the stored (normalised,
// untransformed) coordinates of the triangle for one texture.
struct MStlTextureCoordinatesEx : MStlTextureCoordinates
{
    explicit MStlTextureCoordinatesEx(MStlTexture* t) : texture(t) {}
    MStlTexture* texture;                     // the texture this entry belongs to
    MStlTextureCoordinatesEx* next = nullptr; // the next entry of the same triangle's chain
};

namespace TrevMathUtility
{
// The parametric coordinates (s, t) of p projected onto the plane of the triangle (a, b, c), with the
// projection (relative to a) and the signed distance from the plane. False for a degenerate triangle
// (st untouched).
template <class T>
bool ComputeParametricCoordinatesProjected(MMPoint2d<T>& st, MMPoint3d<T>& projected, double& distance,
                                           MMPoint3d<T> const& a, MMPoint3d<T> const& b, MMPoint3d<T> const& c,
                                           MMPoint3d<T> const& p);
} // namespace TrevMathUtility

// Mesh points mapped to texture places, kept with a texture for its users.
class MStlTextureConditions
{
public:
    struct MappedPoint
    {
        MStlPoint const* point = nullptr; // the mesh point (not owned)
        MMPoint2d<float> place;           // its texture place (u, v)
    };
    explicit MStlTextureConditions(MStlTexture* texture) : _texture(texture) {}

    // Appends (point, place); with scale the place is first multiplied by the bitmap sizes.
    void AddMappedPoint(MStlPoint const* point, MMPoint2d<float> place, bool scale);
    // The first entry of the point, or the end.
    std::vector<MappedPoint>::iterator _FindMappedPoint(MStlPoint const* point);
    // Erases the first entry of the point (nothing when none).
    void OnPointRemove(MStlPoint* point);
    std::vector<MappedPoint> const& GetMappedPoints() const { return _points; }

private:
    MStlTexture* _texture;
    std::vector<MappedPoint> _points;
};

// One image laid onto a set of triangles of one mesh. The texture factory of the mesh creates, owns and
// deletes textures and stores their per-triangle coordinates; a texture presents the stored coordinates
// through its placement (offset, scale, rotation) and, unless normalised values are asked for, in
// internal units through its bitmap size. Forms taking an index use the triangle's mask index; an index
// outside the mesh's triangle slots is treated as not covered.
class MStlTexture : public MRegisteredObject<MRegisteredID<MStlTexture>, MStlTexture>, public virtual ISAXReference
{
public:
    // How the texture was projected; 1 reads all-negative u values as shifted by one.
    using MProjection = std::uint32_t;

    // Only the factory makes textures. `temporary` textures fire no events and invalidate nothing.
    MStlTexture(MStlBase* mesh, MStlTextureFactory* factory, bool temporary);
    // Fires event 24 (unless temporary), uncovers every triangle of the main feature, leaves the registry.
    ~MStlTexture() override;
    MStlTexture(MStlTexture const&) = delete;
    // Copies the image properties only (as CopyImageProperties).
    MStlTexture& operator=(MStlTexture const& source);

    MStlBase* GetStl() const { return _mesh; }
    MStlTextureFactory* GetFactory() const { return _factory; }
    bool IsTemporary() const { return _temporary; }
    MStlTexture* GetOrigin() const { return _origin; }
    void _SetOrigin(MStlTexture* origin) { _origin = origin; }

    // --- Coverage and coordinates ---
    bool HasTriangle(MStlTriangle const* triangle) const;
    bool HasTriangle(unsigned long index) const;
    // Covers the triangle and stores the coordinates (as SetCoordinates); nothing (true) when covered.
    bool AddTriangle(MStlTriangle const* triangle, MStlTextureCoordinates const& c, bool normalised);
    bool AddTriangle(unsigned long index, MStlTextureCoordinates const& c, bool normalised);
    // True when the texture covered the triangle and no longer does.
    bool RemoveTriangle(MStlTriangle const* triangle);
    bool RemoveTriangle(unsigned long index);
    // Stores presented coordinates (divided by the bitmap size unless normalised, inverse-transformed,
    // NaN stored as 0); false when not covered.
    bool SetCoordinates(MStlTriangle const* triangle, MStlTextureCoordinates const& c, bool normalised);
    bool SetCoordinates(unsigned long index, MStlTextureCoordinates const& c, bool normalised);
    // The presented coordinates; false (output untouched) when not covered.
    bool GetCoordinates(MStlTriangle const* triangle, MStlTextureCoordinates& c, bool normalised) const;
    bool GetCoordinates(unsigned long index, MStlTextureCoordinates& c, bool normalised) const;
    // True when the normalised presented coordinates of every covered triangle are its stored ones
    // unchanged (no rotation, scale 1, offsets +0, no projection shift), so that walks over many
    // triangles may read the stored entries directly.
    bool PresentsStoredCoordinates() const;
    // The triangle's stored entry of this texture; null when not covered.
    MStlTextureCoordinatesEx* _GetCoordinatesEx(MStlTriangle const* triangle) const;
    MStlTextureCoordinatesEx* _GetCoordinatesEx(unsigned long index) const;
    unsigned long GetNumTriangles() const { return _count; }

    // --- Covered-triangle lists: spread invalidity, validate when invalid, return ---
    // The covered triangles in mesh order (standard storage).
    std::vector<MStlTriangle const*> const& GetTriangles() const;
    // The covered triangle indices, ascending (compact and on-disk storage).
    std::vector<unsigned long> const& GetTriangleIndices() const;
    void _SpreadInvalidity() const;
    void _ValidateVector() const;
    // Border and lists invalid.
    void InvalidateParams();
    void _InvalidateBorder();
    void _InvalidateLists() { _listsValid = false; }
    // Unless temporary: the mesh's validity field 5 goes out of date.
    void _InvalidateTextures(MStlBase* mesh) const;

    // --- Image and placement ---
    MProjection GetType() const { return _projection; }
    MProjection GetProjection() const { return _projection; }
    void SetProjection(MProjection projection) { _projection = projection; }
    float GetScale(int axis) const { return _scale[axis]; }
    // Ignores a zero or non-finite scale; keeps scale x bitmap size.
    void SetScale(int axis, float scale);
    float GetOffset(int axis, bool normalised) const;
    void SetOffset(int axis, float value, bool normalised);
    float GetRotation() const { return _rotation; }
    void SetRotation(float degrees);
    bool GetTileImage() const { return _tile; }
    void SetTileImage(bool tile);
    bool GetKeepRatio() const { return _keepRatio; }
    void SetKeepRatio(bool keep);
    // Internal units per normalised texture unit along u (0) and v (1).
    double GetBitmapSize(int axis) const { return _bitmapSize[axis]; }
    // Sets both sizes; with keepScaled the scales change so that scale x size stays. A size that is not
    // positive and finite is ignored for its axis.
    void SetBitmapSize(double sizeU, double sizeV, bool keepScaled);
    bool IsSelected() const { return _selected; }
    void Select(bool selected);
    bool IsVisible() const { return _visible; }
    void SetVisible(bool visible);
    std::string const& GetName() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    TrevSDK::Common::ImageBitmap& GetImage() { return _image; }
    TrevSDK::Common::ImageBitmap const& GetImage() const { return _image; }
    MStlTextureConditions& GetConditions() { return _conditions; }
    MStlTextureParametersDisplacement* GetParametersDisplacement() const { return _displacement.get(); }
    MStlTextureParametersLabel* GetParametersLabel() const { return _label.get(); }
    MStlTextureParametersDisplacement* GetParametersDisplacement(bool create);
    MStlTextureParametersLabel* GetParametersLabel(bool create);
    // Copies placement, image, name, flags and parameters (not coverage, visibility, selection); then,
    // unless temporary, tells the source mesh's listeners of event 23.
    void CopyImageProperties(MStlTexture const& source);

    // --- Border of the covered area (recalculated when out of date; null without a mesh) ---
    MStlSurfaceBorder* GetBorderOfTexture();
    void _CalculateBorder();

    // --- Placement tools ---
    // The point's presented place from the covered triangles around it: 0 found, 1 no covered triangle,
    // 2 different places (a seam; u, v keep the first).
    int GetUV(MStlPoint const* point, float& u, float& v, bool normalised) const;
    // At barycentric weights of a triangle: 0, or 1 when not covered.
    int GetUV(MStlTriangle const* triangle, float const* weights, float& u, float& v, bool normalised) const;
    bool ShiftPointToOrigin(MStlPoint const* point);
    bool ShiftPointTo(MStlPoint const* point, float u, float v, bool normalised);
    bool ShiftPointToOrigin(MStlTriangle const* triangle, float const* weights);
    bool ShiftPointTo(MStlTriangle const* triangle, float const* weights, float u, float v, bool normalised);
    void SetScaleAndKeepTransformedValueConstant(int axis, float scale, float u, float v);
    void SetRotationAndKeepTransformedValueConstant(float rotation, float u, float v);
    // Turns the texture about the presented origin so that the point ends on the positive u axis.
    bool PutOnUAxis(MStlPoint const* point);
    bool PutOnUAxis(MStlTriangle const* triangle, float const* weights);
    bool PutOnUAxis(MStlPoint const* point, float value, bool normalised);
    bool PutOnUAxis(MStlTriangle const* triangle, float const* weights, float value, bool normalised);
    void MirrorCoordinates(float value, bool normalised);
    void StitchUVCoordinates(float tolerance);
    void ResetTransformation();
    // Image area of the covered triangles becomes their surface area.
    void AutoUpdateForAreaPerservation(bool resetSizes);
    double GetArea3D() const;
    double GetAreaUV(bool normalised) const;
    void GetBoundingBoxUV(float* uRange, float* vRange, bool normalised) const;

    // The placement applied to / removed from stored coordinates.
    void _Transform(MStlTextureCoordinates& c) const;
    void _TransformInverse(MStlTextureCoordinates& c) const;

    // Friends' bookkeeping: the factory dropped an entry of this texture without RemoveTriangle.
    void _OnEntryDropped();

private:
    friend class MStlTextureFactory;
    friend class MSaxStlTexture;
    friend class MStlTextureFileIO;

    void _Announce() const { _InvalidateTextures(_mesh); }
    unsigned long _IndexOf(MStlTriangle const* triangle) const;
    // The slots (mask indices) of the covered triangles in list order.
    std::vector<unsigned long> _CoveredSlots() const;
    void _ApplyRotation(float& u, float& v, float r) const;
    void _ApplyInverseRotation(float& u, float& v, float r) const;
    bool _PresentedAt(MStlTriangle const* triangle, float const* weights, float& u, float& v,
                      bool normalised) const;

    MStlBase* _mesh;
    TrevSDK::Common::ImageBitmap _image;
    MStlTextureConditions _conditions;
    unsigned long _count = 0;
    float _offset[2] = {0.0f, 0.0f};
    float _scale[2] = {1.0f, 1.0f};
    float _rotation = 0.0f;
    MProjection _projection = 0;
    bool _tile = true;
    bool _keepRatio = true;
    bool _selected = false;
    bool _visible = true;
    bool _temporary;
    MStlTexture* _origin = nullptr;
    MStlTextureFactory* _factory;
    std::string _name;
    std::unique_ptr<MStlSurfaceBorder> _border;
    bool _borderValid = false;
    std::unique_ptr<MStlTextureParametersLabel> _label;
    std::unique_ptr<MStlTextureParametersDisplacement> _displacement;
    mutable std::vector<MStlTriangle const*> _triangles;
    mutable std::vector<unsigned long> _indices;
    mutable bool _listsValid = false;
    double _bitmapSize[2];
};
