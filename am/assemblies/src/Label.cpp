#include "am/assemblies/Labels.h"

#include "am/assemblies/AssemblyComponent.h"
#include "am/common/objects/Units.h"
#include "triangles/data/attributes/MStlTexture.h"
#include "triangles/data/attributes/MStlTextureFactory.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/persistence/MGuid.h"
#include "triangles/data/persistence/MStlBaseTreeCopy.h"
#include "triangles/data/persistence/MStlCloner.h"

namespace TrevAM
{

namespace
{

std::string NewGuidText()
{
    return MStlRevisionSystem::MGlobalGuid().GetString(true);
}

// The destination of `texture` in the copy that the cloner of (source, target) makes; null when either
// is missing or there is no copy.
MStlTexture* CopiedTexture(MStlBase const* source, MStlBase* target, MStlTexture const* texture)
{
    if (source == nullptr || target == nullptr || texture == nullptr)
        return nullptr;
    MStlSharedCloner cloner(source, target);
    if (cloner.GetStlCloner() == nullptr || cloner.GetStlCloner()->GetTreeCopy() == nullptr)
        return nullptr;
    return cloner.GetStlCloner()->GetTreeCopy()->GetDestination(texture, true);
}

} // namespace

Label::Label(AssemblyComponent const* component, MStlTexture* texture)
    : m_guid(NewGuidText()), m_component(component), m_parameters(new LabelParameters()), m_texture(texture)
{
    if (texture != nullptr)
        if (MStlTextureParametersLabel const* lettering = texture->GetParametersLabel())
            static_cast<MStlTextureParametersLabel&>(*m_parameters) = *lettering;
}

Label::~Label()
{
    delete m_hardCopy;
    delete m_parameters;
    m_texture = nullptr;
}

void Label::_CreateUniqueGuid()
{
    m_guid = NewGuidText();
}

void Label::SetHardCopy(MStlBase* mesh)
{
    if (mesh != m_hardCopy)
        delete m_hardCopy;
    m_hardCopy = mesh;
}

Label& Label::operator=(Label const& other)
{
    if (this == &other)
        return *this;
    *m_parameters = *other.m_parameters;
    if (other.m_hardCopy != nullptr)
    {
        auto* copy = new MStlBase();
        SetHardCopy(copy);
        MStlSharedCloner cloner(other.m_hardCopy, copy);
        copy->Copy(*other.m_hardCopy, nullptr);
        m_texture = CopiedTexture(other.m_hardCopy, copy, other.GetTexture());
    }
    else
    {
        MStlBase const* source =
            other.m_component != nullptr ? other.m_component->GetShape().GetStl() : nullptr;
        MStlBase* target = m_component != nullptr ? m_component->GetShape().GetStl() : nullptr;
        m_texture = CopiedTexture(source, target, other.GetTexture());
    }
    return *this;
}

std::string Label::GetName() const
{
    MStlTexture const* texture = GetTexture();
    return texture != nullptr ? texture->GetName() : std::string();
}

void Label::CacheTexture()
{
    MStlTexture const* texture = GetTexture();
    if (texture == nullptr || m_hardCopy != nullptr)
        return;
    auto* copy = new MStlBase();
    SetHardCopy(copy);
    MStlTexture* copied = copy->GetTextureFactory(true)->AddTexture();
    copied->CopyImageProperties(*texture);
    for (MStlTriangle const* triangle : texture->GetTriangles())
    {
        MStlPoint* corners[3];
        for (int k = 0; k < 3; ++k)
        {
            MStlPoint const* p = triangle->GetPoint(k);
            corners[k] = copy->AddPoint(p->GetX(), p->GetY(), p->GetZ(), false);
        }
        DLIST_ELEMENT<MStlTriangle>* added = copy->AddTriangle(corners[0], corners[1], corners[2], nullptr);
        MStlTextureCoordinates coordinates;
        if (added != nullptr && texture->GetCoordinates(triangle, coordinates, true))
            copied->AddTriangle(&added->element, coordinates, true);
    }
    m_texture = copied;
}

void Label::AddPropertiesTo(std::ostringstream& out) const
{
    std::string const unit = Units::GetDistanceUnitString();
    auto length = [](std::int64_t value) { return Units::ConvertToUserUnits(static_cast<double>(value)); };
    LabelParameters const& p = *m_parameters;
    out << "----------------------------------------------\n";
    out << "Label: \"" << GetName() << "\"\n";
    out << "  - Label content        : \"" << p.m_template << "\"\n";
    out << "  - Font                 : \"" << p.m_font << "\"\n";
    out << "  - Size                 : " << length(p.m_height) << " " << unit << "\n";
    out << "  - Bold                 : " << (p.m_bold ? 1 : 0) << "\n";
    out << "  - Mode                 : ";
    switch (p.m_mode3D)
    {
    case LabelParameters::Raised:
        out << "Raised\n";
        break;
    case LabelParameters::Engraved:
        out << "Engraved\n";
        break;
    case LabelParameters::Solid:
        out << "Solid\n";
        break;
    }
    out << "  - Depth                : " << length(p.m_z1) << " " << unit << "\n";
    out << "  - Height               : " << length(p.m_z2) << " " << unit << "\n";
}

} // namespace TrevAM
