#pragma once
// Whether the print preview is shown, its sliders and the command that starts one.

#include "app/scene/PrintPreviewModel.h"
#include "app/scene/SliceStackViewModelBase.h"
#include "common/shared/Event.h"

#include <memory>
#include <vector>

class ICommandManager;
class IPropertyBool;
class IPropertySet;
class IPropertyString;
class IScene3D;
class IUIUpdateQueue;
class PartDatabase;
class PrintPreviewViewModel;
struct PrintPreviewCut;
namespace TrevSDK::Common::Logging
{
class ILogger;
}

/// The print settings as the preview uses them: starting a preview job and telling the build parameters
/// whether a preview is shown (its G-code is then reused for the next file).
class IPrintPreviewBuildParameters
{
public:
    virtual ~IPrintPreviewBuildParameters() = default;
    /// Checks the settings and starts the job whose result `preview` shows.
    virtual void CreatePrintPreviewFile(PrintPreviewViewModel& preview) = 0;
    virtual void SetIsPrintPreview(bool shown) = 0;
};

/// UI thread, except `CreateSceneItem`. Publishes "m_preview_active", "m_preview_colours" and the map
/// "m_slice_vectors" and registers the command "StartPrintPreview".
class PrintPreviewViewModel
{
public:
    /// Everything passed in must outlive the view model; the preview item leaves the scene with it.
    PrintPreviewViewModel(PartDatabase& parts, IPrintPreviewBuildParameters& buildParameters,
                          IPropertySet& properties, PrintPreviewModel& model,
                          TrevSDK::Common::Logging::ILogger& logger, IScene3D& scene,
                          ICommandManager& commands, IUIUpdateQueue& queue);
    ~PrintPreviewViewModel();
    PrintPreviewViewModel(PrintPreviewViewModel const&) = delete;
    PrintPreviewViewModel& operator=(PrintPreviewViewModel const&) = delete;

    /// Any thread, once the model is filled: on the UI thread the preview item joins the scene, the
    /// camera turns about the preview's centre and the first layer is selected.
    void CreateSceneItem(IScene3D& scene);
    /// Any thread: on the UI thread a preview item already shown leaves the scene, `layers` and `box`
    /// replace the model's and their item joins the scene as above. The model is never changed while an
    /// item draws it.
    void CreateSceneItem(IScene3D& scene, std::vector<SliceModel> layers, BoundingBox const& box);
    /// Shows the preview and puts the visible parts into preview mode.
    void EnterPrintPreviewMode();

    PrintPreviewModel& GetModel() { return _model; }
    bool IsActive() const;
    /// The scene's identifier of the preview item; 0 while there is none.
    unsigned long GetSceneItemId() const { return _sceneItemId; }

private:
    void _OnActiveChanged(bool active);
    void _AddSceneItem(IScene3D& scene);
    void _RemoveSceneItem();

    PartDatabase& _parts;
    PrintPreviewModel& _model;
    IPrintPreviewBuildParameters& _buildParameters;
    TrevSDK::Common::Logging::ILogger& _logger;
    IScene3D& _scene;
    IUIUpdateQueue& _queue;
    unsigned long _sceneItemId = 0;
    IPropertyBool* _active;
    /// "m_preview_colours": the colours the shown preview draws its paths in, "#rrggbb" each, apart by spaces,
    /// in the order of the colour table's kinds; empty while no preview is shown.
    IPropertyString* _colours;
    SliceStackViewModelBase _sliders;
    std::shared_ptr<PrintPreviewCut> _cut;
    EventHandlerId _cutHandler;
    bool _cutLinked = false;
    /// Emptied on destruction, so that work posted to the UI thread earlier reaches nothing.
    std::shared_ptr<PrintPreviewViewModel*> _self;
};

/// The print preview's model and view model; the model is made first and destroyed last.
class PrintPreviewContext
{
public:
    PrintPreviewContext(PartDatabase& parts, IPropertySet& properties,
                        TrevSDK::Common::Logging::ILogger& logger,
                        IPrintPreviewBuildParameters& buildParameters, IScene3D& scene,
                        ICommandManager& commands, IUIUpdateQueue& queue);

    PrintPreviewModel& GetModel() { return _model; }
    PrintPreviewViewModel& GetViewModel() { return _viewModel; }

private:
    PrintPreviewModel _model;
    PrintPreviewViewModel _viewModel;
};
