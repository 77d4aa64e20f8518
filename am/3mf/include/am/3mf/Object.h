#pragma once

#include "am/3mf/ValueFormats.h"
#include "am/3mf/XMLHandlers.h"
#include "math/mathcore/MMTransformMatrix.h"

#include <memory>
#include <string>
#include <vector>

namespace Format_3MF
{

class ModelFile;
class ISliceStack;

/// Base of every resource that a model part numbers.
class IReferenced
{
public:
    virtual ~IReferenced() = default;
    tReferenceID GetID() const { return _id; }
    void _SetID(tReferenceID id) { _id = id; }

private:
    tReferenceID _id = -1;
};

/// The production-extension UUID of an element; empty means none.
struct ProductionItem
{
    std::string uuid;
};

/// The content of an object (a mesh or a slice stack).
class Item
{
public:
    virtual ~Item() = default;
    /// A new reader of the content's element; the caller takes it.
    virtual ISAXPersistHelper* _CreateSaxHandlerRead(PackageReadContext* ctx) = 0;
    /// A new writer of the content's element; the caller takes it.
    virtual ISAXPersistHelper* _CreateSaxHandlerWrite(PackageWriteContext* ctx) const = 0;
    virtual void _OnStartWriting(PackageWriteContext* ctx) = 0;
    virtual void _OnStopWriting(PackageWriteContext* ctx) = 0;
    virtual void _OnStartReading(PackageReadContext* ctx) = 0;
    virtual void _OnStopReading(PackageReadContext* ctx) = 0;
};

class Object;

/// One component of an object: another object placed by a transform.
struct Component
{
    std::string uuid;            ///< production UUID; empty for none
    Object* object = nullptr;    ///< the placed object, not owned; null when unknown
    MMTransformMatrix transform; ///< identity by default
    /// Read components with a production path: the model part that holds the placed object, which
    /// `object` names once every part has been read (ModelFile::_OnStopReading); null otherwise.
    ModelFile* model = nullptr;
    tReferenceID objectId = -1; ///< read components: the "objectid"
    std::size_t element = 0;    ///< read components: its number among the object's components, from 1
};

/// A resource that build items and components place: a mesh, components, or both.
class Object : public IReferenced, public ProductionItem
{
public:
    enum eType
    {
        eModel = 0,
        eSupport = 1,
        eOther = 2
    };
    struct SliceStackReference
    {
        tReferenceID id = -1;        ///< -1: none
        ModelFile* model = nullptr;  ///< null: the object's own part
    };

    explicit Object(ModelFile* model) : _model(model) {}
    ~Object() override;

    ModelFile* GetModelFile() const { return _model; }
    Item* GetContent() const { return _content.get(); }
    /// Replaces (and destroys) the content.
    void SetContent(std::unique_ptr<Item> content) { _content = std::move(content); }
    /// The slice stack the reference names; null when missing or no slice stack.
    ISliceStack* _GetSliceStack() const;

    virtual void _OnStartWriting(PackageWriteContext* ctx);
    virtual void _OnStopWriting(PackageWriteContext* ctx);
    virtual void _OnStartReading(PackageReadContext* ctx);
    virtual void _OnStopReading(PackageReadContext* ctx);

    SliceStackReference sliceStack;
    eType type = eModel;
    IReferenced* propertyGroup = nullptr; ///< "pid", not owned
    std::int32_t propertyIndex = -1;      ///< "pindex"
    std::string name;
    std::string meshResolution;           ///< slice extension "meshresolution"
    std::vector<Component> components;

private:
    ModelFile* _model;
    std::unique_ptr<Item> _content;
};

/// "model", "support" or "other" ("model" for any value outside the three).
char const* GetType(Object::eType type);
/// The type of a "type" text; false for an unknown text.
bool ParseType(std::string const& text, Object::eType& type);

/// Writes the attributes and children of an "object" element that the caller opened with its "id".
class ObjectWrite : public ISAXPersistHelper, public XMLWriteHandler
{
public:
    ObjectWrite(Object const* object, PackageWriteContext* ctx);
    bool Write(MSAXWriter& writer) const override;

private:
    Object const* _object;
    std::string _production;
    std::string _slice;
};

/// Reads the attributes and children of an "object" element.
class ObjectRead : public ISAXPersistHelper, public XMLReadHandler, public ISAXAttributeHandler
{
public:
    ObjectRead(Object* object, PackageReadContext* ctx);
    void HandleAttributes(MSAXReader& reader) override;
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;

private:
    // "component N of object M", for warnings.
    std::string _ComponentName() const;

    Object* _object;
    std::string _production;
    std::string _slice;
    std::size_t _components = 0; ///< "component" elements met so far
    std::size_t _meshes = 0;     ///< "mesh" elements met so far
};

/// Writes the attributes of a "component" element.
class ComponentWrite : public ISAXPersistHelper, public XMLWriteHandler
{
public:
    ComponentWrite(Component const* component, std::string production, PackageWriteContext* ctx);
    bool Write(MSAXWriter& writer) const override;

private:
    Component const* _component;
    std::string _production;
};

/// Reads the UUID of a "component" element.
class ComponentRead : public ISAXPersistHelper, public XMLReadHandler, public ISAXAttributeHandler
{
public:
    ComponentRead(Component* component, std::string production, PackageReadContext* ctx);
    void HandleAttributes(MSAXReader& reader) override;

private:
    Component* _component;
    std::string _production;
};

} // namespace Format_3MF
