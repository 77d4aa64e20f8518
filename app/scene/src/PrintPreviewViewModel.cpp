#include "app/scene/PrintPreviewViewModel.h"

#include "app/core/ICameraInteraction.h"
#include "app/core/ICommandManager.h"
#include "app/core/IScene3D.h"
#include "app/core/Part.h"
#include "app/core/PartDatabase.h"
#include "app/framework/UIUpdateQueue.h"
#include "app/frameworkqt/IPropertySet.h"
#include "app/scene/PrintPreviewSceneItem.h"
#include "app/scene/SlicesTubesVertexSource.h"

#include "common/logging/ILogger.h"

#include <cstdio>
#include <map>

namespace
{

/// The colours the layers' paths are drawn in, as "m_preview_colours" gives them, by kind.
std::string DrawnColours(std::vector<SliceModel> const& layers)
{
    std::map<int, std::string> byKind;
    for (SliceModel const& layer : layers)
        for (SliceModel::VectorBlock const& block : layer.GetBlocks())
        {
            if (block.vectors.empty() || byKind.count(block.type) != 0)
                continue;
            TrevSDK::Common::Color const colour = GetVectorColor(block.type);
            char name[8];
            std::snprintf(name, sizeof name, "#%02x%02x%02x", colour.GetRedByte(), colour.GetGreenByte(),
                          colour.GetBlueByte());
            byKind[block.type] = name;
        }
    std::string colours;
    for (auto const& [kind, name] : byKind)
        if (colours.find(name) == std::string::npos)
            colours += (colours.empty() ? "" : " ") + name;
    return colours;
}

} // namespace

PrintPreviewViewModel::PrintPreviewViewModel(PartDatabase& parts,
                                             IPrintPreviewBuildParameters& buildParameters,
                                             IPropertySet& properties, PrintPreviewModel& model,
                                             TrevSDK::Common::Logging::ILogger& logger, IScene3D& scene,
                                             ICommandManager& commands, IUIUpdateQueue& queue)
    : _parts(parts), _model(model), _buildParameters(buildParameters), _logger(logger), _scene(scene),
      _queue(queue), _active(properties.AddBoolean("m_preview_active", false)),
      _colours(properties.AddString("m_preview_colours", "")), _sliders(properties, model),
      _self(std::make_shared<PrintPreviewViewModel*>(this))
{
    // The command manager outlives the view model and cannot drop a command: once the view model is
    // gone the command does nothing.
    commands.RegisterCommand("StartPrintPreview",
                             [self = std::weak_ptr<PrintPreviewViewModel*>(_self)](
                                 ApplicationContext&, ICommandManager::Parameters const&) {
                                 if (auto const alive = self.lock(); alive && *alive != nullptr)
                                     (*alive)->_buildParameters.CreatePrintPreviewFile(**alive);
                             });
    _active->RegisterValueChangedHandler([this](bool& active) { _OnActiveChanged(active); });
}

PrintPreviewViewModel::~PrintPreviewViewModel()
{
    *_self = nullptr;
    // The item draws the model, which goes with the view model; the scene outlives both.
    _RemoveSceneItem();
}

bool PrintPreviewViewModel::IsActive() const
{
    return _active->GetValue();
}

void PrintPreviewViewModel::CreateSceneItem(IScene3D& scene)
{
    // The item, the camera and the sliders belong to the UI thread; the parse operation calls this from
    // the worker.
    std::weak_ptr<PrintPreviewViewModel*> const self = _self;
    _queue.RunOnUIThread([self, &scene] {
        if (auto const alive = self.lock(); alive && *alive != nullptr)
            (*alive)->_AddSceneItem(scene);
    });
}

void PrintPreviewViewModel::CreateSceneItem(IScene3D& scene, std::vector<SliceModel> layers,
                                            BoundingBox const& box)
{
    std::weak_ptr<PrintPreviewViewModel*> const self = _self;
    auto held = std::make_shared<std::vector<SliceModel>>(std::move(layers));
    _queue.RunOnUIThread([self, &scene, held, box] {
        auto const alive = self.lock();
        if (!alive || *alive == nullptr)
            return;
        PrintPreviewViewModel& viewModel = **alive;
        viewModel._RemoveSceneItem();
        viewModel._model.layers = std::move(*held);
        viewModel._model.box = box;
        viewModel._AddSceneItem(scene);
    });
}

void PrintPreviewViewModel::_AddSceneItem(IScene3D& scene)
{
    _RemoveSceneItem();
    // The render thread may draw the item as soon as it joins the scene: the first layer is chosen and
    // the cut filled before. Chosen before the cut is linked, it asks for no interim frame either, so the
    // preview's first frame is a full one.
    _model.SetSliceIndexCurrent(0);
    _cut = std::make_shared<PrintPreviewCut>();
    ISliceStackModel::Info const info = _model.GetInfo();
    _cut->wantedVectors = info.vectorIndexCurrent;
    _cut->wantedLayer = info.sliceIndexCurrent;
    _cutHandler = _model.Event_Changed().AddHandler([cut = _cut, this, &scene] {
        ISliceStackModel::Info const now = _model.GetInfo();
        bool const vectorsMoved = cut->wantedVectors.exchange(now.vectorIndexCurrent) != now.vectorIndexCurrent;
        bool const layerMoved = cut->wantedLayer.exchange(now.sliceIndexCurrent) != now.sliceIndexCurrent;
        // Steps come in runs (a held key, a dragged slider): their frames may be drawn faster until the
        // run pauses.
        if (vectorsMoved || layerMoved)
            scene.InvalidateInterim();
    });
    _cutLinked = true;
    _colours->SetValue(DrawnColours(_model.layers));
    _sceneItemId = scene.AddItem(std::make_unique<PrintPreviewSceneItem>(_model, _cut), false);
    BoundingBox const& b = _model.box;
    if (!b.IsEmpty())
        scene.GetCameraInteraction().SetRotationCenter(
            Vector3{(b.minX + b.maxX) / 2.0, (b.minY + b.maxY) / 2.0, (b.minZ + b.maxZ) / 2.0});
    _model.NotifyChanged();
}

void PrintPreviewViewModel::_RemoveSceneItem()
{
    if (_cutLinked)
    {
        _model.Event_Changed().RemoveHandler(_cutHandler);
        _cutLinked = false;
    }
    if (_sceneItemId != 0)
    {
        _scene.RemoveItem(_sceneItemId);
        _sceneItemId = 0;
    }
}

void PrintPreviewViewModel::EnterPrintPreviewMode()
{
    _active->SetValue(true);
    for (Part& part : _parts.GetVisibleParts())
        part.SetIsPrintPreview(true);
}

void PrintPreviewViewModel::_OnActiveChanged(bool active)
{
    if (active)
    {
        _buildParameters.SetIsPrintPreview(true);
        _logger.Trace("activated print preview");
        return;
    }
    _logger.Trace("cancelled print preview");
    for (Part& part : _parts.GetVisibleParts())
        part.SetIsPrintPreview(false);
    _RemoveSceneItem();
    _colours->SetValue("");
    _buildParameters.SetIsPrintPreview(false);
    _model.Reset();
}

PrintPreviewContext::PrintPreviewContext(PartDatabase& parts, IPropertySet& properties,
                                         TrevSDK::Common::Logging::ILogger& logger,
                                         IPrintPreviewBuildParameters& buildParameters, IScene3D& scene,
                                         ICommandManager& commands, IUIUpdateQueue& queue)
    : _model(scene), _viewModel(parts, buildParameters, properties, _model, logger, scene, commands, queue)
{
}
