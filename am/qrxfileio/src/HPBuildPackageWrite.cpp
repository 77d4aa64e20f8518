#include "am/common/objects/SaxUtilities.h"
#include "am/qrxfileio/HPBuildPackage.h"
#include "common/filesystem/TemporaryDirectory.h"
#include "common/zip/MZipArchive.h"
#include "fileio/sax/MSAXWriter.h"
#include "slices/slicedata/M2DSliceStack.h"

#include "am/qrxdatabase/UniquePart.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace HP
{
namespace
{

namespace fs = std::filesystem;

std::string const kBuild = "Build";
std::string const kModels = "Models\\2D";
std::string const kThumbnails = "Thumbnails\\2D";

std::string Fixed(double value, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

bool WriteTextElement(MSAXWriter& writer, char const* tag, std::string const& text)
{
    bool ok = writer.WriteStartTag(tag);
    if (!text.empty())
        ok = writer.WriteValue(text) && ok;
    return writer.WriteEndTag(tag) && ok;
}

class BuildTicketSaxWrite : public ISAXPersist
{
public:
    explicit BuildTicketSaxWrite(BuildTicket const& ticket) : m_ticket(ticket) {}

    bool Write(MSAXWriter& writer) const override
    {
        bool ok = writer.WriteAttribute("build_id", ConvertIDString(m_ticket.build_id));
        ok = writer.WriteAttribute("unit", m_ticket.unit) && ok;
        ok = writer.WriteStartTag("layer_thickness") && ok;
        ok = writer.WriteAttribute("unit", m_ticket.unit) && ok;
        ok = writer.WriteValue(Fixed(m_ticket.layer_thickness, 6)) && ok;
        ok = writer.WriteEndTag("layer_thickness") && ok;
        ok = writer.WriteStartTag("materials") && ok;
        for (std::string const& material : m_ticket.materials)
            ok = WriteTextElement(writer, "material", material) && ok;
        ok = writer.WriteEndTag("materials") && ok;
        ok = writer.WriteStartTag("parts") && ok;
        for (BuildTicket::Part const& part : m_ticket.parts)
        {
            ok = writer.WriteStartTag("part") && ok;
            ok = writer.WriteAttribute("part_id", part.part_id) && ok;
            ok = WriteTextElement(writer, "model", part.model) && ok;
            ok = WriteTextElement(writer, "model_ticket", part.model_ticket) && ok;
            ok = WriteTextElement(writer, "thumbnail", part.thumbnail) && ok;
            ok = WriteTextElement(writer, "model_xform_2D", part.model_xform_2D) && ok;
            ok = writer.WriteEndTag("part") && ok;
        }
        return writer.WriteEndTag("parts") && ok;
    }

private:
    BuildTicket const& m_ticket;
};

class ModelTicketSaxWrite : public ISAXPersist
{
public:
    explicit ModelTicketSaxWrite(ModelTicket const& ticket) : m_ticket(ticket) {}

    bool Write(MSAXWriter& writer) const override
    {
        bool ok = writer.WriteAttribute("model_id", m_ticket.model_id);
        ok = writer.WriteAttribute("unit", m_ticket.unit) && ok;
        ok = WriteTextElement(writer, "designer", m_ticket.designer) && ok;
        ok = WriteTextElement(writer, "copyright", m_ticket.copyright) && ok;
        ok = WriteTextElement(writer, "model_format", m_ticket.model_format) && ok;
        ok = WriteTextElement(writer, "model_format_version", m_ticket.model_format_version) && ok;
        return WriteTextElement(writer, "model_slice_height", Fixed(m_ticket.model_slice_height, 8)) && ok;
    }

private:
    ModelTicket const& m_ticket;
};

bool WriteTicket(std::string const& path, ISAXPersist const& ticket, char const* root)
{
    TrevAM::SaxUtilities::WriteOptions options;
    options.plainXML = true;
    options.projectTag = root;
    options.namespaceName.clear();
    options.namespaceValue.clear();
    return TrevAM::SaxUtilities::WriteFile(path, ticket, options);
}

/// A working folder of this call's own, removed with everything in it at the end.
struct WorkingFolder
{
    WorkingFolder() : path(TrevSDK::FileIO::FileSystem::TemporaryDirectory().GetTemporaryFilePath())
    {
        fs::create_directories(fs::path(path) / kBuild);
        fs::create_directories(fs::path(path) / kModels);
        fs::create_directories(fs::path(path) / kThumbnails);
    }
    ~WorkingFolder()
    {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    std::string path;
};

struct RemoveOnExit
{
    std::string path;
    ~RemoveOnExit()
    {
        if (!path.empty())
            std::remove(path.c_str());
    }
};

/// Writes the file with `write` and adds it to the archive under `folder` "/" `name`.
template <class F>
bool AddWritten(MZipArchive& zip, WorkingFolder const& work, std::string const& folder,
                std::string const& name, F&& write)
{
    std::string const file = (fs::path(work.path) / folder / name).string();
    if (!write(file))
        return false;
    return zip.AddFile(file.c_str(), (folder + "/" + name).c_str(), -1, nullptr);
}

} // namespace

BuildPackageWrite::BuildPackageWrite(BuildPackage const* package, Options const& options)
    : m_package(package), m_options(options)
{
}

bool BuildPackageWrite::Write()
{
    if (m_package == nullptr || m_options.path.empty())
        return false;
    BuildTicket const& ticket = m_package->GetBuildTicket();
    if (!(std::isfinite(ticket.layer_thickness) && ticket.layer_thickness > 0.0))
        return false;
    WorkingFolder const work;
    // The archive is made beside the target and renamed over it only when complete.
    RemoveOnExit partial{m_options.path + ".partial"};
    MZipArchive zip(false);
    if (!zip.OpenArchiveWrite(partial.path.c_str(), false))
        return false;
    bool ok = AddWritten(zip, work, kBuild, "Build.xml", [&](std::string const& file) {
        return WriteTicket(file, BuildTicketSaxWrite(ticket), "build");
    });
    SVG_WriteOptions svg;
    svg.inkscape = false;
    for (ModelTicket const& model : m_package->GetModelTickets())
    {
        M2DSliceStack const* stack = model.part != nullptr ? model.part->GetSliceStack() : nullptr;
        ok = ok && stack != nullptr &&
             AddWritten(zip, work, kModels, model.fileStem + ".svg",
                        [&](std::string const& file) { return WriteSVGFile(file, *stack, svg); });
        ok = ok && AddWritten(zip, work, kModels, model.fileStem + ".xml", [&](std::string const& file) {
                 return WriteTicket(file, ModelTicketSaxWrite(model), "model");
             });
    }
    for (ModelTicket const& model : m_package->GetModelTickets())
        ok = ok && AddWritten(zip, work, kThumbnails, model.fileStem + ".jpg", [](std::string const& file) {
                 std::ofstream empty(file, std::ios::binary | std::ios::trunc);
                 return static_cast<bool>(empty);
             });
    ok = zip.CloseArchive() && ok;
    if (!ok)
        return false;
    std::error_code error;
    fs::rename(partial.path, m_options.path, error);
    if (error)
        return false;
    partial.path.clear();
    return true;
}

} // namespace HP
