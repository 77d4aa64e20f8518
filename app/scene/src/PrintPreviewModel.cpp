/*
 * Holds the layer and vector position shown in the preview, and on a valid change notifies
 * listeners before requesting a redraw.
 */
#include "app/scene/PrintPreviewModel.h"

#include "app/core/IScene3D.h"

void PrintPreviewModel::Reset()
{
    layers.clear();
    box = BoundingBox();
}

void PrintPreviewModel::SetSliceIndexCurrent(std::uint64_t index)
{
    if (index >= layers.size())
        return;
    SliceModel const& layer = layers[index];
    _info.sliceIndexCurrent = index;
    // A newly chosen layer starts out complete.
    _info.vectorIndexCurrent = layer.GetTotalVectors();
    _info.vectorTotal = layer.GetTotalVectors();
    _info.sliceTotal = layers.size();
    // A stored z of 25000 becomes 2.5.
    _info.z = static_cast<double>(layer.z) * 0.0001;
    _changed.NotifyChanged();
    _scene.RequestRedraw();
}

void PrintPreviewModel::SetVectorIndexCurrent(std::uint64_t index)
{
    // The index is a count, so the total itself is allowed: ten vectors accept 0 to 10.
    if (_info.sliceIndexCurrent >= layers.size() || index > layers[_info.sliceIndexCurrent].GetTotalVectors())
        return;
    _info.vectorIndexCurrent = index;
    _changed.NotifyChanged();
    _scene.RequestRedraw();
}
