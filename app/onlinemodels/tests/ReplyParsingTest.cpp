// The texts the client sends and the reading of the service's replies, on their own.
#include "app/onlinemodels/ModelHarborOperations.h"
#include "app/onlinemodels/ReplyParsing.h"
#include "app/onlinemodels/RequestTexts.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using namespace ModelHarbor;
using Replies::Bytes;

// Compares the request texts built for the service, and the values read from its replies, with
// fixed expectations; no request is sent. B turns a text into the byte vector the reply parsers
// take, its length coming from the std::string, so a zero byte survives only if the string was
// built with an explicit length. Most tests walk a table of rows, and many print the input on a
// mismatch so the failing row can be found.
Bytes B(std::string const& text)
{
    return Bytes(text.begin(), text.end());
}

TEST(RequestTexts, UploadBodiesKeepTheirKeysOrderAndEscapes)
{
    struct Row
    {
        // The braces fill title, a text left empty here that never shows in the body, description,
        // tags, licence type id and measurement unit. In the first row 2 and 1 thus become
        // licenseTypeId:2 and measurementUnit:1.
        UploadParameters parameters;
        std::string expected;
    } const rows[] = {
        {{"t", "", "d", {"a", "b"}, 2, 1},
         R"({description:"d",licenseTypeId:2,measurementUnit:1,tags:["a","b",],title:"t",visibilityMode:1})"},
        {{"t", "", "d", {}, 6, 0},
         R"({description:"d",licenseTypeId:6,measurementUnit:0,tags:[],title:"t",visibilityMode:1})"},
        {{"t", "", "d", {"x"}, 1, 0},
         R"({description:"d",licenseTypeId:1,measurementUnit:0,tags:["x",],title:"t",visibilityMode:1})"},
        {{"say \"hi\"\\", "", "line\nnext\x01", {"q\"t"}, 3, 1},
         R"({description:"line\nnext\u0001",licenseTypeId:3,measurementUnit:1,tags:["q\"t",],title:"say \"hi\"\\",visibilityMode:1})"},
        {{"t", "", "a\tb\rc\x1f", {}, 1, 0},
         R"({description:"a\tb\rc\u001f",licenseTypeId:1,measurementUnit:0,tags:[],title:"t",visibilityMode:1})"},
    };
    for (auto const& row : rows)
        EXPECT_EQ(Requests::UploadBody(row.parameters), row.expected);
}

TEST(RequestTexts, RepairBodyQueryAndEncoding)
{
    EXPECT_EQ(Requests::RepairBody(42), "{modelId:42, userTimezoneOffset:0}");
    // The digits 1437657815752 follow the page size with no separator, so size 20 reads
    // 201437657815752 and size 12 reads 121437657815752.
    EXPECT_EQ(Requests::ModelsQuery(1, 20, ESortBy::UploadDate),
              "?pageNumber=1&pageSize=201437657815752&sortBy=UploadDate");
    EXPECT_EQ(Requests::ModelsQuery(2, 12, ESortBy::Relevance),
              "?pageNumber=2&pageSize=121437657815752&sortBy=Relevance");
    // A sort value cast from 5 has no text, yet the sortBy parameter stays in the query with an
    // empty value.
    EXPECT_EQ(Requests::ModelsQuery(3, 4, static_cast<ESortBy>(5)), "?pageNumber=3&pageSize=41437657815752&sortBy=");
    // A space becomes a plus, so a real plus has to become %2B to stay distinct. The letter é is
    // escaped byte by byte from its UTF-8 form, C3 A9.
    EXPECT_EQ(Requests::PercentEncode("a&b c=d+é/"), "a%26b+c%3Dd%2B%C3%A9%2F");
    EXPECT_EQ(Requests::PercentEncode("a-b_c.d~e"), "a-b_c.d~e") << "unreserved characters stay";
}

// Both slash kinds separate folders and only the last piece is kept; an empty piece, "." or ".."
// is replaced by "part". Quotes and control characters each become one underscore, while the bytes
// of ü pass unchanged.
TEST(SafeBaseNames, NamesStayInsideTheirFolder)
{
    struct Row
    {
        // The name holding 0x7f is written as two adjacent literals because a hex escape would
        // otherwise take the following b as another digit.
        char const* name;
        char const* expected;
    } const rows[] = {
        {"gear", "gear"},
        {"../../etc/passwd", "passwd"},
        {"a\\b\\c", "c"},
        {"..", "part"},
        {"", "part"},
        {"dir/", "part"},
        {"say \"x\"\n", "say _x__"},
        {"zahnrad ü", "zahnrad ü"},
        {"a\x7f"
         "b",
         "a_b"},
        {"x/.", "part"},
    };
    for (auto const& row : rows)
        EXPECT_EQ(SafeBaseName(row.name), row.expected) << row.name;
}

TEST(Replies, TokenReplies)
{
    struct Row
    {
        char const* body;
        // An empty optional means no usable token: the rows need access_token to be a string and
        // expires_in to be present. The error text is read independently of both.
        std::optional<std::string> token;
        std::optional<std::string> error;
    } const rows[] = {
        {R"({"access_token":"T1","expires_in":3600})", "T1", std::nullopt},
        {R"({"access_token":"T1"})", std::nullopt, std::nullopt},
        {R"({"access_token":"T1","error_description":"no"})", std::nullopt, "no"},
        {R"({"access_token":5,"expires_in":3600,"error_description":"bad"})", std::nullopt, "bad"},
        {R"({"error_description":"The user name or password is incorrect."})", std::nullopt,
         "The user name or password is incorrect."},
        {"not json", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"[1,2]", std::nullopt, std::nullopt},
    };
    for (auto const& row : rows)
    {
        auto const reply = Replies::ParseToken(B(row.body));
        EXPECT_EQ(reply.accessToken, row.token) << row.body;
        EXPECT_EQ(reply.error, row.error) << row.body;
    }
}

// The object under the requested key wins over a top-level state: inner 1 with outer 2 stays
// Pending. The top level counts only when that key is absent. State 2 is Done, 0 and 1 are
// Pending, 3 and -1 are Failed; a state given as text or an unreadable body is Pending.
TEST(Replies, StatusReplies)
{
    struct Row
    {
        char const* body;
        // When false, the result is Failed even if the body reports state 2.
        bool success;
        EStatus expected;
    } const rows[] = {
        {R"({"analize":{"state":2}})", true, EStatus::Done},
        {R"({"state":2})", true, EStatus::Done},
        {R"({"state":"2"})", true, EStatus::Pending},
        {R"({"analize":{"state":1},"state":2})", true, EStatus::Pending},
        {R"({"analize":{"state":0}})", true, EStatus::Pending},
        {R"({"analize":{"state":3}})", true, EStatus::Failed},
        {R"({"analize":{"state":-1}})", true, EStatus::Failed},
        {R"({"analize":{"state":2}})", false, EStatus::Failed},
        {R"({"verify":{"state":2}})", true, EStatus::Pending},
        {"garbage", true, EStatus::Pending},
    };
    for (auto const& row : rows)
        EXPECT_EQ(Replies::ParseStatus(B(row.body), row.success, "analize"), row.expected) << row.body;
}

TEST(Replies, UploadDescriptionAddressAndUser)
{
    auto const one = Replies::ParseUpload(B(R"({"modelId":17})"));
    // Stops the test here on a wrong count, since the next lines index the first element.
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0]->id, 17);
    EXPECT_TRUE(one[0]->title.empty());
    EXPECT_FALSE(one[0]->favorite || one[0]->owned);
    EXPECT_TRUE(Replies::ParseUpload(B(R"({"modelId":"17"})")).empty());
    EXPECT_TRUE(Replies::ParseUpload(B("nope")).empty());
    // 1099511627776 is 2 to the power 40, so an id cut to 32 bits would fail here.
    EXPECT_EQ(Replies::ParseUpload(B(R"({"modelId":1099511627776})"))[0]->id, 1099511627776LL);

    EXPECT_EQ(Replies::ParseDescription(B(R"({"description":"gear"})")), "gear");
    EXPECT_EQ(Replies::ParseDescription(B(R"({"description":7})")), std::nullopt);
    EXPECT_EQ(Replies::ParseDownloadAddress(B(R"({"downloadModelUrl":"files/1.stl"})")), "files/1.stl");
    EXPECT_EQ(Replies::ParseDownloadAddress(B(R"({"downloadModelUrl":null})")), std::nullopt);

    auto const user = Replies::ParseUser(
        B(R"({"id":"u1","firstName":"Ada","lastName":"Byron","avatarUrl":"/a.png","email":"ada@example.org"})"));
    ASSERT_TRUE(user.has_value());
    EXPECT_EQ(*user, (UserInfo{"u1", "Ada", "Byron", "/a.png", "ada@example.org"}));
    // A name of the wrong type only leaves that field empty, whereas the id must be a string or
    // there is no user at all.
    EXPECT_EQ(Replies::ParseUser(B(R"({"id":"u1","firstName":3})"))->firstName, "");
    EXPECT_FALSE(Replies::ParseUser(B(R"({"id":5,"firstName":"Ada"})")).has_value());
}

TEST(Replies, SearchResultsAndFilters)
{
    std::string const body = R"({"searchResult":[
        {"modelId":1,"name":"a","sourceLink":"/1.png","description":"d1","isCollectedByCurrentUser":false,
         "authorId":"me","authorFirstName":"Ada","authorLastName":"Byron"},
        {"modelId":2,"name":"b","isCollectedByCurrentUser":true,"authorId":"other"},
        {"modelId":3,"name":"c","isCollectedByCurrentUser":"true"},
        7]})";
    UserInfo me;
    me.id = "me";
    // Ownership comes from comparing authorId with the id of the user passed in, so only the first
    // model is owned.
    auto const all = Replies::ParseSearch(B(body), me);
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0]->title, "a");
    EXPECT_EQ(all[0]->previewImageUrl, "/1.png");
    EXPECT_EQ(all[0]->description, "d1");
    EXPECT_EQ(all[0]->authorFirstName, "Ada");
    EXPECT_EQ(all[0]->authorLastName, "Byron");
    EXPECT_TRUE(all[0]->owned);
    EXPECT_FALSE(all[2]->favorite) << "the text \"true\" is no flag";
    EXPECT_EQ(all[3]->id, 0) << "an element that is no object gives an empty model";

    struct Row
    {
        ESearchFilter filter;
        // Ids expected in reply order; the 0 belongs to the empty model made from the bare 7. The
        // filter value 9 behaves like All.
        std::vector<std::int64_t> ids;
    } const rows[] = {{ESearchFilter::All, {1, 2, 3, 0}},
                      {ESearchFilter::Favorite, {2}},
                      {ESearchFilter::Uploads, {1}},
                      {static_cast<ESearchFilter>(9), {1, 2, 3, 0}}};
    for (auto const& row : rows)
    {
        std::vector<std::int64_t> ids;
        for (auto const& model : Replies::Filter(all, row.filter))
            ids.push_back(model->id);
        EXPECT_EQ(ids, row.ids) << static_cast<int>(row.filter);
    }
    // Without a user only an empty author counts as owned.
    auto const anonymous = Replies::ParseSearch(B(R"({"searchResult":[{"authorId":""},{"authorId":"x"},{}]})"), {});
    ASSERT_EQ(anonymous.size(), 3u);
    EXPECT_TRUE(anonymous[0]->owned);
    // The last object has no authorId, which is not treated as an empty one and so does not match
    // the empty user id.
    EXPECT_FALSE(anonymous[1]->owned || anonymous[2]->owned);
}

// Unlike search results, this reply is a bare array, takes the title from "title" and the picture
// from "previewImageUrl", and carries ownership as its own flag, so no user is passed.
TEST(Replies, ModelLists)
{
    auto const list = Replies::ParseModelList(B(R"([{"modelId":5,"title":"t","previewImageUrl":"/p",
        "isCollectedByCurrentUser":true,"isUserModelOwner":true,"description":"not read",
        "authorFirstName":"Ada","authorLastName":"Byron"}])"));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->id, 5);
    EXPECT_EQ(list[0]->title, "t");
    EXPECT_EQ(list[0]->previewImageUrl, "/p");
    EXPECT_TRUE(list[0]->favorite && list[0]->owned);
    EXPECT_EQ(list[0]->description, "");
    EXPECT_EQ(list[0]->authorFirstName, "Ada");
    EXPECT_EQ(list[0]->authorLastName, "Byron");
    EXPECT_TRUE(Replies::ParseModelList(B(R"({"modelId":5})")).empty());
    // The explicit length 9 covers four characters, the zero byte and four more; without it the
    // literal would already end at the zero and the parser would never see the second array.
    EXPECT_TRUE(Replies::ParseModelList(B(std::string("[{}]\0[{}]", 9))).size() == 1u) << "text ends at a zero byte";
}

} // namespace
