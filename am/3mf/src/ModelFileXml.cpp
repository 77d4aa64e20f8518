// The "model" element of a model part: ModelFileWrite writes it, ModelFileRead reads it.

#include "MaterialsHandlers.h"
#include "PartNames.h"
#include "XmlPart.h"
#include "am/3mf/MeshStlBase.h"
#include "am/3mf/ModelFile.h"
#include "am/3mf/ModelFileStlBase.h"
#include "am/3mf/Names.h"
#include "am/3mf/Package.h"
#include "fileio/sax/MSAXTagWriter.h"
#include "fileio/sax/MSAXWriter.h"

#include <limits>
#include <sstream>

namespace Format_3MF
{

// Emits the content of the "model" element. The calls follow the XML's own order: attributes can
// be written only while the start tag is still open, so units, namespaces and extensions come
// before metadata, resources and build.
class ModelFileWrite : public ISAXPersistHelper, public XMLWriteHandler
{
public:
    ModelFileWrite(ModelFile* model, PackageWriteContext* ctx) : XMLWriteHandler(ctx), _model(model) {}

    // Each step is written as "call && ok", with the call on the left, so a failed write does not
    // stop the later ones; the result is false if one of them failed.
    bool Write(MSAXWriter& writer) const override
    {
        // The relationship part joins the package only when it holds something. Relationships must
        // therefore be added before this runs, as _OnWrite does for the binary part.
        if (!_model->_rels.GetRelations().empty())
            _model->GetPackage()->PushPackageFile(&_model->_rels);
        bool ok = writer.WriteAttribute("unit", _model->units.name);
        ok = writer.WriteAttribute("xml:lang", std::string("en-US")) && ok;
        // An empty prefix declares the default namespace as "xmlns"; the prefix "p" gives
        // "xmlns:p". The joined string is a temporary that lives until the whole statement ends,
        // so its c_str() stays valid during the call.
        for (ModelFile::xml_Namespace const& declared : _model->GetNamespaces())
            ok = writer.WriteAttribute(declared.prefix.empty() ? "xmlns" : ("xmlns:" + declared.prefix).c_str(),
                                       declared.uri) &&
                 ok;
        ok = _WriteRequiredExtensions(writer) && ok;
        if (_model->_binary)
            ok = writer.WriteAttribute("binary", _model->_binary->GetName()) && ok;
        ok = _WriteMetaData(writer) && ok;
        ok = _WriteResources(writer) && ok;
        ok = _WriteBuild(writer) && ok;
        return ok;
    }

    bool _WriteRequiredExtensions(MSAXWriter& writer) const
    {
        // The prefixes are joined with single blanks and none in front: "p" and "s" give "p s".
        // _HandleRequiredExtensions splits the list at the same blanks.
        std::string joined;
        for (std::string const& prefix : _model->GetRequiredExtensions())
            joined += (joined.empty() ? "" : " ") + prefix;
        return writer.WriteAttribute("requiredextensions", joined);
    }

    bool _WriteMetaData(MSAXWriter& writer) const
    {
        bool ok = true;
        for (MetaDataItem const& item : _model->metadata)
        {
            // The tag object lives for one turn of the loop, so each item gets its own element;
            // the name has to be written before the value.
            MSAXTagWriter tag(writer, "metadata");
            ok = writer.WriteAttribute("name", item.name) && ok;
            ok = tag.WriteValue(item.value) && ok;
        }
        return ok;
    }

    bool _WriteSliceStacks(MSAXWriter& writer) const
    {
        std::string const prefix = _model->GetPrefix(Names::NamespaceSlice);
        bool ok = true;
        for (auto const& stack : _model->GetSliceStacks())
        {
            // The handler is asked for before the tag is opened, so a stack that has none leaves
            // no empty "slicestack" element behind.
            std::unique_ptr<ISAXPersistHelper> handler(stack->_CreateSaxHandlerWrite(_ctx));
            if (!handler)
                continue;
            MSAXTagWriterNS tag(writer, "slicestack", prefix);
            ok = handler->Write(writer) && ok;
        }
        return ok;
    }

    // Properties come before objects because ObjectRead looks up an object's "pid" as soon as it
    // meets it; a group written further down would not be found on reading.
    bool _WriteResources(MSAXWriter& writer) const
    {
        MSAXTagWriter tag(writer, "resources");
        bool ok = MaterialsWrite(&_model->materials, _ctx).Write(writer);
        ok = _WriteSliceStacks(writer) && ok;
        for (auto const& object : _model->GetObjects())
        {
            MSAXTagWriter objectTag(writer, "object");
            // The id is written here and the object's other attributes by ObjectWrite, which
            // continues in the same start tag.
            ok = writer.WriteAttribute("id", FormatID(object->GetID())) && ok;
            ok = ObjectWrite(object.get(), _ctx).Write(writer) && ok;
        }
        return ok;
    }

    bool _WriteBuild(MSAXWriter& writer) const
    {
        MSAXTagWriter tag(writer, "build");
        return BuildWrite(&_model->build, _ctx).Write(writer);
    }

private:
    ModelFile* _model;
};

// Reads the "model" element and hands the larger ones below it (slice stacks, objects, build) to
// handlers of their own, which it pushes on the reader. Properties are offered to a MaterialsRead
// that this handler keeps for the whole part.
class ModelFileRead : public ISAXPersistHelper, public XMLReadHandler
{
public:
    // The slice prefix known at this point is provisional: _HandleNamespaces looks it up again
    // once the file's declarations have been added.
    ModelFileRead(ModelFile* model, PackageReadContext* ctx)
        : XMLReadHandler(ctx), _model(model), _slice(model->GetPrefix(Names::NamespaceSlice))
    {
    }

    // The property reader is made once the "model" element has declared the namespaces.
    MaterialsRead& _Materials()
    {
        if (!_materials)
            _materials = std::make_unique<MaterialsRead>(&_model->materials, _model, _ctx);
        return *_materials;
    }

    bool HandleTag(std::string const& tag, MSAXReader& reader) override
    {
        // Only the first element of the part is checked as its root, before anything is taken into
        // the model.
        if (!_rootSeen)
        {
            _rootSeen = true;
            _CheckModelElement(tag, reader);
        }
        if (tag == "model")
        {
            // Namespaces go first: the required extensions are listed by prefix, and a prefix
            // means nothing until its declaration is known.
            _HandleNamespaces(reader);
            std::string const unit = reader._GetAttribute("unit");
            // A missing unit passes without a word; only a unit that is given but not known causes
            // the warning.
            if (!_model->units.Init(unit) && !unit.empty())
                _ctx->Warn("3mf part \"" + _model->GetName() + "\" has the unknown unit \"" + unit +
                           "\": read as millimeter");
            _HandleRequiredExtensions(reader);
            std::string const binary = reader._GetAttribute("binary");
            // The binary part is opened with the root element, ahead of the resources that follow
            // it; _ReadWith closes it after parsing.
            if (!binary.empty())
                _model->_OpenBinaryForReading(binary, _ctx);
            return true;
        }
        if (tag == "resources")
        {
            _inResources = true;
            return true;
        }
        if (tag == "metadata")
        {
            std::string const name = reader._GetAttribute("name");
            // A metadata item without a name is not taken over, and its value is not read.
            if (name.empty())
                return false;
            std::string value;
            reader.ReadValue(value);
            _model->metadata.emplace_back(name, value);
            return true;
        }
        // Inside "resources" the property reader has the first say. What it declines falls through
        // to the slice stacks and objects below.
        if (_inResources && _Materials().HandleTag(tag, reader))
            return true;
        // The part before the colon is cut off, so "s:slicestack" and "slicestack" both match,
        // whatever prefix the file has chosen.
        std::size_t const colon = tag.find(':');
        std::string const local = colon == std::string::npos ? tag : tag.substr(colon + 1);
        if (local == "slicestack")
            return _HandleSliceStack(reader);
        if (tag == "object" && reader.GetParentTag(1) == "resources")
            return _HandleObject(reader);
        if (tag == "build")
        {
            // The new handler is for what lies inside "build"; the attributes of the element
            // itself are read by the direct call, while the reader still stands on it.
            auto* handler = new BuildRead(&_model->build, _ctx);
            reader.PushTagHandlerHelper(handler);
            handler->HandleAttributes(reader);
            return true;
        }
        return false;
    }

private:
    // The part's root element must be the core's "model": elements of another namespace mean what this
    // reader cannot know.
    void _CheckModelElement(std::string const& tag, MSAXReader& reader) const
    {
        std::string const part = "3mf part \"" + _model->GetName() + "\"";
        std::size_t const colon = tag.find(':');
        std::string const local = colon == std::string::npos ? tag : tag.substr(colon + 1);
        if (local != "model")
            throw Exception(part + " holds no 3MF model: its root element is \"" + tag + "\"");
        // The namespace is the one declared for the tag's own prefix: "model" looks at "xmlns",
        // "m:model" at "xmlns:m". An absent declaration gives an empty uri, which the message
        // words separately.
        std::string const uri =
            reader._GetAttribute(colon == std::string::npos ? "xmlns" : "xmlns:" + tag.substr(0, colon));
        // The draft is tested ahead of the general comparison, which would refuse it too, but with
        // a less telling message.
        if (uri == Names::NamespaceDraft093)
            throw Exception(part + " is written in the namespace of the 3MF draft 0.9.3 (" + uri +
                            "), which is not supported");
        if (uri != Names::NamespaceCore)
            throw Exception(
                part + " holds a model " +
                (uri.empty() ? std::string("of no namespace") : "of the namespace \"" + uri + "\"") +
                ", not of the 3MF core (" + Names::NamespaceCore + "): not read");
        // HandleTag compares with plain names such as "model" and "resources", so a part whose
        // core elements carry a prefix would match none of them and read as empty.
        if (colon != std::string::npos)
            throw Exception(part + " names the 3MF core namespace with a prefix (\"" + tag +
                            "\"), which is not supported");
    }

    // A resource id from the file: 1 to 2^31 - 1, or -1 when the element has none.
    tReferenceID _ResourceId(MSAXReader& reader, std::string const& text) const
    {
        if (text.empty())
            return -1;
        std::istringstream in(text);
        // The number is parsed in a wider type so that the range test sees the real value:
        // 2147483648 is refused here instead of turning negative in the cast. "0" and "abc" are
        // refused as well.
        long long id = 0;
        if (!(in >> id) || id < 1 || id > std::numeric_limits<tReferenceID>::max())
            throw Exception("3mf resource id \"" + text + "\" in \"" + _model->GetName() + "\" is out of range");
        (void)reader;
        return static_cast<tReferenceID>(id);
    }

    bool _HandleSliceStack(MSAXReader& reader)
    {
        std::string text;
        ReadAttribute(reader, "id", text, &_slice);
        tReferenceID const id = _ResourceId(reader, text);
        // Null means that the model makes no slice stacks; the element is then declined and no
        // handler is pushed.
        ISliceStack* const stack = _model->AddSliceStackRead(id);
        if (stack == nullptr)
            return false;
        ISAXPersistHelper* const handler = stack->_CreateSaxHandlerRead(_ctx);
        reader.PushTagHandlerHelper(handler);
        // Reading attributes is optional for a slice stack's handler, so the interface is asked
        // for at run time.
        if (auto* attributes = dynamic_cast<ISAXAttributeHandler*>(handler))
            attributes->HandleAttributes(reader);
        return true;
    }

    bool _HandleObject(MSAXReader& reader)
    {
        tReferenceID const id = _ResourceId(reader, reader._GetAttribute("id"));
        auto owned = std::make_unique<Object>(_model);
        // The plain pointer stays valid after the move, since only the ownership goes to _objects
        // and the object itself stays where it is.
        Object* const object = owned.get();
        // The object gets its id before its content is read: ObjectRead names the id in warnings,
        // and a component that refers to its own object must find it in order to reject it.
        _model->Register(*object, id);
        _model->_objects.push_back(std::move(owned));
        auto* handler = new ObjectRead(object, _ctx);
        reader.PushTagHandlerHelper(handler);
        handler->HandleAttributes(reader);
        return true;
    }

    void _HandleNamespaces(MSAXReader& reader)
    {
        for (auto const& [name, value] : reader.GetCurrentAttributes())
        {
            if (name.compare(0, 5, "xmlns") != 0)
                continue;
            // "xmlns" has 5 characters and gives the empty prefix; "xmlns:p" has 7, and the text
            // from position 6 on is "p".
            _model->AddNamespace(value, name.size() < 7 ? std::string() : name.substr(6));
        }
        _slice = _model->GetPrefix(Names::NamespaceSlice);
    }

    void _HandleRequiredExtensions(MSAXReader& reader)
    {
        std::istringstream words(reader._GetAttribute("requiredextensions"));
        std::string word;
        while (words >> word)
            _model->AddRequiredExtension(word);
        // A prefix is supported if it leads to a uri and that uri is in _supported. One that was
        // not declared has an empty uri and counts as unsupported. Strict reading ends at the
        // first such prefix; otherwise each one gets its own warning.
        for (std::string const& prefix : _model->GetRequiredExtensions())
        {
            std::string const uri = _model->GetNamespace(prefix);
            bool const supported = !uri.empty() && std::find(_model->_supported.begin(), _model->_supported.end(),
                                                             uri) != _model->_supported.end();
            if (supported)
                continue;
            std::string const message =
                "Unsupported 3mf extension found: " +
                (uri.empty() ? "the prefix \"" + prefix + "\", which names no namespace" : uri);
            // The reader must not make up a model from a package whose meaning it cannot know.
            if (_ctx->strict)
                throw Exception(message);
            _ctx->Warn(message);
        }
    }

    void HandleEndTag(std::string const& tag) override
    {
        if (tag == "resources")
            _inResources = false;
    }

    ModelFile* _model;
    // The prefix this file uses for the slice namespace; it is needed to read a slice stack's
    // "id".
    std::string _slice;
    std::unique_ptr<MaterialsRead> _materials;
    // True between the start and the end tag of "resources"; outside it the property reader is not
    // asked.
    bool _inResources = false;
    bool _rootSeen = false;
};

// The model owns the stack; the caller gets a borrowed pointer that is null when no stack could be
// made.
ISliceStack* ModelFile::AddSliceStackRead(tReferenceID id)
{
    std::unique_ptr<ISliceStack> stack = _CreateSliceStack();
    if (!stack)
        return nullptr;
    ISliceStack* const added = stack.get();
    Register(*added, id);
    _sliceStacks.push_back(std::move(stack));
    return added;
}

// With a binary mesh the data file has to be open before the XML is written and closed after it,
// so that the meshes can put their data there meanwhile. If it cannot be opened, no XML is
// written.
bool ModelFile::_OnWrite(std::string const& path, PackageWriteContext* ctx)
{
    if (ctx->unofficial.binaryMesh)
    {
        _binary = std::make_unique<ModelFileBinary>(this);
        _binary->SetName(GetName() + ".bin");
        _binary->_SetTemporaryPath(TemporaryPathFor(_binary->GetName()));
        // Added before the XML is written, because ModelFileWrite adds the relationship part to
        // the package only if there are relationships by then.
        _rels.AddRelationship({_binary->GetName(), GetPackage()->GetNewRelationString(), Names::RelationBinaryFile});
        if (!_binary->GetDataFile().OPEN_WRITE(_binary->GetExternalPath().c_str()))
            return false;
        GetPackage()->PushPackageFile(_binary.get());
    }
    bool ok = WriteXmlPart(path, "model", ModelFileWrite(this, ctx), ctx);
    // CLOSE stands on the left so that the file is closed even after a failed write, and a failure
    // to close makes the whole write fail.
    if (_binary)
        ok = _binary->GetDataFile().CLOSE() && ok;
    return ok;
}

void ModelFile::_OnRead(std::string const& path, PackageReadContext* ctx)
{
    _ReadWith([&](ISAXPersist& handler) { ReadXmlPart(path, GetName(), handler); }, ctx);
}

void ModelFile::_OnReadPieces(PartSource const& source, PackageReadContext* ctx)
{
    _ReadWith([&](ISAXPersist& handler) { ReadXmlPart(source, GetName(), handler); }, ctx);
}

// Common to both ways of reading: the caller supplies only the step that feeds the handler. The
// inner block ends the handler's life before the binary data is closed and the relationships are
// followed. A part without a relationship file is normal, hence Optional.
void ModelFile::_ReadWith(std::function<void(ISAXPersist&)> const& parse, PackageReadContext* ctx)
{
    {
        ModelFileRead handler(this, ctx);
        parse(handler);
    }
    if (_binary)
        _binary->GetDataFile().CLOSE();
    _rels.SetName(CreateRelFileName());
    if (ctx != nullptr && ctx->reader != nullptr &&
        ctx->reader->_ReadPackageFile(_rels, PackageRead::Need::Optional))
        _HandleRelations(ctx);
}

} // namespace Format_3MF
