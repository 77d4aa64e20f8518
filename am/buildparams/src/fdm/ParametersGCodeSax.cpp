#include "am/buildparams/fdm/ParametersGCodeSax.h"

#include "StrategyItems.h"

#include "am/buildparams/gcode/GCodeRichLine.h"
#include "common/string/StringConversion.h"
#include "fileio/sax/MSAXTagWriter.h"

#include <algorithm>

namespace GenericBuildParametersFDM
{

using namespace StrategyItems;

namespace
{

// A list of records, read through a list handler made afresh for a repeated list element.
template <class TListSax, class TEntry>
void List(GenericSaxHandler& handler, char const* name, std::vector<TEntry>* list, Units units)
{
    auto* item =
        new GenericBuildParameters::SingleItemHandlerFromSaxPersist(name, new TListSax(list, units), nullptr);
    item->SetFreshReadHandlerFactory([list, units] { return new TListSax(list, units); });
    handler.PushHandler(item);
}

void Lines(GenericSaxHandler& handler, char const* name, std::vector<std::string>& lines)
{
    handler.PushHandler(new CustomGCodeHandler(name, lines));
}

// White space between elements is layout, not a G-code text: an element holding only that (an
// indented file) is read from its "Line" children.
bool IsLayoutOnly(std::string const& text)
{
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
}

// A byte below the blank that XML 1.0 cannot hold: everything but tab, line feed and carriage return.
bool IsUnwritableControl(char c)
{
    unsigned char const byte = static_cast<unsigned char>(c);
    return byte < 0x20 && c != '\t' && c != '\n' && c != '\r';
}

} // namespace

ParametersGeneralSax::ParametersGeneralSax(ParametersGeneral* target, Units units) : m_target(target)
{
    Group<ParametersGCodeSax>(*this, "GCode", &target->GCode, units);
}

ParametersGCodeSax::ParametersGCodeSax(ParametersGCode* target, Units units) : m_target(target)
{
    Flag(*this, "UseCustomHeader", target->UseCustomHeader);
    Lines(*this, "CustomHeader", target->CustomHeader);
    Flag(*this, "UseCustomFooter", target->UseCustomFooter);
    Lines(*this, "CustomFooter", target->CustomFooter);
    Flag(*this, "UsePreLayerCommands", target->UsePreLayerCommands);
    List<PreLayerCommandsGroupSax>(*this, "PreLayerCommandsGroup", &target->PreLayerCommandsGroup, units);
    Flag(*this, "UseToolSwitchCommands", target->UseToolSwitchCommands);
    List<ToolSwitchCommandsSax>(*this, "ToolSwitchCommands", &target->ToolSwitchCommands, units);
    for (std::size_t tool = 0; tool < 3; ++tool)
    {
        std::string const number = std::to_string(tool + 1);
        Flag(*this, ("UseCustomToolSwitchFrom" + number).c_str(), target->UseCustomToolSwitchFrom.at(tool));
        Lines(*this, ("CustomToolSwitchFrom" + number).c_str(), target->CustomToolSwitchFrom.at(tool));
    }
    for (std::size_t tool = 0; tool < 3; ++tool)
    {
        std::string const number = std::to_string(tool + 1);
        Flag(*this, ("UseCustomToolSwitchTo" + number).c_str(), target->UseCustomToolSwitchTo.at(tool));
        Lines(*this, ("CustomToolSwitchTo" + number).c_str(), target->CustomToolSwitchTo.at(tool));
    }
}

PreLayerCommandsSax::PreLayerCommandsSax(ParametersGCode::PreLayerCommands* target, Units units)
    : m_target(target)
{
    (void)units;
    Count(*this, "LayerNumber", target->LayerNumber);
    Lines(*this, "Commands", target->Commands);
}

NumberedToolCommandsSax::NumberedToolCommandsSax(ParametersGCode::NumberedToolCommands* target, Units units)
    : m_target(target)
{
    Count(*this, "ToolNumber", target->ToolNumber);
    List<PreLayerCommandsGroupSax>(*this, "PreLayerCommandsGroup", &target->PreLayerCommandsGroup, units);
}

PreLayerCommandsGroupSax::PreLayerCommandsGroupSax(std::vector<ParametersGCode::PreLayerCommands>* target,
                                                   Units units)
    : SaxUnitHelper(units), m_target(target)
{
}

void PreLayerCommandsGroupSax::SetDefaults()
{
    m_target->clear();
}

bool PreLayerCommandsGroupSax::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (tag != "Layer" || reader.GetParentTag(1) != "PreLayerCommandsGroup")
        return true;
    if (m_count++ == 0)
        m_target->clear();
    m_target->emplace_back();
    reader.PushTagHandlerHelper(new PreLayerCommandsSax(&m_target->back(), m_units));
    return true;
}

bool PreLayerCommandsGroupSax::Write(MSAXWriter& writer) const
{
    for (ParametersGCode::PreLayerCommands const& entry : *m_target)
    {
        ParametersGCode::PreLayerCommands copy = entry;
        MSAXTagWriter element(writer, "Layer");
        PreLayerCommandsSax(&copy, m_units).Write(writer);
    }
    return true;
}

ToolSwitchCommandsSax::ToolSwitchCommandsSax(std::vector<ParametersGCode::NumberedToolCommands>* target,
                                             Units units)
    : SaxUnitHelper(units), m_target(target)
{
}

bool ToolSwitchCommandsSax::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (tag != "Tool" || reader.GetParentTag(1) != "ToolSwitchCommands")
        return true;
    if (m_count++ == 0)
        m_target->clear();
    m_target->emplace_back();
    reader.PushTagHandlerHelper(new NumberedToolCommandsSax(&m_target->back(), m_units));
    return true;
}

bool ToolSwitchCommandsSax::Write(MSAXWriter& writer) const
{
    std::uint64_t position = 0;
    for (ParametersGCode::NumberedToolCommands const& entry : *m_target)
    {
        ParametersGCode::NumberedToolCommands copy = entry;
        copy.ToolNumber = ++position;
        MSAXTagWriter element(writer, "Tool");
        NumberedToolCommandsSax(&copy, m_units).Write(writer);
    }
    return true;
}

CustomGCodeHandler::CustomGCodeHandler(std::string const& name, std::vector<std::string>& target)
    : SingleItemHandlerFromSaxPersist(
          name, new GenericBuildParameters::SAXPersistVectorOfSimpleTypes<std::string>("Line", &target),
          nullptr),
      m_target(&target)
{
}

bool CustomGCodeHandler::_ReadValue(MSAXReader& reader)
{
    std::string text;
    reader.ReadValue(text);
    if (!IsLayoutOnly(text))
    {
        SeparateMultiLine(*m_target, StringConversion::ConvertTrevStringToMultiByteString(text));
        return true;
    }
    return SingleItemHandlerFromSaxPersist::_ReadValue(reader);
}

bool CustomGCodeHandler::_WriteValue(MSAXWriter& writer)
{
    // One "Line" per line, unchanged, except for control bytes that XML cannot carry (the writer would
    // refuse the whole document over one of them): those are left out, as the G-code stage drops them.
    bool ok = true;
    for (std::string const& line : *m_target)
    {
        std::string text = line;
        text.erase(std::remove_if(text.begin(), text.end(), IsUnwritableControl), text.end());
        ok = writer.WriteStartTag("Line") && ok;
        ok = writer.WriteValue(std::move(text)) && ok;
        ok = writer.WriteEndTag("Line") && ok;
    }
    return ok;
}

} // namespace GenericBuildParametersFDM
