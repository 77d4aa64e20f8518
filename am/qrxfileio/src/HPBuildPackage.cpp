#include "am/qrxfileio/HPBuildPackage.h"
#include "am/assemblies/SafePaths.h"
#include "am/common/objects/IDCard.h"
#include "am/common/properties/PersistentProperties.h"
#include "am/common/properties/PersistentProperty.h"
#include "am/qrxdatabase/PartInstance.h"
#include "am/qrxdatabase/Platform.h"
#include "am/qrxdatabase/UniquePart.h"
#include "common/shared/MUnit.h"
#include "slices/slicedata/M2DSliceStack.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>

namespace HP
{

std::string const Properties::SliceThickness = "HPProcessor.SliceThickness";

namespace
{

std::string const kModels = "Models\\2D";

std::string Placement(MMTransformMatrix const& matrix)
{
    double values[16];
    matrix.ConvertToDouble16(values);
    double const unitsPerMm = static_cast<double>(MUnit::GetIE());
    std::string text;
    for (int i = 0; i < 16; ++i)
    {
        double const value = (i % 4 == 3 && i < 12) ? values[i] / unitsPerMm : values[i];
        char number[64];
        std::snprintf(number, sizeof number, "%.10g", value);
        if (i != 0)
            text += ", ";
        text += number;
    }
    return text;
}

std::string GlobalID(TrevAM::Object const& object)
{
    return object.GetIDCard() ? ConvertIDString(TrevAM::GetStringIDGlobal(*object.GetIDCard()))
                              : std::string();
}

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

} // namespace

std::string ConvertIDString(std::string const& text)
{
    if (text.size() == 38 && text.front() == '{' && text.back() == '}')
        return text.substr(1, 36);
    return text;
}

ModelTicket::ModelTicket(TrevAM::UniquePart* part) : part(part) {}

BuildTicket::BuildTicket(BuildPackage* package, TrevAM::Platform* platform)
    : m_package(package), m_platform(platform)
{
}

BuildTicket::Part const* BuildTicket::GetRelatedPart(TrevAM::PartInstance const* instance) const
{
    auto const found = m_partIndices.find(instance);
    return found != m_partIndices.end() ? &parts[found->second] : nullptr;
}

BuildPackage::BuildPackage(TrevAM::Platform* platform) : m_platform(platform), m_buildTicket(this, platform)
{
    if (platform == nullptr)
        return;
    // Model tickets first, so that the build ticket names the files they are written to.
    std::vector<std::shared_ptr<TrevAM::UniquePart>> uniqueParts;
    platform->GetAllUniqueParts(uniqueParts);
    std::set<std::string> used;
    for (auto const& part : uniqueParts)
    {
        M2DSliceStack const* stack = part->GetSliceStack();
        if (stack == nullptr)
            continue;
        ModelTicket ticket(part.get());
        ticket.name = part->GetName();
        ticket.model_id = GlobalID(*part);
        double const* thickness =
            part->GetQRXProperties()
                ? part->GetQRXProperties()->GetProperty<double>(Properties::SliceThickness)
                : nullptr;
        ticket.model_slice_height = thickness != nullptr ? *thickness
                                                         : static_cast<double>(stack->GetSliceThickness()) /
                                                               static_cast<double>(MUnit::GetIE());
        std::string const base = TrevAM::SafePaths::SafeBaseName(ticket.name, "model");
        ticket.fileStem = base;
        for (int n = 1; used.count(Lower(ticket.fileStem)) != 0; ++n)
            ticket.fileStem = base + "_" + std::to_string(n);
        used.insert(Lower(ticket.fileStem));
        m_modelIndices[part.get()] = m_modelTickets.size();
        m_modelTickets.push_back(std::move(ticket));
    }
    for (auto const& instance : platform->GetPartInstanceList())
    {
        BuildTicket::Part entry;
        entry.part_id = GlobalID(*instance);
        TrevAM::UniquePart const* part = instance->GetUniquePart().get();
        ModelTicket const* ticket = GetRelatedModelTicket(part);
        std::string const stem = ticket != nullptr ? ticket->fileStem
                                 : part != nullptr ? TrevAM::SafePaths::SafeBaseName(part->GetName(), "model")
                                                   : std::string("model");
        entry.model = kModels + "\\" + stem + ".svg";
        entry.model_ticket = kModels + "\\" + stem + ".xml";
        entry.model_xform_2D = Placement(instance->GetPosition());
        m_buildTicket.m_partIndices[instance.get()] = m_buildTicket.parts.size();
        m_buildTicket.parts.push_back(std::move(entry));
    }
}

ModelTicket const* BuildPackage::GetRelatedModelTicket(TrevAM::UniquePart const* part) const
{
    auto const found = m_modelIndices.find(part);
    return found != m_modelIndices.end() ? &m_modelTickets[found->second] : nullptr;
}

} // namespace HP
