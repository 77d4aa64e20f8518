#pragma once
// The layer and piece sliders of a slice viewer, published as the map "m_slice_vectors".

#include "common/shared/Event.h"

class IPropertyInteger;
class IPropertyReal;
class IPropertySet;
class ISliceStackModel;

/// UI thread: the model's change event must be raised there.
class SliceStackViewModelBase
{
public:
    /// `model` must outlive the view model.
    SliceStackViewModelBase(IPropertySet& properties, ISliceStackModel& model);
    ~SliceStackViewModelBase();
    SliceStackViewModelBase(SliceStackViewModelBase const&) = delete;
    SliceStackViewModelBase& operator=(SliceStackViewModelBase const&) = delete;

private:
    void _OnModelChanged();

    ISliceStackModel& _model;
    IPropertyInteger* _vectorTotal;
    IPropertyInteger* _vectorCurrent;
    IPropertyInteger* _sliceTotal;
    IPropertyInteger* _sliceCurrent;
    IPropertyReal* _sliceZ;
    EventHandlerId _handler;
};
