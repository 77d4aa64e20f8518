/*
 * Asks the version server for version information whenever the current_version property changes,
 * and publishes the answer in the uri and new_version properties. The changed text is split at its
 * dots, the first numbers go into a request URL, and the reply is parsed in the download callback.
 * The properties are written later still, in a task given to the UI update queue. A failed
 * download or a reply that cannot be parsed leaves both properties as they were.
 */
#include "app/coreqt/NewVersionService.h"

#include "app/core/VersionReply.h"
#include "app/core/OEM.h"

#include <cctype>
#include <charconv>
#include <iostream>
#include <vector>

namespace
{

/// Pieces of `text` between dots, runs of dots counting as one.
std::vector<std::string> SplitDots(std::string const& text)
{
    std::vector<std::string> pieces;
    std::size_t begin = 0;
    for (;;)
    {
        std::size_t const end = text.find('.', begin);
        pieces.push_back(text.substr(begin, end == std::string::npos ? std::string::npos : end - begin));
        if (end == std::string::npos)
            return pieces;
        begin = text.find_first_not_of('.', end);
        if (begin == std::string::npos)
        {
            // Text that ends in a dot still gets an empty last piece, so "1.2." gives "1", "2" and
            // "", three pieces in all.
            pieces.emplace_back();
            return pieces;
        }
    }
}

// Reads the leading digits and ignores what follows: "12b" gives 12. Text without a number at its
// start, or a number too large for int, leaves the initial 0 in place.
int ReadInt(std::string const& text)
{
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

/// Query-string form of a value: unreserved characters kept, the rest percent-encoded.
std::string Encode(std::string const& value)
{
    static char const hex[] = "0123456789ABCDEF";
    std::string out;
    // Taking the bytes as unsigned char keeps isalnum and the index into hex within range for
    // bytes above 127; a space, 0x20, becomes "%20".
    for (unsigned char c : value)
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~')
            out += static_cast<char>(c);
        else
        {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    return out;
}

class NewVersionService final : public INewVersionService
{
public:
    NewVersionService(INetworkService& network, IPropertyMap& map, IUIUpdateQueue& queue, NewVersionSettings settings)
        : _network(network), _uri(map.AddString("uri", "")), _newVersion(map.AddString("new_version", "")),
          _queue(queue), _settings(std::move(settings))
    {
        map.AddString("current_version", "")->RegisterValueChangedHandler(
            [this](std::string& version)
            {
                std::vector<std::string> const parts = SplitDots(version);
                // Fewer than three pieces send no request; pieces after the third are ignored.
                if (parts.size() < 3)
                    return;
                Update(ReadInt(parts[0]), ReadInt(parts[1]), ReadInt(parts[2]));
            });
    }

    // The third number is not part of the request: "2.4.1" asks with major=2 and minor=4.
    void Update(int major, int minor, int) override
    {
        std::string const url = _settings.server + "/api/versions/?major=" + std::to_string(major) +
                                "&minor=" + std::to_string(minor) +
                                "&vendor=" + Encode(OEM::_GetApplicationInfoVendorName()) +
                                "&os=" + Encode(_settings.os);
        // The callback gets these pointers instead of this, so a late reply does not reach into
        // the service; the properties and the queue must live until it has run.
        IPropertyString* const uri = _uri;
        IPropertyString* const newVersion = _newVersion;
        IUIUpdateQueue* const queue = &_queue;
        _network.DownloadData(url,
                              [uri, newVersion, queue](std::vector<unsigned char>& bytes, bool success)
                              { _OnReply(bytes, success, *uri, *newVersion, *queue); });
    }

private:
    static void _OnReply(std::vector<unsigned char> const& bytes, bool success, IPropertyString& uri,
                         IPropertyString& newVersion, IUIUpdateQueue& queue)
    {
        if (!success)
            return;
        std::string error;
        std::optional<VersionReply> const reply = ParseVersionReply(std::string(bytes.begin(), bytes.end()), &error);
        if (!error.empty())
            std::cerr << error << '\n';
        if (!reply)
            return;
        std::string const text = reply->version;
        std::string const link = reply->uri;
        queue.RunOnUIThread(
            [&uri, &newVersion, text, link]
            {
                // The link goes first, so that a handler on new_version finds the matching uri.
                uri.SetValue(link);
                newVersion.SetValue(text);
            });
    }

    INetworkService& _network;
    IPropertyString* _uri;
    IPropertyString* _newVersion;
    IUIUpdateQueue& _queue;
    NewVersionSettings _settings;
};

} // namespace

NewVersionSettings DefaultNewVersionSettings()
{
    NewVersionSettings settings;
    settings.server = OEM::_GetVersionServerURL();
    return settings;
}

std::unique_ptr<INewVersionService> CreateNewVersionService(INetworkService& network, IPropertyMap& versionMap,
                                                            IUIUpdateQueue& queue, NewVersionSettings settings)
{
    return std::make_unique<NewVersionService>(network, versionMap, queue, std::move(settings));
}
