/*
 * Carries a chain from the upload to the repaired part in the part database. Upload sends the file
 * and, if a repair is wanted, starts the analysis poll; the poll operation then calls StartRepair
 * and later DownloadRepaired, and the arrived file replaces the sent part on the UI thread. The
 * shared Chain object travels through the callbacks and holds the model id, file path and deadline
 * between stages. Progress moves through 3, 4, 5 and 6 and returns to 0 at the end or on failure.
 * Callbacks that touch the context are tied to the view model's lifetime.
 */
#include "UploadChain.h"

#include "CommandSupport.h"

#include "app/core/ApplicationContext.h"
#include "app/core/OperationDatabase.h"
#include "app/core/PartDatabase.h"
#include "app/framework/UIUpdateQueue.h"
#include "app/onlinemodels/ModelHarborDatabase.h"
#include "app/onlinemodels/ModelHarborViewModel.h"
#include "app/operations/OperationStlImport.h"
#include "common/logging/ILogger.h"

#include <limits>

namespace ModelHarbor
{

using TrevSDK::Common::Logging::ILogger;

namespace Chains
{

// Nothing further is queued here, so a caller has to return right after it for the chain to stop.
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
    // The part is looked up by id because it may have been removed since the upload; then nothing
    // matches and the repaired model is still imported.
    context.GetPartDatabase().RemoveItems([partId](Part const& part) { return part.GetID() == partId; });
    StlImporter(context.GetPartDatabase(), context.GetOperationDatabase(), context.GetLogger(), false)
        .ImportStl(chain->filePath);
    context.GetModelHarborViewModel().SetRepairProgress(0);
}

void _RepairAndDownload(std::shared_ptr<Chain> const& chain, ModelList const& uploaded)
{
    // The caller has made sure that the list is not empty.
    std::int64_t const id = uploaded.front()->id;
    // The id arrives with 64 bits and is stored with 32, so it is checked before the cast:
    // 2147483647 passes, 2147483648 and -1 end the chain instead of naming another model.
    if (id < 0 || id > std::numeric_limits<std::int32_t>::max())
    {
        Fail(*chain, "The service named a model outside the identifier range");
        return;
    }
    chain->modelId = static_cast<std::int32_t>(id);
    chain->context.GetModelHarborViewModel().SetRepairProgress(3);
    QueuePoll(chain, EPollStage::Analysis);
}

} // namespace

void Upload(std::shared_ptr<Chain> const& chain)
{
    IModelHarbor& service = chain->context.GetModelHarbor();
    // The client never calls back for an upload while logged out, so without this test the chain
    // would stop silently and its progress would stay where it was. The repair and the download
    // test it for the same reason.
    if (!service.IsLoggedIn())
    {
        Fail(*chain, "Not logged in!");
        return;
    }
    service.Upload(chain->upload, Guarded(chain->lifetime, [chain](bool success, ModelList const& uploaded) {
                       // Success alone is not enough, as a reply without a model id gives an empty
                       // list and the next stage reads its first entry.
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

// Called by the poll step once the analysis is done. The login is tested anew because the user may
// have logged out during the poll.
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
    // The repair gets a full time limit of its own; time left over from the analysis is not
    // carried on.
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
    // The range check after the upload keeps the id from being negative, so widening it to
    // unsigned cannot turn it into a huge number. The callback holds the chain, which keeps the
    // path and part id valid until the file arrives.
    service.DownloadRepairedModel(static_cast<std::uint64_t>(chain->modelId), chain->filePath, Guarded(chain->lifetime, [chain](bool arrived) {
                                      if (!arrived)
                                      {
                                          Fail(*chain, "Download of the repaired model failed");
                                          return;
                                      }
                                      ApplicationContext& context = chain->context;
                                      context.GetLogger().Trace("New model is downloaded");
                                      context.GetModelHarborViewModel().SetRepairProgress(6);
                                      // The replacement changes the part database and is therefore
                                      // posted. It is guarded a second time because the view model
                                      // may go between this callback and the posted task.
                                      context.GetUIUpdateQueue().RunOnUIThread(
                                          Guarded(chain->lifetime, [chain] { _ReplacePart(chain); }));
                                  }));
    // The uploads list shows the repaired model once it is fetched anew.
    context.GetUIUpdateQueue().RunOnUIThread(Guarded(chain->lifetime, [&context] {
        // The captured reference is bound to the application context itself and not to the local
        // name, so it stays valid after this function has returned. Emptying comes first, so the
        // fetch fills an empty list.
        context.GetModelHarborDatabase().uploads.RemoveItems([](Model const&) { return true; });
        Commands::FetchUploads(context);
    }));
}

} // namespace Chains

} // namespace ModelHarbor
