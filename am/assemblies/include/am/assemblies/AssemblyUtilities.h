#pragma once

#include <cstdint>
#include <string>
#include <vector>

class MStlBase;

namespace TrevAM
{

class Assembly;
class AssemblyComponent;

/// Lists and searches over a whole assembly tree, in depth-first pre-order (a component, its sub-tree,
/// then its next sibling). The non-const forms reach the components for change and mark them.
namespace AssemblyUtilities
{
/// Empties `components`, then lists the main component and all its descendants.
void GetAllComponents(Assembly& assembly, std::vector<AssemblyComponent*>& components);
void GetAllComponents(Assembly const& assembly, std::vector<AssemblyComponent const*>& components);
/// The first component whose name (or GUID text) equals `text` byte for byte; null when none.
AssemblyComponent* FindComponentWithName(Assembly& assembly, std::string const& text);
AssemblyComponent const* FindComponentWithName(Assembly const& assembly, std::string const& text);
AssemblyComponent* FindComponentWithGuid(Assembly& assembly, std::string const& text);
AssemblyComponent const* FindComponentWithGuid(Assembly const& assembly, std::string const& text);
} // namespace AssemblyUtilities

/// Appends the component's direct sub-components, each followed by its sub-tree when `recursive`.
void AddSubComponents(AssemblyComponent& component, std::vector<AssemblyComponent*>& components,
                      bool recursive);
void AddSubComponents(AssemblyComponent const& component, std::vector<AssemblyComponent const*>& components,
                      bool recursive);

/// An axis-aligned box in internal units with its centre. Empty: minima 2147483647, maxima -2147483648,
/// centre 0.
class BoundingBox
{
public:
    BoundingBox() { _Reset(); }
    void _Reset();
    /// Widens the box by the point; the centre stays.
    void _Update(std::int64_t x, std::int64_t y, std::int64_t z);
    /// Whether no point was added (a minimum above its maximum).
    bool IsEmpty() const { return m_min[0] > m_max[0]; }

    std::int64_t m_min[3];
    std::int64_t m_max[3];
    std::int64_t m_center[3];
};

/// The box of a component's most processed mesh, with its sub-tree when asked. A component without a mesh
/// adds nothing.
class AssemblyComponentBoundingBox : public BoundingBox
{
public:
    AssemblyComponentBoundingBox() = default;
    AssemblyComponentBoundingBox(AssemblyComponent const* component, bool withSubComponents);

    AssemblyComponent const* m_component = nullptr;
    bool m_withSubComponents = false;

private:
    void _Calculate();
};

/// The box of a whole assembly (the main component with its sub-tree).
class AssemblyBoundingBox : public BoundingBox
{
public:
    AssemblyBoundingBox() = default;
    explicit AssemblyBoundingBox(Assembly const* assembly);

    Assembly const* m_assembly = nullptr;

private:
    void _Calculate();
};

/// A registry of debug exporters that a host may install; this library holds none.
namespace AssemblyDebugUtilities
{
class IDebugExport
{
public:
    /// Registers the exporter (under the registry's lock).
    IDebugExport();
    /// Removes this very exporter from the registry.
    virtual ~IDebugExport();
    IDebugExport(IDebugExport const&) = delete;
    IDebugExport& operator=(IDebugExport const&) = delete;

    /// Forwards to the most recently registered exporter (a derived exporter may call it).
    virtual void SetCurrentProject(std::string const& name) = 0;
    virtual void Add(MStlBase const& mesh, std::string const& name) = 0;
    virtual void Flush(bool force) = 0;
};

/// Call the most recently registered exporter; nothing when none is registered.
void SetCurrentProject(std::string const& name);
void Add(MStlBase const& mesh, std::string const& name);
void Flush(bool force);
/// The number of registered exporters.
std::size_t GetNumDebuggers();
} // namespace AssemblyDebugUtilities

} // namespace TrevAM
