#pragma once

#include "am/assemblies/AssemblyComponent.h"
#include "am/common/objects/Object.h"
#include "triangles/data/mesh/MValidity.h"

#include <boost/shared_ptr.hpp>

#include <string>

class MStlBase;

namespace TrevAM
{

/// The validity field of a whole assembly.
struct AssemblyValidity : public MValidityField
{
    AssemblyValidity() : MValidityField("AssemblyValidityGlobal") {}
};

/// A part as a tree of components. The main component ("Root", MainComponent) holds the part's mesh;
/// its direct sub-components are the assembly's components. One thread at a time.
class Assembly : public Object
{
public:
    /// The main component's shape owns a new empty mesh.
    Assembly();
    /// The main component's shape refers to `mesh` without owning it.
    explicit Assembly(MStlBase* mesh);
    ~Assembly() override;
    Assembly(Assembly const&) = delete;
    /// Copies name, properties, comments and the whole tree (the main component object stays).
    Assembly& operator=(Assembly const& other);

    /// Marks the assembly and removes the sub-components; the main component keeps its data.
    void Clear();

    std::string const& GetComments() const { return m_comments; }
    void SetComments(std::string const& comments) { m_comments = comments; }
    AssemblyValidity& GetValidity() const { return m_validity; }

    AssemblyComponent const& GetMainComponent() const { return *m_mainComponent; }
    /// Marks the assembly.
    AssemblyComponent& GetMainComponentUpdate();
    /// Marks the assembly and adds a sub-component of the type to the main component.
    AssemblyComponent* AddComponent(AssemblyComponentType type);
    unsigned long GetNumComponents() const;
    /// Throws std::out_of_range past the end.
    AssemblyComponent const* GetComponent(unsigned long index) const;
    AssemblySubComponents const& GetComponents() const;
    /// Marks the assembly.
    AssemblySubComponents& GetComponentsUpdate();
    /// Marks the assembly and the component; throws std::out_of_range past the end.
    AssemblyComponent* GetComponentUpdate(unsigned long index);

    /// Pre-processing of the main component and its direct sub-components (see AssemblyComponent).
    void PreProcess(bool texturesApplied, bool structuresApplied);
    void UndoPreprocess();
    void ReplaceShapeByShapePreprocessed();
    /// True when the main component and every direct sub-component are pre-processed.
    bool IsPreprocessed(ShapePreprocessedProperties* properties) const;

    /// Replaces `text` by the assembly's property text.
    void MakeStringOfProperties(std::string& text) const;

private:
    std::string m_comments;
    boost::shared_ptr<AssemblyComponent> m_mainComponent;
    mutable AssemblyValidity m_validity;
};

} // namespace TrevAM
