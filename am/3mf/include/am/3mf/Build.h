#pragma once

#include "am/3mf/ValueFormats.h"
#include "am/3mf/XMLHandlers.h"
#include "math/mathcore/MMTransformMatrix.h"

#include <string>
#include <vector>

namespace Format_3MF
{

class ModelFile;

/// The build of a model part: the items to manufacture, each placing one object.
class Build
{
public:
    struct Item
    {
        std::string uuid;            ///< production UUID; empty for none
        tReferenceID objectId = -1;  ///< the placed object in the item's model part
        ModelFile* model = nullptr;  ///< null or the build's part: the build's own part
        MMTransformMatrix transform; ///< placement
        std::size_t element = 0;     ///< read items: its number among the build's "item" elements, from 1
    };

    explicit Build(ModelFile* model) : _model(model) {}
    ModelFile* GetModelFile() const { return _model; }
    /// Declares the production namespace where UUIDs or other parts need it.
    void _OnStartWriting(PackageWriteContext* ctx);
    /// The build's part, and the package's root part, declare the production namespace ("p"); the
    /// root lists it as required.
    void _AddNamespaceProduction();

    std::string uuid;
    std::vector<Item> items;

private:
    ModelFile* _model;
};

/// "build item N" (its number among the build's "item" elements), as warnings name an item read.
std::string ItemName(Build::Item const& item);
/// The warning for a read item whose object id names no object of `part`, the model part it places an
/// object of (`own`: the build's own part): "build item 3 names object 7, which the model does not
/// define: skipped".
std::string UndefinedObjectWarning(Build::Item const& item, ModelFile const& part, ModelFile const& own);

/// Writes the inside of "build".
class BuildWrite : public ISAXPersistHelper, public XMLWriteHandler
{
public:
    BuildWrite(Build const* build, PackageWriteContext* ctx);
    bool Write(MSAXWriter& writer) const override;

private:
    Build const* _build;
    std::string _production;
};

/// Reads "build" and its items.
class BuildRead : public ISAXPersistHelper, public XMLReadHandler, public ISAXAttributeHandler
{
public:
    BuildRead(Build* build, PackageReadContext* ctx);
    void HandleAttributes(MSAXReader& reader) override;
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;

private:
    Build* _build;
    std::string _production;
    std::size_t _elements = 0; ///< "item" elements met so far
};

} // namespace Format_3MF
