#include "am/assemblies/Assembly.h"

#include <sstream>

namespace TrevAM
{

namespace
{

std::string const kEquals(46, '=');
std::string const kHyphens(46, '-');
std::string const kAsterisks(46, '*');

} // namespace

void Assembly::MakeStringOfProperties(std::string& text) const
{
    std::ostringstream out;
    out << kEquals << '\n';
    out << "Assembly: \"" << GetName() << "\"\n";
    out << kEquals << "\n\n";
    out << "* Design comments\n";
    out << kHyphens << "\n\n";
    out << m_comments << "\n\n";
    out << kAsterisks << '\n';
    for (auto const& component : GetComponents().GetComponents())
        component->AddPropertiesTo(out);
    text = out.str();
}

void AssemblyComponent::AddPropertiesTo(std::ostringstream& out) const
{
    out << "\nSubcomponent: " << GetName() << '\n';
    out << kHyphens << "\n\n";
    out << "IsSupport                : " << (m_typeInfo.GetIsSupport() ? "yes" : "no") << '\n';
    out << "ScanningParameterSet      : \"" << m_processParameterSet << "\".\n";
    out << "PostProcessParameterSet      : \"" << m_postProcessParameterSet << "\".\n";
    for (auto const& structure : m_volumeStructures.GetVolumeStructures())
        structure->AddPropertiesTo(out);
    for (auto const& label : m_labels.GetLabels())
        label->AddPropertiesTo(out);
    for (auto const& texture : m_surfaceTextures.GetSurfaceTextures())
        texture->AddPropertiesTo(out);
    out << '\n' << kAsterisks << '\n';
}

} // namespace TrevAM
