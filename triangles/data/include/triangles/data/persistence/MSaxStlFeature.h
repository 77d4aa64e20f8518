#pragma once

#include "fileio/sax/MSAXPersistHelper.h"

#include <cstdint>
#include <string>

class MSaxStlBase;
class MStlBase;
class MStlFeature;
class MStlSurface;
class MStlSurfaceBorder;
class MStlSurfaceBorderContour;

// The persisters of the feature tree: a feature with everything in it, a surface with its triangles, a
// border (curve set, wireframe, bad-edge border) and a contour (curve or border contour) with its points.
// Triangles and contour points refer to vertices by their record numbers in the mesh's vertex blob, so the
// mesh persister (`owner`) must have numbered the points (writing) or built the mesh's index-to-point
// array (reading) first; surfaces and triangles are appended to the mesh's index-to-surface and
// index-to-triangle arrays in writing and reading order when those arrays exist.
//
// `owner` may be null (no progress, no cancellation). With `structureOnly` no bulk data is written
// (features without accept flags, surfaces without triangles; contour points are still written); with
// `compressed` the geometry is in the compressed mesh stream and the triangle and point blobs stay empty.
// Reading throws TrevSDK::FileIO::MSAXError::MGenericRead for counts beyond the data and for triangle
// vertex numbers outside the vertices read.

// A feature: "id", "Label", the four accept flags, then its surfaces, curves, curve sets and sub-features.
class MSaxStlFeature : public MSAXPersistHelper<MStlFeature>
{
public:
    MSaxStlFeature(MSaxStlBase const* owner, MStlFeature* feature, bool structureOnly, bool compressed);
    // True unless a sub-feature or the writer fails.
    bool Write(MSAXWriter& writer) const override;
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;

private:
    MSaxStlBase const* _owner;
    bool _structureOnly;
    bool _compressed;
};

// A surface: "id", "Label", "Visibility", "Triangles" (records of three vertex numbers).
class MSaxStlSurface : public MSAXPersistHelper<MStlSurface>
{
public:
    MSaxStlSurface(MSaxStlBase const* owner, MStlSurface* surface, bool structureOnly, bool compressed);
    // False when the writer or a blob fails.
    bool Write(MSAXWriter& writer) const override;
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;

private:
    bool _ReadTriangles(MSAXReader& reader);

    MSaxStlBase const* _owner;
    bool _structureOnly;
    bool _compressed;
    std::uint64_t _count = 0;
};

// A border: "id", "Label" for a curve set, one "Curve" per contour in contour order.
class MSaxStlSurfaceBorder : public MSAXPersistHelper<MStlSurfaceBorder>
{
public:
    MSaxStlSurfaceBorder(MSaxStlBase const* owner, MStlSurfaceBorder* border, bool structureOnly,
                         bool compressed);
    bool Write(MSAXWriter& writer) const override;
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;

private:
    MSaxStlBase const* _owner;
    bool _structureOnly;
    bool _compressed;
};

// A contour: "id", "Label" for a curve, "Closed", "Points" (one vertex number per point). Reading skips
// point numbers outside the vertices read, as files written without point numbering hold 4294967295.
class MSaxStlSurfaceBorderContour : public MSAXPersistHelper<MStlSurfaceBorderContour>
{
public:
    MSaxStlSurfaceBorderContour(MSaxStlBase const* owner, MStlSurfaceBorderContour* contour,
                                bool structureOnly, bool compressed);
    bool Write(MSAXWriter& writer) const override;
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;

private:
    bool _ReadPoints(MSAXReader& reader);

    MSaxStlBase const* _owner;
    MStlBase* _mesh;
    bool _structureOnly;
    bool _compressed;
    std::uint64_t _count = 0;
};
