#pragma once
// Element handlers of the general branch of the FDM strategy format: the G-code texts, the per-layer
// command lists and the tool-switch command lists. CustomGCodeHandler and PreLayerCommandsGroupSax
// also serve the printer-family profile file.

#include "am/buildparams/GenericSaxHandler.h"
#include "am/buildparams/SAXPersistVectors.h"
#include "am/buildparams/SaxUnitHelper.h"
#include "am/buildparams/SingleItemHandlers.h"
#include "am/buildparams/fdm/ParametersGCode.h"

#include <string>
#include <vector>

namespace GenericBuildParametersFDM
{

/// "GCode".
class ParametersGeneralSax : public GenericBuildParameters::GenericSaxHandler
{
public:
    /// The record is not owned and must outlive the handler.
    ParametersGeneralSax(ParametersGeneral* target, GenericBuildParameters::Units units);

private:
    ParametersGeneral* m_target;
};

/// The flags, line lists and command lists of the G-code texts, in the order "UseCustomHeader",
/// "CustomHeader", "UseCustomFooter", "CustomFooter", "UsePreLayerCommands", "PreLayerCommandsGroup",
/// "UseToolSwitchCommands", "ToolSwitchCommands", then "UseCustomToolSwitchFrom1", "CustomToolSwitchFrom1"
/// to "...3" and the same for "To".
class ParametersGCodeSax : public GenericBuildParameters::GenericSaxHandler
{
public:
    ParametersGCodeSax(ParametersGCode* target, GenericBuildParameters::Units units);

private:
    ParametersGCode* m_target;
};

/// One "Layer" element: "LayerNumber", "Commands".
class PreLayerCommandsSax : public GenericBuildParameters::GenericSaxHandler
{
public:
    PreLayerCommandsSax(ParametersGCode::PreLayerCommands* target, GenericBuildParameters::Units units);

private:
    ParametersGCode::PreLayerCommands* m_target;
};

/// One "Tool" element: "ToolNumber", "PreLayerCommandsGroup".
class NumberedToolCommandsSax : public GenericBuildParameters::GenericSaxHandler
{
public:
    NumberedToolCommandsSax(ParametersGCode::NumberedToolCommands* target,
                            GenericBuildParameters::Units units);

private:
    ParametersGCode::NumberedToolCommands* m_target;
};

/// The "Layer" children of a "PreLayerCommandsGroup" element. Taking the handler (SetDefaults) empties
/// the list; each "Layer" whose parent is "PreLayerCommandsGroup" appends one entry, in file order.
/// Every other element is taken and ignored, so a "Layer" nested deeper is ignored too.
class PreLayerCommandsGroupSax : public ISAXPersistHelper, public GenericBuildParameters::SaxUnitHelper
{
public:
    /// The list is not owned and must outlive the handler.
    PreLayerCommandsGroupSax(std::vector<ParametersGCode::PreLayerCommands>* target,
                             GenericBuildParameters::Units units);

    void SetDefaults() override;
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    /// One "Layer" element per entry, in list order; true.
    bool Write(MSAXWriter& writer) const override;

private:
    std::vector<ParametersGCode::PreLayerCommands>* m_target;
    std::size_t m_count = 0;
};

/// The "Tool" children of a "ToolSwitchCommands" element. The list is emptied when the first "Tool"
/// whose parent is "ToolSwitchCommands" is read, so an element without one keeps the list; every other
/// element is taken and ignored. Writing numbers the tools by their position, from 1.
class ToolSwitchCommandsSax : public ISAXPersistHelper, public GenericBuildParameters::SaxUnitHelper
{
public:
    ToolSwitchCommandsSax(std::vector<ParametersGCode::NumberedToolCommands>* target,
                          GenericBuildParameters::Units units);

    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

private:
    std::vector<ParametersGCode::NumberedToolCommands>* m_target;
    std::size_t m_count = 0;
};

/// A list of G-code lines, written as one "Line" child per line (text unchanged, but for control bytes
/// other than tab and line breaks, which XML cannot carry and are left out). Read either from one
/// text, split at ';' and at line breaks into its non-empty pieces, with control bytes other than tab
/// dropped, or, when the element holds no text but white space, from its "Line" children (each an
/// entry, an empty one too). Either way the element replaces the list.
class CustomGCodeHandler : public GenericBuildParameters::SingleItemHandlerFromSaxPersist
{
public:
    /// The list is not owned and must outlive the handler.
    CustomGCodeHandler(std::string const& name, std::vector<std::string>& target);

    bool _ReadValue(MSAXReader& reader) override;
    bool _WriteValue(MSAXWriter& writer) override;

private:
    std::vector<std::string>* m_target;
};

} // namespace GenericBuildParametersFDM
