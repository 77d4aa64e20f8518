#include "am/assemblies/AssemblyComponentTypeInfo.h"

#include "SaxValues.h"
#include "am/assemblies/AssemblyComponent.h"
#include "common/filesystem/MFile.h"
#include "triangles/data/mesh/MStlBase.h"

namespace TrevAM
{

namespace
{

char const* const kTypeTexts[] = {"MainComponent", "SubComponentGeneric", "SubComponentLabel",
                                  "SubComponentSupport"};
char const* const kModeToMainTexts[] = {"eMerge", "eSubtract", "eUnite", "eIntersect", "eCoreArea"};
char const* const kModeTexts[] = {"Void", "IntersectedArea", "Complete"};

template <std::size_t N> std::string TextOf(char const* const (&table)[N], std::int32_t value)
{
    return value >= 0 && static_cast<std::size_t>(value) < N ? table[value] : "";
}

template <std::size_t N> std::int32_t ValueOf(char const* const (&table)[N], std::string const& text)
{
    for (std::size_t i = 0; i < N; ++i)
        if (text == table[i])
            return static_cast<std::int32_t>(i);
    return 0;
}

} // namespace

std::string ConvertToSaxString(AssemblyComponentType const& type)
{
    return TextOf(kTypeTexts, type);
}

AssemblyComponentTypeInfo::AssemblyComponentTypeInfo(AssemblyComponent* owner)
    : AssemblyComponentTypeInfo(MainComponent, owner)
{
}

AssemblyComponentTypeInfo::AssemblyComponentTypeInfo(AssemblyComponentType const& type,
                                                     AssemblyComponent* owner)
    : m_type(type), m_owner(owner)
{
}

AssemblyComponentTypeInfo& AssemblyComponentTypeInfo::operator=(AssemblyComponentTypeInfo const& other)
{
    m_type = other.m_type;
    m_isSupport = other.m_isSupport;
    return *this;
}

bool AssemblyComponentTypeInfo::GetIsSupport() const
{
    if (m_owner != nullptr && m_owner->GetShape().GetStl() != nullptr &&
        m_owner->GetShape().GetStl()->GetProperties().GetIsSupport())
        return true;
    return m_isSupport;
}

void AssemblyComponentTypeInfo::SetIsSupport(bool on)
{
    if (m_owner != nullptr && m_owner->GetShape().GetStl() != nullptr)
        m_owner->GetShapeUpdate().GetStl()->GetProperties().SetIsSupport(on);
    m_isSupport = on;
}

bool AssemblyComponentTypeInfo::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (tag == "Type")
    {
        std::string text;
        if (!reader.ReadValue(text))
            return false;
        m_type = static_cast<AssemblyComponentType>(ValueOf(kTypeTexts, text));
        return true;
    }
    if (tag == "PartID")
    {
        unsigned long id = 0;
        if (!reader.ReadValue(id))
            return false;
        m_partID = id;
        return true;
    }
    if (tag == "IsSupport")
    {
        bool on = false;
        if (!reader.ReadValue(on))
            return false;
        SetIsSupport(on);
        return true;
    }
    return false;
}

bool AssemblyComponentTypeInfo::Write(MSAXWriter& writer) const
{
    if (!SaxValues::WriteElement(writer, "Type", ConvertToSaxString(m_type)))
        return false;
    bool ok = SaxValues::WriteElement(writer, "PartID", static_cast<unsigned long>(m_partID));
    ok = SaxValues::WriteElement(writer, "IsSupport", GetIsSupport()) && ok;
    return ok;
}

std::string AssemblyComponentBuildMode::_ConvertToSaxString(eModeToMain const& mode) const
{
    return TextOf(kModeToMainTexts, mode);
}

std::string AssemblyComponentBuildMode::_ConvertToSaxString(eMode const& mode) const
{
    return TextOf(kModeTexts, mode);
}

AssemblyComponentBuildMode::eModeToMain AssemblyComponentBuildMode::_ConvertToModeToMain(
    std::string const& text) const
{
    return static_cast<eModeToMain>(ValueOf(kModeToMainTexts, text));
}

AssemblyComponentBuildMode::eMode AssemblyComponentBuildMode::_ConvertToMode(std::string const& text) const
{
    return static_cast<eMode>(ValueOf(kModeTexts, text));
}

bool AssemblyComponentBuildMode::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (tag != "ModeToMain" && tag != "Mode")
        return false;
    std::string text;
    if (reader.ReadValue(text))
    {
        if (tag == "ModeToMain")
            m_modeToMain = _ConvertToModeToMain(text);
        else
            m_mode = _ConvertToMode(text);
    }
    return true;
}

bool AssemblyComponentBuildMode::Write(MSAXWriter& writer) const
{
    if (!SaxValues::WriteElement(writer, "ModeToMain", _ConvertToSaxString(m_modeToMain)))
        return false;
    return SaxValues::WriteElement(writer, "Mode", _ConvertToSaxString(m_mode));
}

bool AssemblyComponentBuildMode::_ReadFileIO()
{
    int values[2] = {0, 0};
    if (m_file->ReadInt32(values, 2) != 8)
        return false;
    m_modeToMain = static_cast<eModeToMain>(values[0]);
    m_mode = static_cast<eMode>(values[1]);
    return true;
}

bool AssemblyComponentBuildMode::_WriteFileIO() const
{
    int const values[2] = {m_modeToMain, m_mode};
    return m_file->WriteInt32(values, 2) == 8;
}

} // namespace TrevAM
