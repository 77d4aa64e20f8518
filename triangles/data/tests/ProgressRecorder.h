#pragma once
// A progress delegate that records the scopes started (name and maximum) and the values at which the top
// scope nests, for the storage tests that check the progress ranges of a switch or a conversion.

#include "common/progress/IProgressDelegate.h"

#include <boost/any.hpp>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace MeshTest
{
struct ProgressRecorder : TrevSDK::Common::IProgressDelegate
{
    void OnProgressStart(TrevSDK::Common::IProgressInfo const& info) override
    {
        starts.emplace_back(info.GetProgressId(), info.GetMaxValue());
    }
    void OnProgressUpdate(TrevSDK::Common::IProgressInfo const&) override {}
    void OnProgressFinish(TrevSDK::Common::IProgressInfo const&) override {}
    bool IsProgressCancelled() const override { return false; }
    std::shared_ptr<IProgressDelegate> OnProgressNesting(TrevSDK::Common::IProgressInfo const& info) override
    {
        nestings.emplace_back(info.GetProgressId(), info.GetValue());
        return nullptr;
    }
    void OnProgressNotify(std::string const&, boost::any const&) override {}
    std::vector<std::pair<std::string, unsigned long long>> starts, nestings;
};
} // namespace MeshTest
