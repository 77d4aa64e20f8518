#pragma once

#include "am/assemblies/Shape.h"
#include "fileio/sax/ISAXPersist.h"
#include "triangles/data/mesh/MValidity.h"

#include <cstdint>
#include <string>

namespace TrevAM
{

class AssemblyComponent;

/// What a pre-processed shape has applied and over which heights (internal units).
class ShapePreprocessedProperties : public ISAXPersist
{
public:
    struct Range
    {
        std::int64_t from = 2147483647;  ///< the default range is empty
        std::int64_t to = -2147483648LL; ///< requests for everything use -2147483648 .. 2147483647
        bool operator==(Range const& o) const { return from == o.from && to == o.to; }
        bool operator!=(Range const& o) const { return !(*this == o); }
    };

    ShapePreprocessedProperties() = default;
    ShapePreprocessedProperties(ShapePreprocessedProperties const& other) : ISAXReference(), ISAXPersist()
    {
        *this = other;
    }
    ShapePreprocessedProperties& operator=(ShapePreprocessedProperties const& other);

    /// ToLabel, the three applied flags and the range; the unnamed flag takes no part.
    bool operator==(ShapePreprocessedProperties const& other) const;
    bool operator!=(ShapePreprocessedProperties const& other) const { return !(*this == other); }

    /// "ToLabel", "TexturesApplied", "StructuresApplied", "LabelsApplied", "RangeFrom", "RangeTo".
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

    bool LabelsApplied = false;
    bool UnnamedFlag = false; ///< cleared by every maker; not persisted, not compared
    bool TexturesApplied = false;
    bool StructuresApplied = false;
    bool ToLabel = false;
    Range range;
};

/// A component's pre-processed result: a shape with the properties under which it was made ("Shape",
/// "Properties" inside the component's "Preprocessed").
class ShapePreprocessed : public Shape, public ISAXPersist
{
public:
    ShapePreprocessed(bool createMesh, bool createSliceStack) : Shape(createMesh, createSliceStack) {}

    ShapePreprocessedProperties const& GetProperties() const { return m_properties; }
    ShapePreprocessedProperties& GetPropertiesUpdate() { return m_properties; }
    Shape& GetShape() { return *this; }
    Shape const& GetShape() const { return *this; }

    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    /// The shape (a borrowed mesh as a "MeshID" reference), then the properties.
    bool Write(MSAXWriter& writer) const override;

private:
    ShapePreprocessedProperties m_properties;
};

/// The instances that the 3D view draws for one component; rebuilt lazily after any change of the
/// component's volume structures or an explicit Invalidate.
class RenderShapes : public ShapeInstances
{
public:
    /// Read by nobody; kept for hosts.
    struct Options
    {
        bool flag = false;
    };

    /// Registers the validity bits with the component's structures field.
    explicit RenderShapes(AssemblyComponent* component);
    ~RenderShapes() override;

    void Invalidate() { m_validity.Invalidate(); }
    /// Does not invalidate by itself.
    void EnableStructurePreview(bool on) { m_structurePreview = on; }
    bool GetStructurePreview() const { return m_structurePreview; }
    /// Rebuilds the list when it is out of date: the structure preview through the installed operator when
    /// asked and the component has structures (empty without an operator), else one instance of the most
    /// processed shape.
    void _Validate() const;

private:
    AssemblyComponent* m_component;
    bool m_structurePreview = false;
    mutable MValidityMultiBit m_validity;
};

} // namespace TrevAM
