/*
 * Checks how a version number becomes a web request and how the answer becomes published
 * properties. The service gets a network that records requests, a property map and a UI queue that
 * the test empties by hand. Setting current_version or calling Update leads to a recorded request;
 * Reply then answers it from another thread. The values of uri and new_version are expected to
 * change only once the queued UI messages are processed, so each check of a reply has to call
 * ProcessMessages first.
 */
#include "CoreQtTestSupport.h"

#include "app/coreqt/NewVersionService.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <thread>

namespace
{

using CoreQtTest::Node;

/// Records the requests; the test answers them.
class FakeNetwork final : public INetworkService
{
public:
    // Only the overload taking a plain address records anything. A request sent through one of the
    // empty ones would leave urls unchanged and never be answered.
    void DownloadFile(std::string const&, std::string const&, FileCallback) override {}
    void DownloadData(std::string const& url, DataCallback callback) override
    {
        urls.push_back(url);
        callbacks.push_back(std::move(callback));
    }
    void DownloadFile(Request const&, std::string const&, FileCallback) override {}
    void DownloadData(Request const&, DataCallback) override {}
    void UploadFile(Request const&, std::string const&, UploadCallback) override {}

    /// Answers the last request on a thread of its own, as the service does.
    void Reply(std::string const& body, bool success = true)
    {
        // Needs an earlier request, since back() on an empty vector is undefined. The lambda may
        // capture locals by reference because join() waits for the callback to return before they
        // go out of scope.
        std::vector<unsigned char> bytes(body.begin(), body.end());
        std::thread([&] { callbacks.back()(bytes, success); }).join();
    }

    std::vector<std::string> urls;
    std::vector<DataCallback> callbacks;
};

// The service is declared last and so destroyed first, while the network, map and queue it was
// made with still exist.
struct NewVersionFixture : ::testing::Test
{
    NewVersionFixture()
    {
        CoreQtTest::App();
        NewVersionSettings settings;
        settings.server = "https://versions.test";
        // The default initializers of map and ui have already run when the constructor body
        // starts, so both can be passed on here.
        service = CreateNewVersionService(network, *map, queue(), settings);
    }
    // Casting to a reference throws std::bad_cast if the manager is no queue, so a wrong type
    // fails at once.
    IUIUpdateQueue& queue() { return dynamic_cast<IUIUpdateQueue&>(*ui); }
    std::string Uri() { return Node<IPropertyString>(*map, "uri").GetValue(); }
    std::string NewVersion() { return Node<IPropertyString>(*map, "new_version").GetValue(); }
    void SetCurrent(std::string const& text) { Node<IPropertyString>(*map, "current_version").SetValue(text); }

    FakeNetwork network;
    std::unique_ptr<IPropertyMap> map = CreatePropertyMap();
    // The wake-up callback does nothing, so posted messages wait until the test calls
    // ProcessMessages.
    std::unique_ptr<IUIUpdateManager> ui = CreateUIUpdateManager([] {});
    std::unique_ptr<INewVersionService> service;
};

TEST_F(NewVersionFixture, CurrentVersionSendsMajorAndMinorOnly)
{
    SetCurrent("2.1");
    EXPECT_TRUE(network.urls.empty()) << "fewer than three numbers send nothing";
    SetCurrent("2.1.0.17");
    ASSERT_EQ(network.urls.size(), 1u);
    EXPECT_EQ(network.urls[0], "https://versions.test/api/versions/?major=2&minor=1&vendor=nordax&os=mac");
    // The parts are read as 3, x and 9: the doubled dot adds none, x gives minor 0, and three
    // parts are enough to send the request.
    SetCurrent("3..x.9");
    ASSERT_EQ(network.urls.size(), 2u);
    EXPECT_EQ(network.urls[1], "https://versions.test/api/versions/?major=3&minor=0&vendor=nordax&os=mac")
        << "adjacent dots count as one; a part that is no number reads as 0";
    SetCurrent("4.5.");
    ASSERT_EQ(network.urls.size(), 3u) << "a dot at the end leaves an empty third part";
    EXPECT_EQ(network.urls[2], "https://versions.test/api/versions/?major=4&minor=5&vendor=nordax&os=mac");
}

// One reply and what it should publish. With success false the body is well formed, so only the
// flag can be the reason that nothing appears.
struct ReplyRow
{
    char const* what;
    char const* body;
    bool success;
    char const* uri;     // published, empty for nothing
    char const* version; // published, empty for nothing
};

TEST_F(NewVersionFixture, RepliesPublishOnlyCompleteWebAnswers)
{
    ReplyRow const rows[] = {
        {"good", R"({"Info":{"Version":{"Major":2,"Minor":2}},"Uri":"https://get.test/2.2","x":1})", true,
         "https://get.test/2.2", "2.2"},
        {"failed download", R"({"Info":{"Version":{"Major":2,"Minor":2}},"Uri":"https://get.test/"})", false, "", ""},
        {"major as string", R"({"Info":{"Version":{"Major":"2","Minor":2}},"Uri":"https://get.test/"})", true, "", ""},
        {"no uri", R"({"Info":{"Version":{"Major":2,"Minor":2}}})", true, "", ""},
        {"not a web address", R"({"Info":{"Version":{"Major":2,"Minor":2}},"Uri":"file:///etc/passwd"})", true, "",
         ""},
        {"script address", R"j({"Info":{"Version":{"Major":2,"Minor":2}},"Uri":"javascript:alert(1)"})j", true, "", ""},
        {"unparsable", R"({"Info":)", true, "", ""},
        {"plain http", R"({"Info":{"Version":{"Major":3,"Minor":0}},"Uri":"HTTP://get.test/3"})", true,
         "HTTP://get.test/3", "3.0"},
    };
    for (ReplyRow const& row : rows)
    {
        // Both properties are cleared before the spy exists, so that clearing is not counted and
        // no value from the row before can pass for this one's.
        Node<IPropertyString>(*map, "uri").SetValue("");
        Node<IPropertyString>(*map, "new_version").SetValue("");
        // The signal is named in text because the node is reached through IPropertyString and cast
        // to QObject for the spy.
        QSignalSpy published(dynamic_cast<QObject*>(&Node<IPropertyString>(*map, "new_version")),
                             SIGNAL(valueChanged()));
        service->Update(2, 1, 17);
        network.Reply(row.body, row.success);
        // Reply has already joined its thread, so an empty value here shows that the callback
        // queued the result and did not set it directly.
        EXPECT_EQ(NewVersion(), "") << row.what << ": published only on the UI thread";
        ui->ProcessMessages();
        EXPECT_EQ(Uri(), row.uri) << row.what;
        EXPECT_EQ(NewVersion(), row.version) << row.what;
        // A good answer signals once; a rejected one must not signal at all, not even with an
        // unchanged empty value.
        EXPECT_EQ(published.count(), *row.version != '\0' ? 1 : 0) << row.what;
    }
}

} // namespace
