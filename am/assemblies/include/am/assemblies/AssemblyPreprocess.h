#pragma once

#include <memory>

namespace TrevAM
{

class AssemblyComponent;
class Shape;
class ShapeInstances;
class ShapePreprocessedProperties;

namespace OperationAssemblyComponentPreprocessOptions
{
/// The operator's options: the flag asks for the structure preview of the render shapes.
struct Options
{
    bool structurePreview = false;
};
} // namespace OperationAssemblyComponentPreprocessOptions

/// A host's operator that bakes a component's textures, structures and labels into a geometry.
class IOperationAssemblyComponentPreprocess
{
public:
    virtual ~IOperationAssemblyComponentPreprocess() = default;
    /// True when a new geometry was written into the target shape.
    virtual bool Operate() = 0;

    AssemblyComponent const* m_component = nullptr; ///< the component to pre-process
    Shape* m_targetShape = nullptr;                 ///< where the result goes
    ShapeInstances* m_targetInstances = nullptr;    ///< instances the operator fills (render preview)
    ShapePreprocessedProperties const* m_properties = nullptr; ///< what to apply
    void* m_extra = nullptr;                                   ///< further input of the sliceables; null here
    OperationAssemblyComponentPreprocessOptions::Options m_options;
};

/// Makes operators; installed by a host.
class IFactoryOperationAssemblyComponentPreprocess
{
public:
    virtual ~IFactoryOperationAssemblyComponentPreprocess() = default;
    /// A new operator (may be empty).
    virtual std::shared_ptr<IOperationAssemblyComponentPreprocess> CreateOperator() = 0;
};

/// Installs (shares) the factory, releasing the previous one; an empty pointer uninstalls. Locked: it may
/// be replaced while other threads create operators.
void SetFactoryOperationAssemblyComponentPreprocess(
    std::shared_ptr<IFactoryOperationAssemblyComponentPreprocess>& factory);
/// Empty when no factory is installed, else the factory's operator. Throws nothing of its own.
std::shared_ptr<IOperationAssemblyComponentPreprocess> CreateOperator();

} // namespace TrevAM
