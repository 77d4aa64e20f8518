/*
 * Mirrors a slice stack model in properties. Edits go to the model, then the fields are read back
 * from it, so the model has the last word.
 */
#include "app/scene/SliceStackViewModelBase.h"

#include "app/frameworkqt/IPropertySet.h"
#include "app/scene/PrintPreviewModel.h"

#include <algorithm>
#include <climits>

namespace
{
// Clamps instead of wrapping: 3000000000 becomes 2147483647, not a negative number.
int ToInt(std::uint64_t value)
{
    return static_cast<int>(std::min<std::uint64_t>(value, INT_MAX));
}
} // namespace

SliceStackViewModelBase::SliceStackViewModelBase(IPropertySet& properties, ISliceStackModel& model)
    : _model(model)
{
    IPropertyMap* map = properties.AddMap("m_slice_vectors");
    _vectorTotal = map->AddInteger("m_vector_total", 0);
    _vectorCurrent = map->AddInteger("m_vector_current", 0);
    _sliceTotal = map->AddInteger("m_slice_total", 0);
    _sliceCurrent = map->AddInteger("m_slice_current", 0);
    _sliceZ = map->AddReal("m_slice_z", 0.0);
    _vectorCurrent->RegisterValueChangedHandler([this](int& v) {
        if (v >= 0)
            _model.SetVectorIndexCurrent(static_cast<std::uint64_t>(v));
        // A value the model refused goes back to the model's.
        _OnModelChanged();
    });
    // The field counts slices from 1, the model from 0: entering 1 selects index 0. Zero and
    // negative entries are not passed on, and the read-back replaces them.
    _sliceCurrent->RegisterValueChangedHandler([this](int& s) {
        if (s > 0)
            _model.SetSliceIndexCurrent(static_cast<std::uint64_t>(s - 1));
        _OnModelChanged();
    });
    _handler = _model.Event_Changed().AddHandler([this] { _OnModelChanged(); });
}

// The handler captures this object, so it must be gone before the object is. The model must still
// exist at this point.
SliceStackViewModelBase::~SliceStackViewModelBase()
{
    _model.Event_Changed().RemoveHandler(_handler);
}

void SliceStackViewModelBase::_OnModelChanged()
{
    ISliceStackModel::Info const info = _model.GetInfo();
    _vectorTotal->SetValue(ToInt(info.vectorTotal));
    _vectorCurrent->SetValue(ToInt(info.vectorIndexCurrent));
    _sliceTotal->SetValue(ToInt(info.sliceTotal));
    _sliceCurrent->SetValue(ToInt(info.sliceIndexCurrent + 1));
    _sliceZ->SetValue(info.z);
}
