// The client against the python3 stand-in of the service: what each operation sends, what it makes of
// the replies, and that every sent request calls back once.
#include "OnlineModelsTestSupport.h"

#include "app/frameworkqt/INetworkService.h"
#include "app/onlinemodels/IModelHarbor.h"

#include <regex>

namespace
{

using namespace ModelHarbor;
using namespace OnlineTest;

// Handed to the client as its credential; the token request must carry it unchanged after "Basic
// ".
std::string const kCredential = "c2PxtQnuGfJppVLylT==";
std::string const kUser = R"({"id":"u1","firstName":"Adalind","lastName":"Quennell","avatarUrl":"/a.png","email":"adalind@stand-in.example"})";

class ClientTest : public ::testing::Test
{
protected:
    ClientTest() { App(); }

    /// Signs in with the token "T0K3N" (the stand-in then wants it on every request).
    void SignIn()
    {
        // A later SetConfig has to go through Config again if the token is still to be demanded
        // and the token route to be kept.
        service.SetConfig(Config(""));
        Capture<bool> login;
        client->Login("ada", "pw", login.Callback());
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(std::get<0>(login.Wait()));
        ASSERT_TRUE(client->IsLoggedIn());
    }
    /// Uploads an empty solid written to the scratch file `name`, titled "t" and described "d".
    void UploadEmptySolid(std::string const& name, Capture<bool, ModelList const&>& upload)
    {
        std::string const file = TrevTest::ScratchPath(name);
        TrevTest::WriteBytes(file, "solid\nendsolid\n");
        // The fields are title, file, description, tags, licence type and measurement unit, in
        // this order.
        client->Upload({"t", file, "d", {}, 1, 0}, upload.Callback());
    }
    /// A configuration with the token, the token reply and `routes` (JSON members, may be empty).
    static std::string Config(std::string const& routes)
    {
        // The comma is added only if there are further routes, because a trailing one would make
        // the configuration invalid JSON.
        return R"({"token":"T0K3N","routes":{"POST /Token":{"body":"{\"access_token\":\"T0K3N\",\"expires_in\":86400}"})" +
               std::string(routes.empty() ? "" : ",") + routes + "}}";
    }
    // The reply is inserted as raw JSON, so it must already be an object, either written out or
    // made by Body.
    static std::string Route(std::string const& key, std::string const& reply) { return "\"" + key + "\":" + reply; }
    // Wraps a text as a JSON string: {"a":1} becomes {"body":"{\"a\":1}"}. Only quotes and
    // backslashes are escaped, so the text must not hold line breaks or other control characters.
    static std::string Body(std::string const& text)
    {
        std::string escaped;
        for (char c : text)
        {
            if (c == '"' || c == '\\')
                escaped += '\\';
            escaped += c;
        }
        return "{\"body\":\"" + escaped + "\"}";
    }

    /// The Qt application comes before every member that needs it.
    bool const _app = (App(), true);
    ServiceStandIn service;
    Logger logger;
    std::unique_ptr<INetworkService> network = CreateNetworkService({});
    std::unique_ptr<IModelHarbor> client =
        CreateModelHarborService(*network, logger, {service.BaseUrl(), kCredential});
};

// Logged out, the ten guarded operations neither send a request nor call back. Callers must
// therefore test the login themselves, as the upload chain does.
TEST_F(ClientTest, ANewClientIsLoggedOutAndItsGuardedOperationsSendNothing)
{
    EXPECT_FALSE(client->IsLoggedIn());
    EXPECT_TRUE(logger.Has("trace: Logged in: false"));
    Capture<ModelList const&> uploads;
    client->GetUploadedModels(uploads.Callback());
    Capture<UserInfo const&> user;
    client->GetUserInfo(user.Callback());
    Capture<bool> download;
    client->DownloadModel(1, TrevTest::ScratchPath("x.stl"), download.Callback());
    // Every other guarded operation too.
    Model model;
    model.id = 7;
    Capture<bool> description, repaired, repair;
    client->GetModelDescription(model, description.Callback());
    client->DownloadRepairedModel(9, TrevTest::ScratchPath("r.stl"), repaired.Callback());
    client->Repair(42, repair.Callback());
    Capture<ModelList const&> favourites, page, found;
    client->GetFavoriteModels(favourites.Callback());
    client->GetModels(1, 20, ESortBy::UploadDate, page.Callback());
    client->SearchModels("gear", ESearchFilter::All, {}, found.Callback());
    Capture<bool, ModelList const&> upload;
    UploadEmptySolid("up.stl", upload);
    // The wait gives a wrongly sent request time to be answered; the other captures are counted
    // only afterwards.
    EXPECT_FALSE(uploads.Arrives(std::chrono::milliseconds(300)));
    EXPECT_EQ(user.Calls() + download.Calls(), 0);
    EXPECT_EQ(description.Calls() + repaired.Calls() + repair.Calls() + favourites.Calls() + page.Calls() +
                  found.Calls() + upload.Calls(),
              0);
    EXPECT_TRUE(service.Requests().empty());
    // The four are the uploaded, favourite, paged and searched models.
    EXPECT_EQ(logger.Count("trace: Not logged in!"), 4u) << "only the four list operations say so";
    // Each login check writes one line: one for the direct question at the top and ten for the
    // guarded operations.
    EXPECT_EQ(logger.Count("trace: Logged in: false"), 11u);
}

// Password reset, joining and the status question work without a login. They still carry the
// authorization header, with nothing after "Bearer ".
TEST_F(ClientTest, RequestsBeforeSigningInCarryAnEmptyBearer)
{
    service.SetConfig(R"({"routes":{"POST /api/accounts/user":)" + Body(kUser) + "}}");
    client->ForgotPassword("a@b.c");
    Capture<bool, UserInfo const&> joined;
    client->Join("a@b.c", "secret", "Ada", "L", joined.Callback());
    Capture<EStatus> status;
    client->GetStatus(3, "analize", status.Callback());
    auto const [ok, user] = joined.Wait();
    EXPECT_TRUE(ok);
    EXPECT_EQ(user.firstName, "Adalind");
    // A refused request gives Failed before its body is looked at.
    EXPECT_EQ(std::get<0>(status.Wait()), EStatus::Failed) << "the stand-in answers 404";
    ASSERT_TRUE(PumpUntil([] {}, [&] { return service.Requests().size() == 3; }));
    for (auto const& request : service.Requests())
        EXPECT_EQ(request.authorization, "Bearer ") << request.path;

    auto const joins = service.RequestsTo("/api/accounts/user");
    ASSERT_EQ(joins.size(), 1u);
    Pairs const& form = joins[0].form;
    ASSERT_EQ(form.size(), 5u);
    std::vector<std::string> names;
    for (auto const& [name, value] : form)
        names.push_back(name);
    // The names are in alphabetical order, which puts the id at index 2 for the check below.
    EXPECT_EQ(names, (std::vector<std::string>{"email", "firstName", "id", "lastName", "password"}));
    // The caller passes no id to Join, so the client makes one itself: an upper-case GUID in
    // braces.
    EXPECT_TRUE(std::regex_match(form[2].second, std::regex(R"(\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\})")))
        << form[2].second;
    auto const forgot = service.RequestsTo("/api/accounts/forgotpassword");
    ASSERT_EQ(forgot.size(), 1u);
    EXPECT_EQ(forgot[0].form, (Pairs{{"email", "a@b.c"}}));
    EXPECT_EQ(service.RequestsTo("/api/models/3/newmodelstates").at(0).method, "GET");
}

// A refused login reports false to its caller but leaves the earlier token in use, so the client
// stays logged in.
TEST_F(ClientTest, TheTokenRequestSendsTheClientCredentialAndAFailedLoginKeepsTheToken)
{
    std::vector<bool> loggedIn;
    std::vector<std::string> errors;
    // Both handlers are attached before signing in, so the first entry in the list comes from
    // SignIn.
    client->GetLoggedInEvent().AddHandler([&](bool value) { loggedIn.push_back(value); });
    client->GetErrorEvent().AddHandler([&](std::string const& text) { errors.push_back(text); });
    SignIn();
    auto const tokens = service.RequestsTo("/Token");
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_EQ(tokens[0].method, "POST");
    EXPECT_EQ(tokens[0].authorization, "Basic " + kCredential);
    EXPECT_EQ(tokens[0].form, (Pairs{{"grant_type", "password"}, {"password", "pw"}, {"username", "ada"}}));

    service.SetConfig(
        R"({"routes":{"POST /Token":{"status":400,"body":"{\"error_description\":\"The user name or password is incorrect.\"}"}}})");
    Capture<bool> refused;
    client->Login("ada", "wrong", refused.Callback());
    EXPECT_FALSE(std::get<0>(refused.Wait()));
    EXPECT_TRUE(client->IsLoggedIn());
    // The second true comes from the refused login: the event tells the state that holds now and
    // not the outcome of the attempt.
    EXPECT_EQ(loggedIn, (std::vector<bool>{true, true}));
    EXPECT_EQ(errors, (std::vector<std::string>{"The user name or password is incorrect."}));
    EXPECT_TRUE(logger.Has("trace: Log In: FAILED"));

    client->Logout();
    EXPECT_FALSE(client->IsLoggedIn());
    client->Logout();
    // The second Logout changes nothing but is announced as well, so listeners must cope with a
    // repeated false.
    EXPECT_EQ(loggedIn, (std::vector<bool>{true, true, false, false}));
    // The token was received and used above; no line of the log may contain it.
    for (auto const& line : logger.Lines())
        EXPECT_EQ(line.find("T0K3N"), std::string::npos) << line;
}

// Runs the operations one at a time and compares method, path, query and authorization of the
// single request each one sends. Most paths have no route; the callback must come even so.
TEST_F(ClientTest, EachOperationAsksForItsAddress)
{
    SignIn();
    std::string const file = TrevTest::ScratchPath("model.stl");
    TrevTest::WriteBytes(file, "solid x\nendsolid x\n");
    // Routes are set only where the reply matters or a readable one is wanted: the description is
    // checked below, and the upload names a model.
    service.SetConfig(Config(Route("GET /api/models/7", Body(R"({"description":"a gear"})")) + "," +
                             Route("POST /api/model/file", Body(R"({"modelId":17})")) + "," +
                             Route("GET /api/searchService", Body(R"({"searchResult":[{"modelId":4}]})"))));
    struct Row
    {
        // Starts one operation and calls the given function when its callback comes. Results are
        // thrown away, as the rows look at what was sent.
        std::function<void(std::function<void()>)> call;
        std::string method;
        std::string path;
        Pairs query;
    };
    Model model;
    model.id = 7;
    std::vector<Row> const rows = {
        {[&](auto done) { client->GetModelDescription(model, [done](bool) { done(); }); }, "GET", "/api/models/7", {}},
        {[&](auto done) { client->GetUploadedModels([done](auto const&) { done(); }); }, "GET", "/api/models/mymodels", {}},
        {[&](auto done) { client->GetFavoriteModels([done](auto const&) { done(); }); }, "GET",
         "/api/models/myfavoritemodels", {}},
        {[&](auto done) { client->GetModels(1, 20, ESortBy::UploadDate, [done](auto const&) { done(); }); }, "GET",
         "/api/searchService", {{"pageNumber", "1"}, {"pageSize", "201437657815752"}, {"sortBy", "UploadDate"}}},
        {[&](auto done) { client->GetModels(2, 12, static_cast<ESortBy>(5), [done](auto const&) { done(); }); }, "GET",
         "/api/searchService", {{"pageNumber", "2"}, {"pageSize", "121437657815752"}, {"sortBy", ""}}},
        {[&](auto done) { client->SearchModels("nuts & bolts=1+", ESearchFilter::All, {}, [done](auto const&) { done(); }); },
         "GET", "/api/searchService", {{"SearchText", "nuts & bolts=1+"}}},
        {[&](auto done) { client->GetUserInfo([done](auto const&) { done(); }); }, "GET", "/api/accounts/user", {}},
        {[&](auto done) { client->Repair(42, [done](bool) { done(); }); }, "POST", "/api/models/42/operations/repair", {}},
        {[&](auto done) { client->GetVerifyStatus(42, [done](EStatus) { done(); }); }, "GET",
         "/api/models/42/newmodelstates", {}},
        {[&](auto done) { client->DownloadRepairedModel(9, TrevTest::ScratchPath("r.stl"), [done](bool) { done(); }); },
         "GET", "/api/model/9/files/downloadRepaired", {}},
        {[&](auto done) {
             client->Upload({"say \"hi\"", file, "d", {"a", "b"}, 2, 1}, [done](bool, auto const&) { done(); });
         },
         "POST", "/api/model/file", {}},
    };
    for (auto const& row : rows)
    {
        // Counting before the call shows that exactly one request was added. As each row waits for
        // its callback, the last request is the row's own.
        std::size_t const before = service.Requests().size();
        Capture<> done;
        row.call(done.Callback());
        done.Wait();
        auto const requests = service.Requests();
        ASSERT_EQ(requests.size(), before + 1) << row.path;
        Request const& r = requests.back();
        EXPECT_EQ(r.method, row.method) << row.path;
        EXPECT_EQ(r.path, row.path);
        // The recorded query is decoded, so the search row shows that a text with a space, "&",
        // "=" and "+" survives the encoding unchanged.
        EXPECT_EQ(r.query, row.query) << row.path;
        EXPECT_EQ(r.authorization, "Bearer T0K3N") << row.path;
    }
    // GetModelDescription writes into the model passed to it, so the model has to live until the
    // callback has come.
    EXPECT_EQ(model.description, "a gear");
    auto const repair = service.RequestsTo("/api/models/42/operations/repair").at(0);
    EXPECT_EQ(repair.body, "{modelId:42, userTimezoneOffset:0}");
    EXPECT_EQ(repair.contentType, "application/json");

    // The upload has two parts, first the parameters as JSON and then the file, and the checks
    // rely on that order.
    Request const upload = service.RequestsTo("/api/model/file").at(0);
    JsonTree const parts = upload.record.GetMember("parts");
    std::vector<JsonTree> list;
    parts.GetObjectArray([&](JsonTree const& p) { list.push_back(p); });
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].GetMember("content_type").GetString(), "application/json");
    EXPECT_EQ(list[0].GetMember("text").GetString(),
              R"({description:"d",licenseTypeId:2,measurementUnit:1,tags:["a","b",],title:"say \"hi\"",visibilityMode:1})");
    EXPECT_EQ(list[1].GetMember("name").GetString(), "files[]");
    EXPECT_EQ(list[1].GetMember("filename").GetString(), std::filesystem::path(file).filename().string());
    // Comparing checksums shows that the file's bytes arrived unchanged. The command's output ends
    // in a line break, hence the one added to the recorded value.
    std::string sum;
    ASSERT_EQ(TrevTest::RunCommand("sha1sum '" + file + "' | cut -d' ' -f1", &sum), 0);
    EXPECT_EQ(list[1].GetMember("sha1").GetString() + "\n", sum);
}

// A request the service refuses reports false to its caller: a description, a repair and an upload.
TEST_F(ClientTest, RefusedRequestsReportFalse)
{
    SignIn();
    // The description and upload replies have readable bodies, so only the status can make them
    // fail. A client that looked at the body alone would report success.
    service.SetConfig(
        Config(Route("GET /api/models/8", R"({"status":404,"body":"{\"description\":\"old\"}"})") + "," +
               Route("POST /api/models/8/operations/repair", R"({"status":500,"body":""})") + "," +
               Route("POST /api/model/file", R"({"status":403,"body":"{\"modelId\":17}"})")));
    Model model;
    model.id = 8;
    Capture<bool> description;
    client->GetModelDescription(model, description.Callback());
    EXPECT_FALSE(std::get<0>(description.Wait()));
    Capture<bool> repair;
    client->Repair(8, repair.Callback());
    EXPECT_FALSE(std::get<0>(repair.Wait()));
    Capture<bool, ModelList const&> upload;
    UploadEmptySolid("refused.stl", upload);
    EXPECT_FALSE(std::get<0>(upload.Wait()));

    // A join is made only by a successful reply that holds the new user.
    for (std::string const& reply :
         {R"({"status":400,"body":")" + std::string(R"({\"id\":\"u1\",\"firstName\":\"A\"})") + "\"}",
          std::string(R"({"body":"<html>"})")})
    {
        // The first reply holds a complete user but has status 400; the second succeeds but is no
        // JSON. Each breaks one of the two conditions for a join.
        service.SetConfig(Config(Route("POST /api/accounts/user", reply)));
        Capture<bool, UserInfo const&> joined;
        client->Join("a@b.c", "secret", "Ada", "L", joined.Callback());
        auto const [ok, user] = joined.Wait();
        EXPECT_FALSE(ok) << reply;
        // The user stays empty also where the refused reply named one, so a caller cannot pick up
        // its data by mistake.
        EXPECT_EQ(user, UserInfo()) << reply;
    }
}

// A download takes two requests: one for the address of the file and one for the file itself. The
// rows break the first, or let it name a file that has no route.
TEST_F(ClientTest, DownloadsTellWhetherAFileArrived)
{
    SignIn();
    TrevTest::WriteBytes((service.Folder() / "m.stl").string(), "solid m\nendsolid m\n");
    struct Row
    {
        std::string what;
        std::string reply;
        // Expected both for the callback's value and for the file's existence, as the two must
        // agree.
        bool arrives;
    } const rows[] = {
        {"address", Body(R"({"downloadModelUrl":"files/m.stl"})"), true},
        {"no address", Body(R"({"url":"files/m.stl"})"), false},
        {"address of no file", Body(R"({"downloadModelUrl":"files/none.stl"})"), false},
        {"not json", Body("<html>"), false},
        {"dropped", R"({"drop":true})", false},
    };
    for (auto const& row : rows)
    {
        service.SetConfig(Config(Route("GET /api/models/5/files", row.reply) + "," +
                                 Route("GET /files/m.stl", R"({"file":"m.stl"})")));
        std::string const path = TrevTest::ScratchPath("download.stl");
        // The rows share one path, so the file left by the first row would otherwise make the
        // failing rows look as if theirs had arrived.
        std::filesystem::remove(path);
        Capture<bool> done;
        client->DownloadModel(5, path, done.Callback());
        EXPECT_EQ(std::get<0>(done.Wait()), row.arrives) << row.what;
        // A failed download must not leave a file behind, not even an empty one.
        EXPECT_EQ(std::filesystem::exists(path), row.arrives) << row.what;
        if (row.arrives)
        {
            EXPECT_EQ(TrevTest::ReadBytes(path), "solid m\nendsolid m\n");
        }
        EXPECT_EQ(done.Calls(), 1) << row.what;
    }
}

// Hostile and broken replies: every callback comes once with nothing read, and the log holds no body.
TEST_F(ClientTest, HostileRepliesCallBackOnceAndStayOutOfTheLog)
{
    SignIn();
    struct Row
    {
        std::string what;
        std::string reply;
    } const rows[] = {
        {"not json", Body("{\"id\": adalind@stand-in.example")},
        {"wrong kinds", Body(R"({"id":1,"searchResult":{"a":1},"modelId":"x","firstName":["Adalind"]})")},
        {"array root", Body("[\"Quennell\"]")},
        {"5 MB", R"({"size":5000000})"},
        {"error page", R"({"status":500,"body":"Adalind Quennell adalind@stand-in.example"})"},
        {"dropped", R"({"drop":true})"},
    };
    for (auto const& row : rows)
    {
        // The same reply is given at all five addresses, so each parser meets each kind of broken
        // body.
        std::string routes;
        for (char const* key : {"GET /api/accounts/user", "GET /api/searchService", "GET /api/models/mymodels",
                                "POST /api/model/file", "GET /api/models/1/newmodelstates"})
            routes += (routes.empty() ? "" : ",") + Route(key, row.reply);
        service.SetConfig(Config(routes));
        // The five operations are started before the first wait, so their requests can overlap and
        // each reply has to find its own callback.
        Capture<UserInfo const&> user;
        client->GetUserInfo(user.Callback());
        Capture<ModelList const&> search;
        client->SearchModels("x", ESearchFilter::All, {}, search.Callback());
        Capture<ModelList const&> uploads;
        client->GetUploadedModels(uploads.Callback());
        Capture<bool, ModelList const&> upload;
        UploadEmptySolid("up.stl", upload);
        Capture<EStatus> status;
        client->GetStatus(1, "verify", status.Callback());

        EXPECT_EQ(std::get<0>(user.Wait()), UserInfo()) << row.what;
        EXPECT_TRUE(std::get<0>(search.Wait()).empty()) << row.what;
        // An element that is no object still makes an (empty) model.
        EXPECT_EQ(std::get<0>(uploads.Wait()).size(), row.what == "array root" ? 1u : 0u) << row.what;
        EXPECT_TRUE(std::get<1>(upload.Wait()).empty()) << row.what;
        // The exact state depends on the row: the error page gives Failed, while a successful
        // reply that is no JSON gives Pending. Neither may pass for a finished operation.
        EXPECT_NE(std::get<0>(status.Wait()), EStatus::Done) << row.what;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // Each capture has been waited for and so was called at least once; a sum of 5 therefore
        // means exactly once each.
        EXPECT_EQ(user.Calls() + search.Calls() + uploads.Calls() + upload.Calls() + status.Calls(), 5) << row.what;
    }
    // The service's user data never reaches the log, also when the replies were good.
    service.SetConfig(Config(Route("GET /api/accounts/user", Body(kUser))));
    Capture<UserInfo const&> user;
    client->GetUserInfo(user.Callback());
    // Shows that the data was really received and read, so its absence from the log below is not
    // due to a failed request.
    EXPECT_EQ(std::get<0>(user.Wait()).email, "adalind@stand-in.example");
    for (auto const& line : logger.Lines())
        for (char const* secret : {"adalind", "Adalind", "Quennell", "T0K3N"})
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
    // The log does record the outcome of the request, so the search above did not pass merely
    // because nothing was logged.
    EXPECT_TRUE(logger.Has("trace: Get User Info: SUCCEDED"));
}

} // namespace
