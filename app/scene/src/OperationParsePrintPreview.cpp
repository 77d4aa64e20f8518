#include "app/scene/OperationParsePrintPreview.h"

#include "app/core/OperationDatabase.h"
#include "app/scene/PrintPreviewViewModel.h"
#include "app/scene/SlicesFromTrevQRX.h"

#include "am/qrxdatabase/Database.h"
#include "am/qrxfileio/QRXFileReader.h"

#include <cstdio>

OperationParsePrintPreview::OperationParsePrintPreview(std::string path, PartDatabase& parts,
                                                       PrintPreviewViewModel& preview, IScene3D& scene)
    : OperationBaseSync("Parsing print preview"), _path(std::move(path)), _parts(parts), _preview(preview),
      _scene(scene)
{
}

bool OperationParsePrintPreview::Execute()
{
    bool read = false;
    // The layers are made apart from the model, which a preview still shown may be drawing.
    std::vector<SliceModel> layers;
    BoundingBox box;
    {
        TrevAM::Database database;
        TrevAM::QRXFileReader reader;
        reader.m_database = &database;
        read = reader.ReadFile(_path);
        if (read)
            SlicesFromTrevQRX::ExtractPrintPreview(layers, box, database);
    }
    // The file is the build processor's temporary output, of no use once read.
    std::remove(_path.c_str());
    if (read)
        _preview.CreateSceneItem(_scene, std::move(layers), box);
    return read;
}

void OperationParsePrintPreview::_Execute(OperationBase::IExecuteContext& context)
{
    context.UpdateProgress("Loading file.", 0.0f);
    _parsed = Execute();
    if (_parsed)
    {
        context.UpdateProgress("Done parsing print preview.", 1.0f);
        return;
    }
    _PostToUIThread(context.GetUIUpdateQueue(), [](OperationBase& operation) {
        operation._UpdateProgressValue(OperationProgressUpdate(1.0f, FailureText, false, FailureText));
    });
}

void OperationParsePrintPreview::ExecuteComplete(TrevSDK::Common::Logging::ILogger&)
{
    // An unreadable preview leaves the preview off: there is nothing to show.
    if (_parsed)
        _preview.EnterPrintPreviewMode();
}

void StoreParsePrintPreview(OperationDatabase& operations, std::string const& outputPath, PartDatabase& parts,
                            PrintPreviewViewModel& preview, IScene3D& scene)
{
    operations.AddOperation(std::make_shared<OperationParsePrintPreview>(outputPath, parts, preview, scene));
}
