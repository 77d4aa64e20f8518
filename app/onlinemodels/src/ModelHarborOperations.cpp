#include "app/onlinemodels/ModelHarborOperations.h"

#include "CommandSupport.h"
#include "OperationPollStatus.h"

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

namespace Chains
{

void Fail(Chain const& chain, std::string const& message)
{
    ModelHarborViewModel& viewModel = chain.context.GetModelHarborViewModel();
    chain.context.GetLogger().Trace(message);
    viewModel.SetLastError(message);
    viewModel.SetRepairProgress(0);
}

namespace
{

/// Replaces the sent part by the repaired model once its file arrived (UI thread).
void _ReplacePart(std::shared_ptr<Chain> const& chain)
{
    ApplicationContext& context = chain->context;
    std::uint64_t const partId = chain->partId;
    context.GetPartDatabase().RemoveItems([partId](Part const& part) { return part.GetID() == partId; });
    StlImporter(context.GetPartDatabase(), context.GetOperationDatabase(), context.GetLogger(), false)
        .ImportStl(chain->filePath);
    context.GetModelHarborViewModel().SetRepairProgress(0);
}

void _RepairAndDownload(std::shared_ptr<Chain> const& chain, ModelList const& uploaded)
{
    std::int64_t const id = uploaded.front()->id;
    if (id < 0 || id > std::numeric_limits<std::int32_t>::max())
    {
        Fail(*chain, "The service named a model outside the identifier range");
        return;
    }
    chain->modelId = static_cast<std::int32_t>(id);
    chain->context.GetModelHarborViewModel().SetRepairProgress(3);
    QueuePoll(chain, EPollStage::Analysis);
}

void _Upload(std::shared_ptr<Chain> const& chain)
{
    IModelHarbor& service = chain->context.GetModelHarbor();
    if (!service.IsLoggedIn())
    {
        Fail(*chain, "Not logged in!");
        return;
    }
    service.Upload(chain->upload, Guarded(chain->lifetime, [chain](bool success, ModelList const& uploaded) {
                       if (!success || uploaded.empty())
                       {
                           Fail(*chain, "Upload model failed");
                           return;
                       }
                       if (!chain->repair)
                           chain->context.GetModelHarborViewModel().SetRepairProgress(0);
                       else
                           _RepairAndDownload(chain, uploaded);
                   }));
}

} // namespace

void StartRepair(std::shared_ptr<Chain> const& chain)
{
    IModelHarbor& service = chain->context.GetModelHarbor();
    if (!service.IsLoggedIn())
    {
        Fail(*chain, "Not logged in!");
        return;
    }
    service.Repair(chain->modelId, [](bool) {});
    chain->context.GetModelHarborViewModel().SetRepairProgress(4);
    QueuePoll(chain, EPollStage::Repair);
}

void DownloadRepaired(std::shared_ptr<Chain> const& chain)
{
    ApplicationContext& context = chain->context;
    ILogger& logger = context.GetLogger();
    logger.Trace("Downloading new model to:");
    logger.Trace(chain->filePath);
    ModelHarborViewModel& viewModel = context.GetModelHarborViewModel();
    viewModel.SetRepairProgress(5);
    IModelHarbor& service = context.GetModelHarbor();
    if (!service.IsLoggedIn())
    {
        Fail(*chain, "Not logged in!");
        return;
    }
    service.DownloadRepairedModel(static_cast<std::uint64_t>(chain->modelId), chain->filePath, Guarded(chain->lifetime, [chain](bool arrived) {
                                      if (!arrived)
                                      {
                                          Fail(*chain, "Download of the repaired model failed");
                                          return;
                                      }
                                      ApplicationContext& context = chain->context;
                                      context.GetLogger().Trace("New model is downloaded");
                                      context.GetModelHarborViewModel().SetRepairProgress(6);
                                      context.GetUIUpdateQueue().RunOnUIThread(
                                          Guarded(chain->lifetime, [chain] { _ReplacePart(chain); }));
                                  }));
    // The uploads list shows the repaired model once it is fetched anew.
    context.GetUIUpdateQueue().RunOnUIThread(Guarded(chain->lifetime, [&context] {
        context.GetModelHarborDatabase().uploads.RemoveItems([](Model const&) { return true; });
        Commands::FetchUploads(context);
    }));
}

void QueuePoll(std::shared_ptr<Chain> const& chain, EPollStage stage)
{
    chain->context.GetUIUpdateQueue().RunOnUIThread(Guarded(chain->lifetime, [chain, stage] {
        chain->deadline = std::chrono::steady_clock::now() +
                          chain->context.GetModelHarborViewModel().GetChainSettings().pollLimit;
        chain->context.GetOperationDatabase().AddOperation(std::make_shared<OperationPollStatus>(chain, stage));
    }));
}

void QueueNextStep(std::shared_ptr<Chain> const& chain, EPollStage stage)
{
    chain->context.GetUIUpdateQueue().RunOnUIThread(Guarded(chain->lifetime, [chain, stage] {
        chain->context.GetOperationDatabase().AddOperation(std::make_shared<OperationPollStatus>(chain, stage));
    }));
}

} // namespace Chains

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
        Chains::_Upload(chain);
    }));
    context.GetOperationDatabase().AddOperation(exportOperation);
    logger.Trace("STL Export : added export operation...");
    viewModel.SetRepairProgress(1);
}

} // namespace ModelHarbor
