// Reads the rest of the input as a reply of the online model service through every reply reader; the
// first byte picks the search filter and whether the request failed.
#include "app/core/IApplicationContext.h"
#include "app/onlinemodels/ReplyParsing.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

class IPropertySet;

// The Qt application library the service links asks its program for a context; the fuzzer makes none.
std::unique_ptr<IApplicationContext> CreateApplicationContext(std::string const&, IPropertySet&, std::function<void()>)
{
    return nullptr;
}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    if (size == 0)
        return 0;
    using namespace ModelHarbor;
    Replies::Bytes const body(data + 1, data + size);
    bool const success = (data[0] & 1) != 0;
    auto const filter = static_cast<ESearchFilter>((data[0] >> 1) % 4);

    Replies::ParseToken(body);
    Replies::ParseDescription(body);
    Replies::ParseDownloadAddress(body);
    Replies::ParseUser(body);
    if (!success && Replies::ParseStatus(body, false, "analize") != EStatus::Failed)
        std::abort(); // a failed request never counts as done or pending
    Replies::ParseStatus(body, true, "verify");
    if (Replies::ParseUpload(body).size() > 1)
        std::abort(); // an upload names one model at most
    Replies::ParseModelList(body);
    UserInfo user;
    user.id = "u1";
    ModelList const found = Replies::ParseSearch(body, user);
    ModelList const kept = Replies::Filter(found, filter);
    if (kept.size() > found.size())
        std::abort();
    for (auto const& model : kept)
        if ((filter == ESearchFilter::Favorite && !model->favorite) || (filter == ESearchFilter::Uploads && !model->owned))
            std::abort();
    return 0;
}
