#include "app/onlinemodels/ModelHarborOperations.h"

#include "CommandSupport.h"
#include "UploadChain.h"

#include "app/core/ApplicationContext.h"
#include "app/core/OperationDatabase.h"
#include "app/core/PartDatabase.h"
#include "app/framework/UIUpdateQueue.h"
#include "app/onlinemodels/IModelHarbor.h"
#include "app/onlinemodels/ModelHarborDatabase.h"
#include "app/onlinemodels/ModelHarborViewModel.h"
#include "app/operations/OperationStlExport.h"
#include "app/operations/OperationStlImport.h"
#include "common/filesystem/TemporaryDirectory.h"
#include "common/logging/ILogger.h"
#include "common/string/StringConversion.h"

#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <vector>

namespace ModelHarbor
{

using TrevSDK::Common::Logging::ILogger;

std::string SafeBaseName(std::string const& name)
{
    std::size_t const slash = name.find_last_of("/\\");
    std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    for (char& c : base)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f || c == '"')
            c = '_';
    if (base.empty() || base == "." || base == "..")
        return "part";
    return base;
}

std::string MakeChainFolder()
{
    std::string const pattern = TrevSDK::FileIO::FileSystem::TemporaryDirectory().GetPath() + "/modelharbor_XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr)
        throw std::runtime_error("Could not create a temporary folder for the online model service.");
    return buffer.data();
}


void ImportCloudModel(ApplicationContext& context, JsonTree const& parameters)
{
    ILogger& logger = context.GetLogger();
    logger.Trace("Import cloud model");
    auto const id = Commands::Number(parameters, "modelID");
    if (!id || *id < 0)
    {
        logger.Trace("incorrect id");
        return;
    }
    ModelHarborViewModel& viewModel = context.GetModelHarborViewModel();
    std::string path;
    try
    {
        path = MakeChainFolder() + "/temp.stl";
    }
    catch (std::exception const& e)
    {
        logger.Trace(e.what());
        viewModel.SetLastError(e.what());
        return;
    }
    auto const lifetime = viewModel.GetLifetime();
    context.GetModelHarbor().DownloadModel(
        static_cast<std::uint64_t>(*id), path, Guarded(lifetime, [&context, lifetime, path](bool arrived) {
            if (!arrived)
            {
                context.GetLogger().Trace("Download of the model failed");
                context.GetModelHarborViewModel().SetLastError("Download of the model failed");
                return;
            }
            context.GetUIUpdateQueue().RunOnUIThread(Guarded(lifetime, [&context, path] {
                StlImporter(context.GetPartDatabase(), context.GetOperationDatabase(), context.GetLogger(), false)
                    .ImportStl(path);
            }));
        }));
}

void _UploadModel(ApplicationContext& context, JsonTree const& parameters, bool repair)
{
    auto const id = Commands::Number(parameters, "id");
    auto const name = Commands::Text(parameters, "name");
    auto const description = Commands::Text(parameters, "description");
    auto const units = Commands::Number(parameters, "units");
    auto const licensing = Commands::Number(parameters, "licensing");
    auto const inRange = [](std::optional<long long> const& value) {
        return value && *value >= std::numeric_limits<std::int32_t>::min() &&
               *value <= std::numeric_limits<std::int32_t>::max();
    };
    std::vector<std::string> tags;
    bool tagsValid = true;
    JsonTree const tagArray = parameters.GetMember("tags");
    if (tagArray.IsValid())
    {
        tagsValid = tagArray.GetObjectArray([&](JsonTree const& element) {
            if (element.IsString())
                tags.push_back(StringConversion::ConvertUTF8ToTrevString(element.GetString()));
            else
                tagsValid = false;
        }) && tagsValid;
    }
    if (!id || !name || !description || !inRange(units) || !inRange(licensing) || !tagsValid)
    {
        Commands::RefuseParameters(context);
        return;
    }
    ILogger& logger = context.GetLogger();
    std::shared_ptr<Part> part;
    for (auto const& candidate : context.GetPartDatabase().GetItems())
        if (candidate->GetID() == static_cast<std::uint64_t>(*id))
        {
            part = candidate;
            break;
        }
    if (!part)
    {
        logger.Trace("There is no part with this id");
        return;
    }
    ModelHarborViewModel& viewModel = context.GetModelHarborViewModel();
    auto chain = std::make_shared<Chains::Chain>(context, viewModel.GetLifetime());
    chain->partId = part->GetID();
    chain->partName = part->GetName();
    chain->repair = repair;
    try
    {
        chain->filePath = MakeChainFolder() + "/" + SafeBaseName(chain->partName) + ".stl";
    }
    catch (std::exception const& e)
    {
        Chains::Fail(*chain, e.what());
        return;
    }
    chain->upload.title = *name;
    chain->upload.filePath = chain->filePath;
    chain->upload.description = *description;
    chain->upload.tags = std::move(tags);
    chain->upload.licenseTypeId = static_cast<std::int32_t>(*licensing);
    chain->upload.measurementUnit = static_cast<std::int32_t>(*units);

    auto exportOperation = std::make_shared<OperationStlExport>(chain->filePath, part);
    exportOperation->SetCompletehandler(Guarded(chain->lifetime, [chain](bool exported) {
        if (!exported)
        {
            Chains::Fail(*chain, "Failed to export STL");
            return;
        }
        chain->context.GetModelHarborViewModel().SetRepairProgress(2);
        Chains::Upload(chain);
    }));
    context.GetOperationDatabase().AddOperation(exportOperation);
    logger.Trace("STL Export : added export operation...");
    viewModel.SetRepairProgress(1);
}

} // namespace ModelHarbor
