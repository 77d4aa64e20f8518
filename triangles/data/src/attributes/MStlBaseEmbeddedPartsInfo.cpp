#include "triangles/data/attributes/MStlBaseEmbeddedPartsInfo.h"

#include "fileio/sax/ISAXPersist.h"
#include "fileio/sax/MSAXReader.h"
#include "fileio/sax/MSAXWriter.h"
#include "triangles/data/mesh/MStlBase.h"

namespace
{
// Reads the content of "EmbeddedPartInfo": one part per "Part", its label from
// "Name".
class MStlBaseEmbeddedPartsInfoSax : public ISAXPersistHelper
{
public:
    explicit MStlBaseEmbeddedPartsInfoSax(MStlBaseEmbeddedPartsInfo* info) : _info(info) {}

    bool HandleTag(std::string const& tag, MSAXReader& reader) override
    {
        if (tag == "Part")
        {
            _part = _info->AddEmbeddedPart();
            return true;
        }
        if (_part == nullptr || reader.GetParentTag(1) != "Part")
            return false;
        if (tag == "Name")
        {
            std::string label;
            reader.ReadValue(label);
            _part->SetLabel(label);
            return true;
        }
        return false;
    }

private:
    MStlBaseEmbeddedPartsInfo* _info;
    MStlBaseEmbeddedPartsInfo::MPart* _part = nullptr;
};

MStlBaseEmbeddedPartsInfoSaxParser const g_embeddedPartsParser;
} // namespace

MStlBaseEmbeddedPartsInfo::MPart::MPart(MStlBase* mesh)
    : _mesh(mesh), _label(mesh != nullptr && mesh->GetName() != nullptr ? mesh->GetName() : "")
{
}

MStlBaseEmbeddedPartsInfo* MStlBaseEmbeddedPartsInfo::GetDependency(MStlBase* mesh, bool create)
{
    return mesh->GetDependencies().GetStlDependency<MStlBaseEmbeddedPartsInfo>(
        GetDepTypeIndex<MStlBaseEmbeddedPartsInfo>(mesh), create);
}

void MStlBaseEmbeddedPartsInfo::DeleteDependency(MStlBase* mesh)
{
    mesh->GetDependencies().DeleteStlDependency(GetDepTypeIndex<MStlBaseEmbeddedPartsInfo>(mesh));
}

MStlBaseEmbeddedPartsInfo::MStlBaseEmbeddedPartsInfo(MStlBase* mesh)
    : IStlDependencySax(mesh), MStlCallback(mesh)
{
    if (mesh != nullptr)
        _EnableEvent(STL_EVENT_CLEARED);
}

MStlBaseEmbeddedPartsInfo::~MStlBaseEmbeddedPartsInfo()
{
    _Clear();
}

MStlBaseEmbeddedPartsInfo::MPart* MStlBaseEmbeddedPartsInfo::AddEmbeddedPart()
{
    _parts.push_back(std::make_unique<MPart>(_mesh));
    return _parts.back().get();
}

void MStlBaseEmbeddedPartsInfo::_OnStlBaseEvent(MStlCallBackEventID id, MStlCallBackEventParameters const&)
{
    if (id == STL_EVENT_CLEARED)
        _Clear();
}

std::string MStlBaseEmbeddedPartsInfo::GetDependencyTagSax() const
{
    return "EmbeddedPartInfo";
}

bool MStlBaseEmbeddedPartsInfo::PushTagHandlerSax(MSAXReader& reader, MSaxStlOptions const&)
{
    reader.PushTagHandlerHelper(new MStlBaseEmbeddedPartsInfoSax(this));
    return true;
}

bool MStlBaseEmbeddedPartsInfo::WriteSax(MSAXWriter& writer, MSaxStlOptions const&) const
{
    bool ok = true;
    for (auto const& part : _parts)
    {
        ok = writer.WriteStartTag("Part") && ok;
        ok = writer.WriteValue("Name", part->GetLabel()) && ok;
        ok = writer.WriteEndTag("Part") && ok;
    }
    return ok;
}

IStlDependencySax* MStlBaseEmbeddedPartsInfoSaxParser::_CreateDependency(MStlBase* mesh)
{
    return MStlBaseEmbeddedPartsInfo::GetDependency(mesh, true);
}
