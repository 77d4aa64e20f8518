// The message model: key order, lazy declaration, the two kinds of message without parameters, and the
// factory.

#include "IpcTestSupport.h"

#include <gtest/gtest.h>

using namespace TrevSDK::IPC;
using namespace TrevSDK::IPC::Testing;

namespace
{
/// Declares its keys out of order and counts its declarations.
class OrderProbe : public MessageBaseParameters<OrderProbe>
{
public:
    static constexpr char const* MessageName = "Test.OrderProbe";
    void RegisterParameterSet(MessageParameterSet& set)
    {
        // Counts runs of the registration itself. A set rebuilt on each request would push this
        // past 1, which the declare-once test would notice.
        ++declarations;
        set.AddInteger("status", status);
        set.AddInteger("job_id", jobId);
        set.AddString("error_message", error);
        // Both boolean keys bind the same member, as the four real keys below share one. The walk
        // test looks at names alone, and these names add an upper-case letter and an underscore to
        // the ordering.
        set.AddBoolean("_under", flag);
        set.AddBoolean("Upper", flag);
        set.AddReal("rem", real);
        set.AddReal("noz", real);
        set.AddReal("hbx", real);
        set.AddReal("fw", real);
    }
    int declarations = 0;
    int status = 0;
    int jobId = 0;
    std::string error;
    bool flag = false;
    double real = 0;
};

class EmptySet : public MessageBaseParameters<EmptySet>
{
public:
    static constexpr char const* MessageName = "Test.EmptySet";
    void RegisterParameterSet(MessageParameterSet&) {}
};

// Declares one key twice with different members. Their defaults 1 and 2 differ, so the written
// value shows which binding survived.
class Replaced : public MessageBaseParameters<Replaced>
{
public:
    static constexpr char const* MessageName = "Test.Replaced";
    void RegisterParameterSet(MessageParameterSet& set)
    {
        set.AddInteger("value", first);
        set.AddInteger("value", second); // replaces the first binding
    }
    int first = 1;
    int second = 2;
};

/// A message that nests one record (not an array of them) and a record without parameters.
class Nesting : public MessageBaseParameters<Nesting>
{
public:
    static constexpr char const* MessageName = "Test.Nesting";
    struct Point : ChildObject<Point>
    {
        void RegisterParameterSet(MessageParameterSet& set)
        {
            // y is declared ahead of x, yet the expected text has x first: nested records are
            // sorted by key just like the top level.
            set.AddInteger("y", y);
            set.AddReal("x", x);
        }
        // Defaults other than zero let a test tell a member that was left alone from one that was
        // reset to 0.
        double x = 1.5;
        int y = -2;
    };
    struct Nothing : ChildObject<Nothing>
    {
        void RegisterParameterSet(MessageParameterSet&) {}
    };
    void RegisterParameterSet(MessageParameterSet& set)
    {
        // The creator lambda casts to the interface because a lambda's return type would otherwise
        // be Point*, not the interface pointer. The reading test inspects the member passed as the
        // second argument, so values have to land there.
        set.AddChildObject("point", point, [] { return static_cast<IMessageParameterSet*>(new Point); });
        set.AddChildObject("empty", nothing, [] { return static_cast<IMessageParameterSet*>(new Nothing); });
        set.AddInteger("id", id);
    }
    Point point;
    Nothing nothing;
    int id = 0;
};

// Collects names by index without sorting them, so the result shows the order the set itself
// keeps.
std::vector<std::string> Keys(IMessageParameterSet const& set)
{
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < set.GetNumberOfParameters(); ++i)
        keys.push_back(set.GetParameterAtIndex(i)->GetName());
    return keys;
}
} // namespace

TEST(MessageModel, WalksKeysInByteOrderWhateverTheDeclarationOrder)
{
    OrderProbe probe;
    // Byte order puts 'U' (0x55) before '_' (0x5f) and both before the lower-case letters (from
    // 0x61). A case-insensitive sort would place "Upper" last.
    EXPECT_EQ(Keys(*probe.GetMessageParameterSet()),
              (std::vector<std::string>{"Upper", "_under", "error_message", "fw", "hbx", "job_id", "noz", "rem",
                                        "status"}));
}

TEST(MessageModel, DeclaresItsSetOnceAndSeesLaterChangesOfTheMembers)
{
    OrderProbe probe;
    // The first request makes the set and the second must hand back the same pointer, with the
    // declaration counter still at 1.
    IMessageParameterSet* first = probe.GetMessageParameterSet();
    EXPECT_EQ(probe.GetMessageParameterSet(), first);
    EXPECT_EQ(probe.declarations, 1);
    // Changed after the declaration has run. Finding 7 in the text proves that the set refers to
    // the member and did not store the 0 it held when it was declared.
    probe.status = 7;
    EXPECT_NE(MessageSerializer().ToJson(probe).find("\"status\":7"), std::string::npos);
}

TEST(MessageModel, ACopyBindsItsOwnMembers)
{
    BP_Message_JobStart::SelectedParameter original;
    original.name = "Fabrivo.ProfileSlice";
    (void)original.GetNumberOfParameters();
    // The call above forces the original to declare its parameters before it is copied. Without it
    // the copy would start from an undeclared record, and the case of bindings that still point
    // into the original would go untested.
    BP_Message_JobStart::SelectedParameter copy = original;
    copy.name = "changed";
    BP_Message_JobStart start;
    start.AddParameter(original);
    start.AddParameter(copy);
    // If the copy had kept the original's bindings, the second element would show
    // "Fabrivo.ProfileSlice" again and not "changed".
    EXPECT_NE(MessageSerializer().ToJson(start).find(
                  R"("parameters":[{"name":"Fabrivo.ProfileSlice","selected_value":""},{"name":"changed",)"),
              std::string::npos);
}

TEST(MessageModel, NoParametersAndAnEmptySetBothWriteNoParametersObject)
{
    BP_Message_JobCancel cancel;
    EmptySet empty;
    // The two kinds differ in the model, a null set against a set of size 0, so code that walks
    // parameters has to check for null first. In the text they look alike.
    EXPECT_EQ(cancel.GetMessageParameterSet(), nullptr);
    ASSERT_NE(empty.GetMessageParameterSet(), nullptr);
    EXPECT_EQ(empty.GetMessageParameterSet()->GetNumberOfParameters(), 0u);
    EXPECT_EQ(MessageSerializer().ToJson(cancel), R"({"message":{"name":"DuzedIzirovora.Job.Cancel"}})");
    EXPECT_EQ(MessageSerializer().ToJson(empty), R"({"message":{"name":"Test.EmptySet"}})");
}

TEST(MessageModel, ASecondParameterUnderAKeyReplacesTheFirst)
{
    Replaced message;
    EXPECT_EQ(MessageSerializer().ToJson(message), R"({"message":{"name":"Test.Replaced","parameters":{"value":2}}})");
}

TEST(MessageFactory, ASecondCreatorReplacesTheFirst)
{
    MessageFactory factory;
    factory.RegisterMessage("Test.Name", [] { return static_cast<IMessage*>(new BP_Message_JobCancel); });
    factory.RegisterMessage("Test.Name", [] { return static_cast<IMessage*>(new BP_Message_JobPause); });
    // The unique_ptr takes ownership of what the creator allocated with new. The name checked
    // below comes from the created message, not from the key "Test.Name" it was looked up by,
    // which is how the test tells the two creators apart.
    std::unique_ptr<IMessage> made = factory.CreateMessageForName("Test.Name");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetName(), "DuzedIzirovora.Job.Pause");
}

TEST(MessageFactory, AnUnknownNameGivesNullAndOneLineOnStandardOutput)
{
    MessageFactory factory;
    // One registered type keeps the factory from being empty, and the last lookup shows that a
    // miss leaves the registered types usable.
    factory.RegisterMessageType<Message_PrinterState>();
    testing::internal::CaptureStdout();
    EXPECT_EQ(factory.CreateMessageForName("No.Such.Message"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "handler for : No.Such.Message not found\n");
    EXPECT_NE(factory.CreateMessageForName("Printer.State.Response"), nullptr);
}

TEST(MessageModel, ANestedRecordIsWrittenInKeyOrderAndReadIntoTheRecordThatIsThere)
{
    Nesting message;
    // A nested record without parameters is written as "{}", while a whole message without
    // parameters leaves its "parameters" member out.
    EXPECT_EQ(
        MessageSerializer().ToJson(message),
        R"({"message":{"name":"Test.Nesting","parameters":{"empty":{},"id":0,"point":{"x":1.5,"y":-2}}}})");

    MessageFactory factory;
    factory.RegisterMessageType<Nesting>();
    struct Row
    {
        char const* parameters;
        double x;
        int y;
    };
    // The first row gives y before x and both arrive, so the key order of the input does not
    // matter. In the rows where "point" is empty, an array, a number or absent, the message is
    // still made and the record keeps 1.5 and -2.
    for (Row const& row :
         {Row{R"({"point":{"y":5,"x":2.25},"id":3})", 2.25, 5},
          Row{R"({"point":{"x":"wide","y":7.5}})", 1.5, -2}, // mistyped keys keep their defaults
          Row{R"({"point":{}})", 1.5, -2}, Row{R"({"point":[{"x":9}]})", 1.5, -2},
          Row{R"({"point":3})", 1.5, -2}, Row{"{}", 1.5, -2}})
    {
        std::unique_ptr<IMessage> const read = MessageSerializer().FromJson(
            std::string(R"({"message":{"name":"Test.Nesting","parameters":)") + row.parameters + "}}",
            factory);
        // dynamic_cast gives null for a null pointer as well as for another type, so the one
        // assertion below covers a failed read and a wrong message.
        auto const* nesting = dynamic_cast<Nesting const*>(read.get());
        ASSERT_NE(nesting, nullptr) << row.parameters;
        EXPECT_EQ(nesting->point.x, row.x) << row.parameters;
        EXPECT_EQ(nesting->point.y, row.y) << row.parameters;
    }
}
