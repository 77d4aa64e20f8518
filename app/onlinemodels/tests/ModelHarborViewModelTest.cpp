// The view model, its commands and the upload-and-repair chains in a small application context, against
// the python3 stand-in of the service.
#include "OnlineModelsTestSupport.h"

#include "app/core/ApplicationContext.h"
#include "app/core/ICommandManager.h"
#include "app/core/OperationDatabase.h"
#include "app/core/PartDatabase.h"
#include "app/framework/UIUpdateQueue.h"
#include "app/frameworkqt/INetworkService.h"
#include "app/frameworkqt/IPropertySet.h"
#include "app/onlinemodels/OnlineModelServices.h"
#include "app/operations/OperationStlImport.h"
#include "common/filesystem/TemporaryDirectory.h"
#include "testsupport/Admesh.h"
#include "testsupport/Command.h"

#include <QQmlEngine>

#include <algorithm>
#include <cstdlib>

namespace
{

using namespace ModelHarbor;
using namespace OnlineTest;
using namespace std::chrono_literals;

// The backslashes belong to the value: the raw literal keeps them, and the text ends up inside a
// JSON string within the service's configuration, so its quotes have to be escaped one level. The
// id "u1" matters elsewhere: search results whose authorId is "u1" count as this user's own
// models.
std::string const kUser =
    R"({\"id\":\"u1\",\"firstName\":\"Adalind\",\"lastName\":\"Quennell\",\"avatarUrl\":\"/a.png\",\"email\":\"adalind@stand-in.example\"})";

// The leading comma lets calls be joined with + and appended after the user route that Config
// writes first. Route("GET /x", "{}") gives ,"GET /x":{}. The reply is inserted as it stands and
// must already be a JSON value.
std::string Route(std::string const& key, std::string const& reply)
{
    return ",\"" + key + "\":" + reply;
}
// The argument goes between the quotes unchanged, so the caller escapes it: Body(R"({\"a\":1})")
// yields {"body":"{\"a\":1}"}. An unescaped quote would end the string early and break the whole
// configuration.
std::string Body(std::string const& escapedJson)
{
    return "{\"body\":\"" + escapedJson + "\"}";
}
/// The token and user replies followed by `routes` (each beginning with a comma).
std::string Config(std::string const& routes)
{
    // The closing "}}" ends the routes object and then the outer one, which is why the routes may
    // only add members. The "token" value is the same as the access_token handed out by POST
    // /Token, so requests made after a sign-in carry the token the service expects.
    return R"({"token":"T0K3N","routes":{"POST /Token":{"body":"{\"access_token\":\"T0K3N\",\"expires_in\":60}"},)"
           R"("GET /api/accounts/user":)" +
           Body(kUser) + routes + "}}";
}

// Builds the context with just the services these tests use and points the model service at a
// local address. Background work reaches the UI side through a queue that only moves when a test
// drains it, so results are awaited with Pump instead of being read straight after a command.
class ViewModelTest : public ::testing::Test
{
protected:
    ViewModelTest()
    {
        App();
        // The callback fills the members in dependency order: the operation database needs the UI
        // queue, and CreateOnlineModels receives the members collected so far, so it comes last.
        // The 20 ms and 2 s are the poll interval and the poll limit, kept short so that the
        // chains that run out of time end quickly.
        context = std::make_unique<ApplicationContext>(
            "/", [this](ApplicationContext& c, ApplicationContext::Members& m, std::vector<IService*>&) {
                m.logger = &logger;
                m.uiUpdateManager = CreateUIUpdateManager([] {});
                // The queue is another interface of the manager object. This pointer only borrows
                // it, and the unique_ptr in uiUpdateManager keeps it alive.
                m.uiQueue = dynamic_cast<IUIUpdateQueue*>(m.uiUpdateManager.get());
                m.partDatabase = std::make_shared<PartDatabase>();
                m.operationDatabase = std::make_shared<OperationDatabase>(*m.uiQueue, logger);
                m.commandManager = CreateCommandManager(c, logger);
                m.networkService = CreateNetworkService({});
                CreateOnlineModels(m, *properties, {service.BaseUrl(), "c2FtcGxlOnZhbHVlcQ=="}, {20ms, 2s});
            });
        auto* query = dynamic_cast<IPropertiesQuery*>(properties.get());
        // The map is borrowed from the property set and stays valid as long as `properties` does.
        // It is looked up after the context exists because the online models are given
        // `properties` during that construction.
        map = dynamic_cast<IPropertyMap*>(query->_GetProperty("m_model_harbor"));
        // Registered last, so `states` records changes only and starts empty. The initial value 0
        // is not in it, which the tests rely on when they compare whole sequences.
        repairState()->RegisterValueChangedHandler([this](int& state) { states.push_back(state); });
    }

    IPropertyInteger* repairState() { return dynamic_cast<IPropertyInteger*>(map->Get("m_repair_state")); }
    IPropertyBool* loggedIn() { return dynamic_cast<IPropertyBool*>(map->Get("m_is_logged_in")); }
    // The cast result is used unchecked, so the name must be that of an existing string property.
    // The read-only service address has a different interface and is cast separately in its own
    // test.
    std::string Text(char const* name) { return dynamic_cast<IPropertyString*>(map->Get(name))->GetValue(); }
    ModelHarborDatabase& store() { return context->GetModelHarborDatabase(); }
    void Drain() { context->GetUIUpdateManager().ProcessMessages(); }
    // Drains the queue on the test's thread while waiting for the condition. The result tells
    // whether the condition was met within the limit, so callers assert it; ignoring it would turn
    // a timeout into a confusing later failure.
    bool Pump(std::function<bool()> const& done, std::chrono::milliseconds limit = 20s)
    {
        return PumpUntil([this] { Drain(); }, done, limit);
    }
    // The parameters are inserted as raw JSON: Invoke("GetModels", R"({"category":"ALL"})") sends
    // {"name":"GetModels","parameters":{"category":"ALL"}}. Nothing is escaped here, so quotes
    // inside a value are the caller's task.
    void Invoke(std::string const& name, std::string const& parameters)
    {
        context->GetCommandManager().InvokeCommand(R"({"name":")" + name + R"(","parameters":)" + parameters + "}");
    }
    // An empty database also counts as done. Callers that wait for work to start and finish
    // therefore combine this with a second condition, such as the number of parts or a log line.
    bool OperationsDone()
    {
        for (auto const& operation : context->GetOperationDatabase().GetItems())
            if (!operation->GetProgressComplete())
                return false;
        return true;
    }
    // Replaces the service's configuration, then logs in and waits for both the flag and the first
    // name, because the user's data comes from a separate request after the token. A failed ASSERT
    // here returns from this helper only; the calling test runs on.
    void SignIn(std::string const& routes)
    {
        service.SetConfig(Config(routes));
        Invoke("LogIn", R"({"userName":"ada","password":"pw"})");
        ASSERT_TRUE(Pump([&] { return loggedIn()->GetValue() && Text("m_first_name") == "Adalind"; }));
    }
    /// A part read from a shared STL fixture, once its import and the analysis that follows it have run.
    /// An operation counts as done when its work has returned, before its completion has run on the UI
    /// thread; the analysis is added by that completion, so the wait is for its result in the log.
    std::shared_ptr<Part> ImportPart(std::string const& name)
    {
        char const* const analysed = "trace: Execution complete; updating part quality.";
        // The count is taken before the import starts, so with several imports in one test each
        // waits for its own analysis and is not satisfied by an earlier line.
        std::size_t const before = logger.Count(analysed);
        StlImporter(context->GetPartDatabase(), context->GetOperationDatabase(), logger, false)
            .ImportStl(std::string(TREV_TESTDATA_DIR) + "/stl/" + name);
        // EXPECT is used because ASSERT needs a function returning void, and this one returns the
        // part.
        EXPECT_TRUE(Pump([&] { return logger.Count(analysed) > before && OperationsDone(); }));
        // Relies on new parts being appended, so the last item is the one just imported.
        return context->GetPartDatabase().GetItems().back();
    }
    bool ChainEnded()
    {
        // A chain leaves 0 and returns to it, as in {1, 2, 0}, so a lone 0 is not taken for an
        // ending. The check looks only at the last entry: a test that runs several chains must
        // clear `states` before each one, or the previous 0 ends the wait at once.
        return states.size() > 1 && states.back() == 0;
    }
    std::vector<std::string> PartNames()
    {
        std::vector<std::string> names;
        for (auto const& part : context->GetPartDatabase().GetItems())
            names.push_back(part->GetName());
        return names;
    }
    void ExpectNoPersonalDataLogged()
    {
        // Both spellings of the first name are searched because the lower-case form appears in the
        // e-mail address. The password is looked for with its quotes, so that the two letters
        // inside some other word do not count.
        for (auto const& line : logger.Lines())
            for (char const* secret : {"adalind", "Adalind", "Quennell", "T0K3N", "\"pw\""})
                EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }

    /// The Qt application comes before every member that needs it.
    bool const _app = (App(), true);
    // Declared before the context, so it is started first and destroyed last: its address is
    // needed while the context is built, and requests may still be under way when the context
    // goes.
    ServiceStandIn service;
    // The context and its services hold on to this logger, so it has to outlive them; members are
    // destroyed in reverse order of declaration.
    Logger logger;
    QQmlEngine engine;
    // Created from the engine's root context, hence declared after the engine.
    std::unique_ptr<IPropertySet> properties = CreatePropertySet(*engine.rootContext());
    // Filled in the constructor body, when the members it refers to already exist. One test resets
    // it early to measure how long the shutdown takes.
    std::unique_ptr<ApplicationContext> context;
    IPropertyMap* map = nullptr;
    // The values "m_repair_state" has taken, in order, since construction or the last clear().
    std::vector<int> states;
};

TEST_F(ViewModelTest, SigningInLoadsTheUserAndSigningOutEmptiesEverything)
{
    EXPECT_FALSE(loggedIn()->GetValue());
    EXPECT_EQ(repairState()->GetValue(), 0);
    // Two routes are needed to fill one list: the first names the models, the second gives the
    // description of model 3, which the list reply lacks.
    SignIn(Route("GET /api/models/mymodels", Body(R"([{\"modelId\":3,\"title\":\"mine\"}])")) +
           Route("GET /api/models/3", Body(R"({\"description\":\"d3\"})")));
    EXPECT_EQ(Text("m_last_name"), "Quennell");
    EXPECT_EQ(Text("m_profile_image"), "/a.png");
    EXPECT_EQ(store().user.email, "adalind@stand-in.example");
    Invoke("GetModels", R"({"category":"UPLOADS"})");
    ASSERT_TRUE(Pump([&] { return store().uploads.GetItems().size() == 1; }));
    // Read as soon as the model is listed, without another wait, so the description has to be in
    // place before the model enters the list.
    EXPECT_EQ(store().uploads.GetItems()[0]->description, "d3");
    EXPECT_EQ(context->GetModelHarborViewModel().GetUploadsModel().rowCount(), 1);
    Invoke("GetModels", R"({"category":"UPLOADS"})");
    // A request sent after it has reached the service: one for the uploads would have gone before it.
    Invoke("GetModels", R"({"category":"FAVORITE"})");
    ASSERT_TRUE(Pump([&] { return service.RequestsTo("/api/models/myfavoritemodels").size() == 1; }));
    Drain();
    EXPECT_EQ(service.RequestsTo("/api/models/mymodels").size(), 1u) << "a filled list is not fetched again";

    // Signing in again starts from empty lists.
    bool cleared = false;
    // The first name is already set from the first sign-in and would satisfy the wait at once. The
    // removal event is what shows that the second sign-in has taken effect.
    store().uploads.Event_ItemsRemoved().AddHandler([&cleared](auto const&) { cleared = true; });
    Invoke("LogIn", R"({"userName":"ada","password":"pw"})");
    ASSERT_TRUE(Pump([&] { return cleared && Text("m_first_name") == "Adalind"; }));
    EXPECT_TRUE(store().uploads.GetItems().empty());

    // Writing the property is how a user signs out. The checks below follow without draining the
    // queue, so the lists, the view model and the texts must be emptied before SetValue returns.
    loggedIn()->SetValue(false);
    EXPECT_FALSE(context->GetModelHarbor().IsLoggedIn());
    EXPECT_TRUE(store().uploads.GetItems().empty());
    EXPECT_EQ(context->GetModelHarborViewModel().GetUploadsModel().rowCount(), 0);
    for (char const* name : {"m_first_name", "m_last_name", "m_profile_image"})
        EXPECT_EQ(Text(name), "") << name;
    EXPECT_TRUE(logger.Has("trace: Logged in property was changed to: 0"));
    ExpectNoPersonalDataLogged();
}

// The service answers every request with the signed-in token only, so the commands are given while signed in.
TEST_F(ViewModelTest, JoiningShowsTheNewUserAndAForgottenPasswordIsAskedFor)
{
    // The reply's last name differs from the "N" sent with the command, so the test can tell
    // whether the shown user comes from the service or from the input.
    SignIn(Route("POST /api/accounts/user",
                 Body(R"({\"id\":\"u9\",\"firstName\":\"Bertil\",\"lastName\":\"Norrland\",)"
                      R"(\"avatarUrl\":\"/b.png\",\"email\":\"bertil@stand-in.example\"})")));
    Invoke("Join", R"({"email":"bertil@stand-in.example","password":"pw","firstName":"Bertil","lastName":"N"})");
    ASSERT_TRUE(Pump([&] { return Text("m_first_name") == "Bertil"; }));
    EXPECT_EQ(Text("m_last_name"), "Norrland") << "the user as the service answers";
    EXPECT_EQ(Text("m_profile_image"), "/b.png");
    EXPECT_EQ(store().user.email, "bertil@stand-in.example");
    auto const users = service.RequestsTo("/api/accounts/user");
    // The same path also served the GET made while signing in, so the requests are counted by
    // method.
    EXPECT_EQ(std::count_if(users.begin(), users.end(), [](auto const& r) { return r.method == "POST"; }), 1);

    Invoke("ForgotPassword", R"({"email":"bertil@stand-in.example"})");
    ASSERT_TRUE(Pump([&] { return service.RequestsTo("/api/accounts/forgotpassword").size() == 1; }));
    EXPECT_EQ(service.RequestsTo("/api/accounts/forgotpassword")[0].form,
              (Pairs{{"email", "bertil@stand-in.example"}}));
    ExpectNoPersonalDataLogged();
}

TEST_F(ViewModelTest, ARefusedSignInShowsTheServiceText)
{
    // Here POST /Token answers 400, and the wanted text sits inside the JSON body. The message
    // shown must be the value of error_description, not the raw body or the status.
    service.SetConfig(R"({"routes":{"POST /Token":{"status":400,"body":"{\"error_description\":\"The user name or password is incorrect.\"}"}}})");
    Invoke("LogIn", R"({"userName":"ada","password":"pw"})");
    ASSERT_TRUE(Pump([&] { return !Text("m_last_error").empty(); }));
    EXPECT_EQ(Text("m_last_error"), "The user name or password is incorrect.");
    EXPECT_FALSE(loggedIn()->GetValue());
}

// A refused sign-in or join changes nothing of what a signed-in user sees: the lists stay and so does the
// user. A search sent once a refusal is being handled is the marker: its reply is handled after the
// refusal's, on the one network thread.
TEST_F(ViewModelTest, ARefusedSignInOrJoinKeepsTheUserAndTheLists)
{
    // Kept in a variable because SetConfig is called again below and the second configuration must
    // answer the same list and search requests.
    std::string const routes =
        Route("GET /api/models/mymodels", Body(R"([{\"modelId\":3,\"title\":\"mine\"}])")) +
        Route("GET /api/models/3", Body(R"({\"description\":\"d3\"})")) +
        Route("GET /api/searchService",
              Body(R"({\"searchResult\":[{\"modelId\":101,\"authorId\":\"u1\"}]})"));
    SignIn(routes);
    Invoke("GetModels", R"({"category":"UPLOADS"})");
    ASSERT_TRUE(Pump([&] { return store().uploads.GetItems().size() == 1; }));
    // Written out instead of using Config, which always grants the token. The top-level token
    // stays the same, so the user who is already signed in can still search while new sign-ins and
    // joins are refused.
    service.SetConfig(
        R"({"token":"T0K3N","routes":{"POST /Token":{"status":400,"body":"{\"error_description\":\"refused\"}"},)"
        R"("POST /api/accounts/user":{"status":400,"body":"no"},"GET /api/accounts/user":)" +
        Body(kUser) + routes + "}}");
    // Search empties the old results at once, so a non-empty list can only come from the new
    // reply. That is why the same lambda works as a marker a second time.
    auto const searched = [&] {
        Invoke("Search", R"({"searchString":"x","category":"ALL"})");
        return Pump([&] { return !store().searchResults.GetItems().empty(); });
    };

    Invoke("LogIn", R"({"userName":"ada","password":"other"})");
    ASSERT_TRUE(Pump([&] { return Text("m_last_error") == "refused"; }));
    ASSERT_TRUE(searched());
    Drain();
    EXPECT_EQ(store().uploads.GetItems().size(), 1u) << "after a refused sign-in";
    EXPECT_EQ(Text("m_first_name"), "Adalind");

    Invoke("Join",
           R"({"email":"bertil@stand-in.example","password":"pw","firstName":"Bertil","lastName":"N"})");
    // The service notes the join's outcome while it handles the reply; a search sent after that is answered
    // after the reply's handler has ended.
    ASSERT_TRUE(Pump([&] { return logger.Count("trace: Join: ") == 1; }));
    ASSERT_TRUE(searched());
    Drain();
    EXPECT_EQ(Text("m_first_name"), "Adalind") << "after a refused join";
    EXPECT_EQ(Text("m_last_name"), "Quennell");
    EXPECT_EQ(store().uploads.GetItems().size(), 1u);
}

TEST_F(ViewModelTest, CommandsWithMissingOrMistypedParametersAreRefused)
{
    // Signed in first, so that a missing sign-in cannot be the reason why no request is sent.
    SignIn("");
    ImportPart("cube_ascii.stl");
    // Both counts are taken after the sign-in and the import have caused their own requests and
    // operations. What is compared at the end is therefore the effect of the refused commands
    // alone.
    std::size_t const requests = service.Requests().size();
    std::size_t const operations = context->GetOperationDatabase().GetItems().size();
    struct Row
    {
        char const* name;
        char const* parameters;
        // The text must match the logged line exactly, including its spelling. The rows show that
        // "ALL" needs a positive numeric "number", that a tag list may hold only strings, and that
        // a well-formed repair still needs an existing part.
        char const* line;
    } const rows[] = {
        {"LogIn", R"({"userName":"ada"})", "trace: invalid paramteres"},
        {"LogIn", R"({"userName":"ada","password":5})", "trace: invalid paramteres"},
        {"GetModels", R"({})", "trace: invalid paramteres"},
        {"GetModels", R"({"category":"ALL"})", "trace: invalid paramteres"},
        {"GetModels", R"({"category":"ALL","number":0})", "trace: invalid paramteres"},
        {"GetModels", R"({"category":"ALL","number":-4})", "trace: invalid paramteres"},
        {"GetModels", R"({"category":"ALL","number":"4"})", "trace: invalid paramteres"},
        {"Search", R"({"searchString":"x"})", "trace: invalid paramteres"},
        {"ForgotPassword", R"({"email":1})", "trace: invalid paramteres"},
        {"Join", R"({"email":"a","password":"b","firstName":"c"})", "trace: invalid paramteres"},
        {"UploadModel", R"({"id":1,"description":"d","units":0,"licensing":1})", "trace: invalid paramteres"},
        {"UploadModel", R"({"id":1,"name":"n","units":0,"licensing":1})", "trace: invalid paramteres"},
        {"RepairModel", R"({"id":1,"name":"n","description":"d","units":0,"licensing":1,"tags":["a",2]})",
         "trace: invalid paramteres"},
        {"RepairModel", R"({"id":999,"name":"n","description":"d","units":0,"licensing":1})",
         "trace: There is no part with this id"},
        {"DownloadModel", R"({"modelID":"7"})", "trace: incorrect id"},
        {"DownloadModel", R"({"modelID":-7})", "trace: incorrect id"},
    };
    for (auto const& row : rows)
    {
        // Most rows expect the same line, so its presence proves nothing after the first one. The
        // count has to grow by exactly one for each command.
        std::size_t const before = logger.Count(row.line);
        Invoke(row.name, row.parameters);
        Drain();
        EXPECT_EQ(logger.Count(row.line), before + 1) << row.name << " " << row.parameters;
    }
    // Gives a request sent by mistake time to reach the service before the counts are compared;
    // without the pause the check could pass too early.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(service.Requests().size(), requests);
    EXPECT_EQ(context->GetOperationDatabase().GetItems().size(), operations);
    EXPECT_EQ(states, std::vector<int>{});
}

TEST_F(ViewModelTest, TheCatalogueIsFetchedPageByPage)
{
    SignIn(Route("GET /api/searchService",
                 Body(R"({\"searchResult\":[{\"modelId\":101,\"name\":\"a\"},{\"modelId\":102,\"name\":\"b\",\"authorId\":\"u1\"}]})")));
    Invoke("GetModels", R"({"category":"ALL","number":20})");
    ASSERT_TRUE(Pump([&] { return store().catalogue.GetItems().size() == 2; }));
    // Brings the catalogue from 2 to 20 models. The ids run from 200 to 217 and so stay clear of
    // the 101 and 102 that the service returns.
    for (int i = 0; i < 18; ++i)
    {
        auto model = std::make_shared<Model>();
        model->id = 200 + i;
        store().catalogue.AddItem(model);
    }
    Invoke("GetModels", R"({"category":"ALL","number":4,"sortBy":1})");
    // The reply holds the same two models as before and they are appended again: 20 + 2 = 22.
    ASSERT_TRUE(Pump([&] { return store().catalogue.GetItems().size() == 22; }));
    auto const pages = service.RequestsTo("/api/searchService");
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].query, (Pairs{{"pageNumber", "1"}, {"pageSize", "201437657815752"}, {"sortBy", "UploadDate"}}));
    // The page follows from what is already loaded: 20 models at 4 per page are 5 full pages, so
    // page 6 is next. The first request found an empty list and asked for page 1. Without "sortBy"
    // the order is UploadDate, and the value 1 selects Relevance.
    EXPECT_EQ(pages[1].query, (Pairs{{"pageNumber", "6"}, {"pageSize", "41437657815752"}, {"sortBy", "Relevance"}}));
    EXPECT_EQ(context->GetModelHarborViewModel().GetCatalogueModel().rowCount(), 22);

    // A search empties the old results at once and keeps the user's own models for any other category.
    auto old = std::make_shared<Model>();
    old->id = 1;
    store().searchResults.AddItem(old);
    Invoke("Search", R"({"searchString":"gear & nut","category":"UPLOADS"})");
    // Checked without draining the queue, so the clearing has to happen within the command itself
    // and not when the reply arrives.
    EXPECT_TRUE(store().searchResults.GetItems().empty());
    ASSERT_TRUE(Pump([&] { return store().searchResults.GetItems().size() == 1; }));
    EXPECT_EQ(store().searchResults.GetItems()[0]->id, 102);
    // The ampersand must arrive as part of the value. Sent unencoded, it would split the query
    // into two pairs.
    EXPECT_EQ(service.RequestsTo("/api/searchService").back().query, (Pairs{{"SearchText", "gear & nut"}}));
}

// The search category picks what of the service's results is kept: everything, the user's favourites, or
// (for "UPLOADS" and any other text) the user's own models.
TEST_F(ViewModelTest, TheSearchCategoryChoosesWhatIsKept)
{
    // Each model fits a different filter: 101 has neither author nor mark, 102 belongs to the
    // signed-in "u1", and 103 is someone else's but collected by the user.
    SignIn(Route("GET /api/searchService",
                 Body(R"({\"searchResult\":[{\"modelId\":101},{\"modelId\":102,\"authorId\":\"u1\"},)"
                      R"({\"modelId\":103,\"authorId\":\"u2\",\"isCollectedByCurrentUser\":true}]})")));
    struct Row
    {
        char const* category;
        std::vector<std::int64_t> kept;
    } const rows[] = {
        {"ALL", {101, 102, 103}},
        {"FAVORITE", {103}},
        {"UPLOADS", {102}},
        {"anything else", {102}},
    };
    for (Row const& row : rows)
    {
        Invoke("Search", std::string(R"({"searchString":"x","category":")") + row.category + "\"}");
        // The results of the previous row are emptied by the command, so a non-empty list belongs
        // to this row.
        ASSERT_TRUE(Pump([&] { return !store().searchResults.GetItems().empty(); })) << row.category;
        std::vector<std::int64_t> kept;
        for (auto const& model : store().searchResults.GetItems())
            kept.push_back(model->id);
        EXPECT_EQ(kept, row.kept) << row.category;
    }
}

TEST_F(ViewModelTest, FavouritesGetTheirDescriptions)
{
    // The description request for model 6 fails with status 500. The model must still be listed,
    // with an empty description, so one failing detail does not cost the user the entry.
    SignIn(Route("GET /api/models/myfavoritemodels",
                 Body(R"([{\"modelId\":5,\"title\":\"five\"},{\"modelId\":6,\"title\":\"six\"}])")) +
           Route("GET /api/models/5", Body(R"({\"description\":\"d5\"})")) +
           Route("GET /api/models/6", R"({"status":500,"body":"oops"})"));
    Invoke("GetModels", R"({"category":"FAVORITE"})");
    ASSERT_TRUE(Pump([&] { return store().favorites.GetItems().size() == 2; }));
    // Keyed by id, so the comparison does not depend on the order in which the two models were
    // added.
    std::map<std::int64_t, std::string> descriptions;
    for (auto const& model : store().favorites.GetItems())
        descriptions[model->id] = model->description;
    EXPECT_EQ(descriptions, (std::map<std::int64_t, std::string>{{5, "d5"}, {6, ""}}));
    Invoke("GetModels", R"({"category":"FAVORITE"})");
    // A request sent after it has reached the service: one for the favourites would have gone before it.
    Invoke("GetModels", R"({"category":"UPLOADS"})");
    ASSERT_TRUE(Pump([&] { return service.RequestsTo("/api/models/mymodels").size() == 1; }));
    Drain();
    EXPECT_EQ(service.RequestsTo("/api/models/myfavoritemodels").size(), 1u)
        << "a filled list is not fetched again";
}

TEST_F(ViewModelTest, DownloadsImportOnlyFilesThatArrivedEachInAFolderOfItsOwn)
{
    TrevTest::WriteBytes((service.Folder() / "cube.stl").string(),
                         TrevTest::ReadBytes(std::string(TREV_TESTDATA_DIR) + "/stl/cube_ascii.stl"));
    // The download address in the reply is relative and is requested below the service's root, as
    // GET /files/cube.stl. Model 8 names a file that has no route, so its download fails.
    SignIn(Route("GET /api/models/7/files", Body(R"({\"downloadModelUrl\":\"files/cube.stl\"})")) +
           Route("GET /files/cube.stl", R"({"file":"cube.stl"})") +
           Route("GET /api/models/8/files", Body(R"({\"downloadModelUrl\":\"files/none.stl\"})")));
    // The same model is requested twice on purpose: both files are called temp.stl, and in a
    // shared folder one would overwrite the other.
    Invoke("DownloadModel", R"({"modelID":7})");
    Invoke("DownloadModel", R"({"modelID":7})");
    Invoke("DownloadModel", R"({"modelID":8})");
    ASSERT_TRUE(Pump([&] {
        return context->GetPartDatabase().GetItems().size() == 2 && OperationsDone() &&
               logger.Has("trace: Download of the model failed");
    }));
    // The parts are named after the downloaded file, temp.stl, and not after the model. The failed
    // download of model 8 adds no third part.
    EXPECT_EQ(PartNames(), (std::vector<std::string>{"temp", "temp"}));
    for (auto const& part : context->GetPartDatabase().GetItems())
        EXPECT_EQ(part->GetNumberOfTriangles(), 12u);
    EXPECT_EQ(Text("m_last_error"), "Download of the model failed");
    // Each download had its own folder.
    std::set<std::string> folders;
    for (auto const& entry :
         std::filesystem::directory_iterator(TrevSDK::FileIO::FileSystem::TemporaryDirectory().GetPath()))
        if (std::filesystem::exists(entry.path() / "temp.stl"))
            folders.insert(entry.path().string());
    // Two folders for two successful downloads; the failed one must not leave a temp.stl behind.
    EXPECT_EQ(folders.size(), 2u);
}

TEST_F(ViewModelTest, AnUploadSendsTheExportedPartAndEnds)
{
    SignIn(Route("POST /api/model/file", Body(R"({\"modelId\":17})")));
    auto const part = ImportPart("open_box.stl");
    Invoke("UploadModel", "{\"id\":" + std::to_string(part->GetID()) +
                              R"(,"name":"Box \"one\"","description":"an open box","units":1,"licensing":4,"tags":["box","open"]})");
    ASSERT_TRUE(Pump([&] { return ChainEnded(); }));
    // A plain upload ends after state 2, while a successful repair goes on to 6 before it returns
    // to 0.
    EXPECT_EQ(states, (std::vector<int>{1, 2, 0}));
    EXPECT_TRUE(service.RequestsTo("/api/models/17/newmodelstates").empty()) << "a plain upload polls nothing";
    auto const uploads = service.RequestsTo("/api/model/file");
    ASSERT_EQ(uploads.size(), 1u);
    std::vector<JsonTree> parts;
    uploads[0].record.GetMember("parts").GetObjectArray([&](JsonTree const& p) { parts.push_back(p); });
    ASSERT_EQ(parts.size(), 2u);
    // Compared character by character. The keys stand without quotes, each tag is followed by a
    // comma, and the quotes in the title are escaped again after the command's JSON was decoded.
    // The visibility is not a parameter of the command.
    EXPECT_EQ(parts[0].GetMember("text").GetString(),
              R"({description:"an open box",licenseTypeId:4,measurementUnit:1,tags:["box","open",],title:"Box \"one\"",visibilityMode:1})");
    // The file is named after the part, while the name given in the command travels only as the
    // title.
    EXPECT_EQ(parts[1].GetMember("filename").GetString(), "open_box.stl");

    // The file part is the exported STL, byte for byte, and admesh reads the part's triangles from it.
    std::filesystem::path exported;
    for (auto const& entry :
         std::filesystem::directory_iterator(TrevSDK::FileIO::FileSystem::TemporaryDirectory().GetPath()))
        if (std::filesystem::exists(entry.path() / "open_box.stl"))
            exported = entry.path() / "open_box.stl";
    ASSERT_FALSE(exported.empty());
    std::string sum;
    ASSERT_EQ(TrevTest::RunCommand("sha1sum '" + exported.string() + "' | cut -d' ' -f1", &sum), 0);
    // The shell output ends with a newline, which is added to the service's sum before comparing.
    EXPECT_EQ(parts[1].GetMember("sha1").GetString() + "\n", sum);
    std::string report;
    // Checks the copy the service saved, so it covers the transfer as well as the export.
    ASSERT_EQ(TrevTest::RunAdmesh(parts[1].GetMember("saved").GetString(), &report), 0) << report;
    EXPECT_EQ(TrevTest::ParseAdmeshReport(report).facets, static_cast<long>(part->GetNumberOfTriangles()));
    EXPECT_EQ(PartNames(), (std::vector<std::string>{"open_box"}));
    ExpectNoPersonalDataLogged();
}

TEST_F(ViewModelTest, ARepairReplacesThePartWithTheRepairedModel)
{
    TrevTest::WriteBytes((service.Folder() / "repaired.stl").string(),
                         TrevTest::ReadBytes(std::string(TREV_TESTDATA_DIR) + "/stl/cube_ascii.stl"));
    // Four status replies in sequence: analysis running, analysis done, verification running,
    // verification done. State 1 means keep polling and 2 means go on, which gives the four status
    // requests expected below.
    SignIn(Route("POST /api/model/file", Body(R"({\"modelId\":42})")) +
           Route("GET /api/models/42/newmodelstates",
                 R"({"sequence":[{"body":"{\"analize\":{\"state\":1}}"},{"body":"{\"analize\":{\"state\":2}}"},)"
                 R"({"body":"{\"verify\":{\"state\":1}}"},{"body":"{\"verify\":{\"state\":2}}"}]})") +
           Route("POST /api/models/42/operations/repair", Body("{}")) +
           Route("GET /api/model/42/files/downloadRepaired", R"({"file":"repaired.stl"})") +
           Route("GET /api/models/mymodels", Body(R"([{\"modelId\":42,\"title\":\"open_box\"}])")) +
           Route("GET /api/models/42", Body(R"({\"description\":\"repaired\"})")));
    auto const part = ImportPart("open_box.stl");
    // Puts an old entry in the uploads. A filled list is normally not fetched again, so its
    // replacement by model 42 shows that a finished repair forces a new fetch.
    auto old = std::make_shared<Model>();
    old->id = 3;
    store().uploads.AddItem(old);
    Invoke("RepairModel", "{\"id\":" + std::to_string(part->GetID()) +
                              R"(,"name":"box","description":"fix it","units":0,"licensing":1})");
    ASSERT_TRUE(Pump([&] { return ChainEnded(); }));
    EXPECT_EQ(states, (std::vector<int>{1, 2, 3, 4, 5, 6, 0}));
    // The chain reports 0 before the import and the refreshed list are certain to be complete, so
    // a second wait covers both.
    ASSERT_TRUE(Pump([&] { return OperationsDone() && store().uploads.GetItems().size() == 1 &&
                                  store().uploads.GetItems()[0]->id == 42; }));
    EXPECT_EQ(service.RequestsTo("/api/models/42/newmodelstates").size(), 4u);
    EXPECT_EQ(service.RequestsTo("/api/models/42/operations/repair").size(), 1u);
    ASSERT_EQ(context->GetPartDatabase().GetItems().size(), 1u);
    auto const replacement = context->GetPartDatabase().GetItems()[0];
    // `part` still owns the old object, so its id can be read although the database no longer
    // holds it. A different id shows that the part was replaced and not changed in place.
    EXPECT_NE(replacement->GetID(), part->GetID());
    EXPECT_EQ(replacement->GetName(), "open_box");
    // The repaired file is the cube, whose 12 triangles show that the downloaded mesh is the one
    // now in use.
    EXPECT_EQ(replacement->GetNumberOfTriangles(), 12u);
    EXPECT_EQ(Text("m_last_error"), "");

    // admesh finds the downloaded file closed.
    auto const lines = logger.Lines();
    auto const at = std::find(lines.begin(), lines.end(), "trace: Downloading new model to:");
    // The path is logged as a line of its own right after the announcement, so the next element
    // must exist before at[1] is read.
    ASSERT_TRUE(at != lines.end() && at + 1 != lines.end());
    // Cuts the "trace: " prefix off the line, leaving the bare path.
    std::string const downloaded = at[1].substr(std::string("trace: ").size());
    EXPECT_EQ(std::filesystem::path(downloaded).filename(), "open_box.stl");
    std::string report;
    ASSERT_EQ(TrevTest::RunAdmesh(downloaded, &report), 0) << report;
    auto const figures = TrevTest::ParseAdmeshReport(report);
    EXPECT_EQ(figures.facets, 12);
    EXPECT_EQ(figures.disconnectedFacets, 0) << report;
    ExpectNoPersonalDataLogged();
}

// Chains that cannot finish end with "m_repair_state" 0, a message, and the part still in place.
TEST_F(ViewModelTest, BrokenChainsEndWithAMessageAndKeepThePart)
{
    // Imported once and reused by the rows, which is possible only because each broken chain
    // leaves the part in place.
    auto const part = ImportPart("open_box.stl");
    struct Row
    {
        std::string what;
        // The id 2^40 does not fit in 32 bits and is refused like -1, while 0 is valid and gets as
        // far as the analysis. A refused upload must fail although its body names a model. A
        // status that is not JSON counts as unfinished, so that chain ends at the time limit.
        std::string routes;
        std::string error;
        // The last value before 0 shows how far the chain came: 2 when the upload fails, 3 when
        // the analysis fails or takes too long, and 5 when the repaired file cannot be fetched.
        std::vector<int> states;
    } const rows[] = {
        {"model id 2^40", Route("POST /api/model/file", Body(R"({\"modelId\":1099511627776})")),
         "The service named a model outside the identifier range", {1, 2, 0}},
        {"model id 0 is one",
         Route("POST /api/model/file", Body(R"({\"modelId\":0})")) +
             Route("GET /api/models/0/newmodelstates", Body(R"({\"analize\":{\"state\":3}})")),
         "The service could not analyse the model", {1, 2, 3, 0}},
        {"model id -1", Route("POST /api/model/file", Body(R"({\"modelId\":-1})")),
         "The service named a model outside the identifier range", {1, 2, 0}},
        {"upload dropped", Route("POST /api/model/file", R"({"drop":true})"), "Upload model failed", {1, 2, 0}},
        {"upload refused", Route("POST /api/model/file", R"({"status":500,"body":"{\"modelId\":4}"})"),
         "Upload model failed", {1, 2, 0}},
        {"never analysed",
         Route("POST /api/model/file", Body(R"({\"modelId\":4})")) +
             Route("GET /api/models/4/newmodelstates", Body(R"({\"analize\":{\"state\":1}})")),
         "The service did not finish analysing the model in time", {1, 2, 3, 0}},
        {"analysis failed",
         Route("POST /api/model/file", Body(R"({\"modelId\":4})")) +
             Route("GET /api/models/4/newmodelstates", Body(R"({\"analize\":{\"state\":3}})")),
         "The service could not analyse the model", {1, 2, 3, 0}},
        {"status not json",
         Route("POST /api/model/file", Body(R"({\"modelId\":4})")) +
             Route("GET /api/models/4/newmodelstates", Body("<html>")),
         "The service did not finish analysing the model in time", {1, 2, 3, 0}},
        {"repaired file missing",
         Route("POST /api/model/file", Body(R"({\"modelId\":4})")) +
             Route("GET /api/models/4/newmodelstates", Body(R"({\"state\":2})")) +
             Route("POST /api/models/4/operations/repair", Body("{}")),
         "Download of the repaired model failed", {1, 2, 3, 4, 5, 0}},
    };
    for (auto const& row : rows)
    {
        SignIn(row.routes);
        // Without this, the 0 left by the previous row would satisfy ChainEnded before the new
        // chain has begun.
        states.clear();
        Invoke("RepairModel", "{\"id\":" + std::to_string(part->GetID()) +
                                  R"(,"name":"box","description":"d","units":0,"licensing":1})");
        ASSERT_TRUE(Pump([&] { return ChainEnded(); })) << row.what;
        EXPECT_EQ(states, row.states) << row.what;
        EXPECT_EQ(Text("m_last_error"), row.error) << row.what;
        ASSERT_TRUE(Pump([&] { return OperationsDone(); })) << row.what;
        EXPECT_EQ(PartNames(), (std::vector<std::string>{"open_box"})) << row.what;
        // The name alone would also match a part that was removed and imported again; the
        // unchanged id rules that out.
        EXPECT_EQ(context->GetPartDatabase().GetItems()[0]->GetID(), part->GetID()) << row.what;
    }
    // A poll that never ends makes a bounded number of requests (interval 20 ms, limit 2 s).
    EXPECT_GT(service.RequestsTo("/api/models/4/newmodelstates").size(), 2u);
    ExpectNoPersonalDataLogged();
}

// Chains that stop before anything is sent: nothing reaches the upload address.
TEST_F(ViewModelTest, AFailedExportOrASignedOutUserStopsTheChainBeforeTheUpload)
{
    // Built with a name only and added directly, since an import would give it a mesh.
    auto const meshless = std::make_shared<Part>("meshless");
    context->GetPartDatabase().AddItem(meshless);
    auto const part = ImportPart("open_box.stl");
    struct Row
    {
        char const* what;
        bool signedIn;
        std::uint64_t partId;
        std::string error;
        // The export runs before the sign-in is checked: the signed-out chain still reaches state
        // 2, whereas a failed export stops at 1.
        std::vector<int> states;
    } const rows[] = {
        {"a part without mesh cannot be exported", true, meshless->GetID(), "Failed to export STL", {1, 0}},
        {"signed out: the exported part is not sent", false, part->GetID(), "Not logged in!", {1, 2, 0}},
    };
    for (Row const& row : rows)
    {
        if (row.signedIn)
            SignIn(Route("POST /api/model/file", Body(R"({\"modelId\":4})")));
        else
            loggedIn()->SetValue(false);
        // Cleared after signing in or out, so the sequence holds only what the repair itself
        // reports.
        states.clear();
        Invoke("RepairModel", "{\"id\":" + std::to_string(row.partId) +
                                  R"(,"name":"box","description":"d","units":0,"licensing":1})");
        ASSERT_TRUE(Pump([&] { return ChainEnded(); })) << row.what;
        EXPECT_EQ(states, row.states) << row.what;
        EXPECT_EQ(Text("m_last_error"), row.error) << row.what;
        EXPECT_TRUE(logger.Has("trace: " + row.error)) << row.what;
        // The service keeps its requests for the whole test, so this also covers the rows before.
        EXPECT_TRUE(service.RequestsTo("/api/model/file").empty()) << row.what;
    }
}

TEST_F(ViewModelTest, TheWindowGetsTheFourListModels)
{
    QObject window;
    // A bare QObject is enough as the window, because the lists are handed over as properties
    // looked up by name. The pointers must be the view model's own list objects, not copies.
    PublishModelHarborLists(*context, window);
    ModelHarborViewModel& viewModel = context->GetModelHarborViewModel();
    EXPECT_EQ(window.property("_allCloudDB").value<QObject*>(), &viewModel.GetCatalogueModel());
    EXPECT_EQ(window.property("_favCloudDB").value<QObject*>(), &viewModel.GetFavoritesModel());
    EXPECT_EQ(window.property("_uploadsCloudDB").value<QObject*>(), &viewModel.GetUploadsModel());
    EXPECT_EQ(window.property("_searchCloudDB").value<QObject*>(), &viewModel.GetSearchModel());
}

TEST_F(ViewModelTest, TheViewsGetTheServiceAddressForTheAvatar)
{
    auto* address = dynamic_cast<IPropertyReadOnlyString*>(map->Get("m_service_address"));
    ASSERT_NE(address, nullptr);
    EXPECT_EQ(address->GetValue(), service.BaseUrl());
}

// Needs no fixture, since the settings are read from the process environment alone.
TEST(ServiceSettings, TheBaseUrlComesFromTheEnvironmentOnlyAsAWebAddress)
{
    std::string const fallback = ServiceSettings{}.baseUrl;
    struct Row
    {
        char const* value; // null: the variable is not set
        std::string expected;
    };
    for (Row const& row : {Row{nullptr, fallback}, Row{"http://127.0.0.1:8080/", "http://127.0.0.1:8080/"},
                           Row{"https://models.example/", "https://models.example/"}, Row{"", fallback},
                           Row{"file:///etc/", fallback}, Row{"127.0.0.1:8080", fallback}})
    {
        if (row.value == nullptr)
            unsetenv("TREV_MODEL_SERVICE_URL");
        else
            setenv("TREV_MODEL_SERVICE_URL", row.value, 1);
        // A null pointer must not be streamed as text, hence the replacement for the unset row.
        EXPECT_EQ(ServiceSettingsFromEnvironment().baseUrl, row.expected) << (row.value ? row.value : "(unset)");
        EXPECT_EQ(ServiceSettingsFromEnvironment().clientCredential, ServiceSettings{}.clientCredential);
    }
    // The environment is shared by the whole process, so the last row's value must not remain for
    // tests that run later.
    unsetenv("TREV_MODEL_SERVICE_URL");
}

// Closing the program while a repair waits for the service ends at once: the waiting poll step and the
// late replies do nothing.
TEST_F(ViewModelTest, TheContextGoesPromptlyWhileAChainWaitsForTheService)
{
    // The status reply is held back for 3 s, well beyond the 1.5 s allowed below, so a shutdown
    // that waited for it would fail the test.
    SignIn(Route("POST /api/model/file", Body(R"({\"modelId\":4})")) +
           Route("GET /api/models/4/newmodelstates", R"({"delay":3,"body":"{\"state\":1}"})"));
    auto const part = ImportPart("open_box.stl");
    Invoke("RepairModel", "{\"id\":" + std::to_string(part->GetID()) +
                              R"(,"name":"box","description":"d","units":0,"licensing":1})");
    // Waits until the status request has reached the service, so the context is destroyed while a
    // reply is really outstanding.
    ASSERT_TRUE(Pump([&] { return !service.RequestsTo("/api/models/4/newmodelstates").empty(); }));
    EXPECT_EQ(states, (std::vector<int>{1, 2, 3}));
    auto const start = std::chrono::steady_clock::now();
    // Destroys only the context. The service, the logger and the properties live on until the
    // fixture ends, so late replies find them intact.
    context.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1500ms);
}

} // namespace
