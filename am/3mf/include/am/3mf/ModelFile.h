#pragma once

#include "am/3mf/Build.h"
#include "am/3mf/Content.h"
#include "am/3mf/Materials.h"
#include "am/3mf/MeshStlBase.h"
#include "am/3mf/Object.h"
#include "am/3mf/PrintTicket.h"
#include "am/3mf/Units.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Format_3MF
{

class Package;
class ModelFileBinary;

/// A model part attached to a package.
class IModelFile : public IPackageFile
{
public:
    Package* GetPackage() const { return _package; }
    void SetPackage(Package* package) { _package = package; }

private:
    Package* _package = nullptr;
};

/// The slice-stack resource of the slice extension.
class ISliceStack : public Item, public IReferenced
{
public:
    struct Range
    {
        std::uint64_t first = 0;
        std::uint64_t last = ~std::uint64_t(0);
    };
    struct SubStack
    {
        tReferenceID id = -1;
        std::string partName;
        Range range;
    };
    explicit ISliceStack(ModelFile* model) : _model(model) {}
    ModelFile* GetModelFile() const { return _model; }

    Range range;
    std::vector<SubStack> subStacks;

private:
    ModelFile* _model;
};

/// One "metadata" element.
struct MetaDataItem
{
    MetaDataItem() = default;
    MetaDataItem(std::string n, std::string v) : name(std::move(n)), value(std::move(v)) {}
    std::string name;
    std::string value;
};

/// An XML part whose root element is "model": namespaces, unit, required extensions, metadata,
/// resources and the build. What a mesh, a related part or a slice stack is comes from the derived
/// class. A model part owns its resources and the related model parts it creates.
class ModelFile : public IModelFile
{
public:
    struct xml_Namespace
    {
        std::string prefix; ///< empty for the default namespace
        std::string uri;
    };

    ModelFile();
    ~ModelFile() override;
    ModelFile(ModelFile const&) = delete;
    ModelFile& operator=(ModelFile const&) = delete;

    /// Gives `resource` an id: one it has is kept; else `id`, or the next free id when `id` is -1.
    /// Answers the id. Throws Exception for an id outside 1 to 2^31 - 1 or one already in use.
    tReferenceID Register(IReferenced& resource, tReferenceID id);
    /// The resource registered under `id`, or null.
    IReferenced* GetReference(tReferenceID id) const;

    /// Declares a namespace unless its URI is declared already.
    void AddNamespace(std::string const& uri, std::string const& prefix);
    /// The prefix of the first namespace with this URI; empty when none.
    std::string GetPrefix(std::string const& uri) const;
    /// The URI of the first namespace with this prefix; empty when none.
    std::string GetNamespace(std::string const& prefix) const;
    std::vector<xml_Namespace> const& GetNamespaces() const { return _namespaces; }
    void AddRequiredExtension(std::string const& prefix);
    void AddSupportedExtension(std::string const& uri);
    std::vector<std::string> const& GetRequiredExtensions() const { return _required; }

    /// Takes the object, appends and registers it; answers its id.
    tReferenceID AddObject(Object* object);
    /// Takes the slice stack (one from _CreateSliceStack when null), appends and registers it.
    ISliceStack* AddSliceStack(ISliceStack* stack);
    /// A slice stack for a "slicestack" element read with `id` (-1 for the next free one); null when
    /// this kind of part holds none.
    ISliceStack* AddSliceStackRead(tReferenceID id);
    /// The mesh content of a read object (the caller takes it).
    std::unique_ptr<MeshStlBase> CreateMesh(Object* object) { return _CreateMesh(object); }

    /// The related model part `name`, created (with a relationship and listed among the package files)
    /// when the package knows no model part of that name.
    ModelFile* AddRelatedModelFile(std::string const& name);
    ModelFile* GetRelatedModelFile(std::string const& name) const;
    std::vector<std::unique_ptr<ModelFile>> const& GetModelFiles() const { return _related; }
    /// "<folder>/Objects/Object.model", or with `unique` a name no related part has yet
    /// ("<folder>/Objects/Object(2).model", ...).
    std::string GetRelatedObjectFileName(bool unique) const;
    std::string GetRelatedSliceFileName(bool unique) const;

    /// Appends a build item per object of this part and of its related parts (root model only).
    void _MakeDummyBuild();

    RelsFile& GetRelsFile() { return _rels; }
    RelsFile const& GetRelsFile() const { return _rels; }
    /// "<folder>/_rels/<file>.rels".
    std::string CreateRelFileName() const;

    PrintTicketExternalFile const* GetPrintTicket() const;
    void SetPrintTicket(std::unique_ptr<IPrintTicket> ticket) { _ticket = std::move(ticket); }
    void AddPrintTicketHandler(IPrintTicket const& handler) { _ticketHandlers.push_back(handler.CreateInstance()); }
    ModelFileBinary* GetBinaryFile() const { return _binary.get(); }

    tUnits units;
    std::vector<MetaDataItem> metadata;
    Materials materials;
    Build build;
    std::vector<std::unique_ptr<ISliceStack>> const& GetSliceStacks() const { return _sliceStacks; }
    std::vector<std::unique_ptr<Object>> const& GetObjects() const { return _objects; }

    virtual void _OnStartWriting(PackageWriteContext* ctx);
    virtual void _OnStopWriting(PackageWriteContext* ctx);
    virtual void _OnStartReading(PackageReadContext* ctx);
    virtual void _OnStopReading(PackageReadContext* ctx);

protected:
    void _OnRead(std::string const& path, PackageReadContext* ctx) override;
    bool _OnReadsPieces() const override { return true; }
    void _OnReadPieces(PartSource const& source, PackageReadContext* ctx) override;
    bool _OnWrite(std::string const& path, PackageWriteContext* ctx) override;
    virtual std::unique_ptr<ModelFile> _CreateModelFile() = 0;
    virtual std::unique_ptr<MeshStlBase> _CreateMesh(Object* object) = 0;
    virtual std::unique_ptr<ISliceStack> _CreateSliceStack() = 0;

private:
    friend class ModelFileRead;
    friend class ModelFileWrite;
    std::string _RelatedName(char const* single, char const* numbered, bool unique) const;
    void _HandleRelations(PackageReadContext* ctx);
    // Gives the components with a production path (Component::model) the objects they name.
    void _PlaceComponentsOfOtherParts(PackageReadContext* ctx);
    // Reads the part with `parse`, which runs the handler it is given over the part's text.
    void _ReadWith(std::function<void(ISAXPersist&)> const& parse, PackageReadContext* ctx);
    void _OpenBinaryForReading(std::string const& name, PackageReadContext* ctx);

    std::vector<xml_Namespace> _namespaces;
    RelsFile _rels;
    tReferenceID _nextId = 1;
    std::map<tReferenceID, IReferenced*> _references;
    std::vector<std::string> _required;
    std::vector<std::string> _supported;
    std::vector<std::unique_ptr<ISliceStack>> _sliceStacks;
    std::vector<std::unique_ptr<Object>> _objects;
    std::vector<std::unique_ptr<ModelFile>> _related;
    std::unique_ptr<IPrintTicket> _ticket;
    std::unique_ptr<ModelFileBinary> _binary;
    std::vector<std::unique_ptr<IPrintTicket>> _ticketHandlers;
    std::vector<std::unique_ptr<IPrintTicket>> _otherTickets;
};

namespace Utilities
{
/// A new object of `model`, or with the separate-parts option of a related part of its own.
Object* AddNewObject(ModelFile* model, PackageWriteContext* ctx);
} // namespace Utilities

} // namespace Format_3MF
