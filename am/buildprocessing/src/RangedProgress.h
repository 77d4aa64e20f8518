#pragma once

#include "common/progress/IProgressInfo.h"
#include "common/progress/ProgressDelegateLego.h"

#include <memory>
#include <string>

namespace FabrivoProcessing
{

/// A progress delegate that maps its progress onto [start, end] and, once the mapped fraction has moved
/// by more than 0.01 since `lastProgress`, hands `text` and the fraction to `report`; when that returns
/// false it calls `onCancel` and cancels the delegate. `lastProgress` is reset now and tracks every update.
template <class Report, class OnCancel>
std::shared_ptr<TrevSDK::Common::IProgressDelegate> RangedProgressDelegate(std::string const& text, float start,
                                                                           float end, float& lastProgress,
                                                                           Report report, OnCancel onCancel)
{
    std::shared_ptr<TrevSDK::Common::ProgressDelegateLego> lego = TrevSDK::Common::ProgressDelegateLego::Create();
    // The handler lives inside the delegate, so it refers to it by plain pointer (a shared one would
    // keep the delegate alive for ever).
    TrevSDK::Common::ProgressDelegateLego* const delegate = lego.get();
    float* const last = &lastProgress;
    lego->SetHandlerOnUpdate(
        [delegate, text, start, end, last, report, onCancel](TrevSDK::Common::IProgressInfo const& info) {
            float const value = float(info.GetValue());
            float const maximum = float(info.GetMaxValue());
            float const fraction = maximum > 0.0f ? start + (end - start) * (value / maximum) : start;
            if (fraction - *last > 0.01f && !report(text, fraction))
            {
                onCancel();
                delegate->Cancel();
            }
            *last = fraction;
        });
    lastProgress = 0.0f;
    return lego;
}

} // namespace FabrivoProcessing
