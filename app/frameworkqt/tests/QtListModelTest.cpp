#include "app/frameworkqt/QtListModel.h"

#include "app/framework/GenericListModelAdapter.h"
#include "app/framework/GenericVMAdapter.h"
#include "app/framework/IGenericListModel.h"
#include "app/framework/ObservableCollection.h"

#include "QtTestApp.h"

#include <QAbstractItemModelTester>
#include <QColor>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using TrevSDK::Common::Color;

namespace
{
class QuietLogger final : public TrevSDK::Common::Logging::ILogger
{
public:
    void Trace(TrevSDK::Common::Logging::LogMessage const&) override {}
    void Info(TrevSDK::Common::Logging::LogMessage const&) override {}
    void Warning(TrevSDK::Common::Logging::LogMessage const&) override {}
    void Error(TrevSDK::Common::Logging::LogMessage const&) override {}
    void Flush() override {}
};

struct Item
{
    explicit Item(std::uint64_t id_) : id(id_) {}
    std::uint64_t GetID() const { return id; }
    std::uint64_t id;
    std::string name = "n";
    bool flag = true;
    int count = 3;
    long long size = 5;
    Color colour{0.0f, 0.0f, 1.0f, 1.0f};
};

enum Role { Name = 1, Flag, Count, Size, Id, Colour, Throwing };

class ItemVMAdapter : public GenericVMAdapter<Item>
{
public:
    ItemVMAdapter()
    {
        _BindDataMember("name", &Item::name);
        _BindDataMember("flag", &Item::flag);
        _BindDataMember("count", &Item::count);
        _BindDataMember("size", &Item::size);
        _AddPropertyGetter("id", [](Item const& item) { return static_cast<unsigned long>(item.id); });
        _BindDataMember("colour", &Item::colour);
        _AddPropertyGetter("throwing", [](Item const&) { return 0; });
        _AddPropertySetter<std::string>("name", [](Item& item, std::string const& value) {
            if (value.compare("refused") == 0)
                return false;
            item.name = value;
            return true;
        });
        _AddPropertySetter<bool>("flag", [](Item& item, bool value) {
            item.flag = value;
            return true;
        });
        _AddPropertySetter<int>("count", [](Item& item, int value) {
            item.count = value;
            return true;
        });
        _AddPropertySetter<Color>("colour", [](Item& item, Color value) {
            item.colour = value;
            return true;
        });
        _AddPropertySetter<int>("throwing", [](Item&, int) -> bool { throw std::runtime_error("refused"); });
    }
};

struct Fixture
{
    Fixture() : adapter(model, items, logger) {}
    std::shared_ptr<Item> Add(std::uint64_t id)
    {
        auto item = std::make_shared<Item>(id);
        items.AddItem(item);
        return item;
    }
    QuietLogger logger;
    ObservableCollection<Item> items;
    QtListModel model;
    GenericListModelAdapter<Item, ItemVMAdapter> adapter;
};
}

TEST(QtListModelTest, ModelTesterFollowsAddsAndRemovals)
{
    QtTestApp();
    Fixture f;
    QAbstractItemModelTester tester(&f.model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    for (std::uint64_t id = 1; id <= 5; ++id)
        f.Add(id);
    EXPECT_EQ(f.model.rowCount(), 5);
    f.items.RemoveItems([](Item const& item) { return item.id % 2 == 0; });
    EXPECT_EQ(f.model.rowCount(), 3);
    f.model.EmitDataChanged(3);
    f.items.RemoveItems([](Item const&) { return true; });
    EXPECT_EQ(f.model.rowCount(), 0);
}

TEST(QtListModelTest, ValuesReachQmlInTheirQtForms)
{
    QtTestApp();
    Fixture f;
    f.Add(1ull << 40);
    QModelIndex const row = f.model.index(0, 0);
    EXPECT_EQ(f.model.data(row, Name), QVariant(QStringLiteral("n")));
    EXPECT_EQ(f.model.data(row, Flag), QVariant(true));
    EXPECT_EQ(f.model.data(row, Count), QVariant(3));
    EXPECT_FALSE(f.model.data(row, Size).isValid()) << "a long long is undefined to QML";
    QVariant const id = f.model.data(row, Id);
    EXPECT_EQ(id.userType(), QMetaType::ULongLong);
    EXPECT_EQ(id.toULongLong(), 1ull << 40);
    EXPECT_EQ(f.model.data(row, Colour).value<QColor>(), QColor(0, 0, 255, 255));
    EXPECT_EQ(f.model.roleNames().value(Colour), QByteArray("colour"));
    EXPECT_FALSE(f.model.data(row, Qt::DisplayRole).isValid()) << "a role the adapter lacks";
}

TEST(QtListModelTest, WritesAreConvertedAndAnnounced)
{
    QtTestApp();
    Fixture f;
    auto item = f.Add(1);
    QModelIndex const row = f.model.index(0, 0);
    QSignalSpy changed(&f.model, &QAbstractItemModel::dataChanged);

    struct Write
    {
        char const* what;
        int role;
        QVariant value;
        bool accepted;
    };
    Write const writes[] = {
        {"a string", Name, QVariant(QStringLiteral("Grün")), true},
        {"an int", Count, QVariant(9), true},
        {"a JavaScript number into a flag", Flag, QVariant(1.0), false},
        {"a 64-bit integer", Count, QVariant(qlonglong(4)), false},
        {"an invalid value", Count, QVariant(), false},
        {"a refused write", Name, QVariant(QStringLiteral("refused")), false},
        {"a bool into an int role", Count, QVariant(false), false},
        {"a throwing setter", Throwing, QVariant(1), false},
        {"a role without a setter", Size, QVariant(1), false},
        {"a translucent colour", Colour, QVariant(QColor(255, 0, 0, 10)), true},
    };
    int expected_signals = 0;
    for (Write const& write : writes)
    {
        EXPECT_EQ(f.model.setData(row, write.value, write.role), write.accepted) << write.what;
        expected_signals += write.accepted ? 1 : 0;
        EXPECT_EQ(changed.count(), expected_signals) << write.what;
    }
    EXPECT_EQ(item->name, "Grün");
    EXPECT_EQ(item->count, 9);
    EXPECT_TRUE(item->flag) << "a double must not clear the flag";
    EXPECT_EQ(item->colour, Color(1.0f, 0.0f, 0.0f, 1.0f)) << "colours arrive opaque";
    EXPECT_TRUE(changed.at(0).at(2).value<QVector<int>>().isEmpty()) << "all roles";
}

TEST(QtListModelTest, RoleNamesFollowTheAdapter)
{
    QtTestApp();
    Fixture f;
    EXPECT_EQ(f.model.roleNames().size(), 7);
}

// An adapter whose collection holds more rows than the model announced.
class AheadAdapter final : public IGenericListModel::IVMAdapter
{
public:
    RoleValue GetData(int, int) override { return 0; }
    bool SetData(int, int, RoleValue const&) override { return false; }
    std::map<int, std::string> const& GetRoleNames() override { return _names; }
    int GetCount() override { return 3; }
    int GetIndexOfItemWithId(std::uint64_t id) const override { return static_cast<int>(id); }
    std::uint64_t GetIdOfItemAt(int row) const override { return static_cast<std::uint64_t>(row); }

private:
    std::map<int, std::string> _names{{1, "name"}};
};

TEST(QtListModelTest, AChangeOfARowNotAnnouncedIsNotSignalled)
{
    QtTestApp();
    AheadAdapter adapter;
    QtListModel model;
    model.SetVMAdapter(&adapter);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    struct Row
    {
        std::uint64_t id;
        int signalled;
    };
    for (Row const row : {Row{0, 1}, Row{2, 1}, Row{3, 0}, Row{7, 0}})
    {
        changes.clear();
        model.EmitDataChanged(row.id);
        ASSERT_EQ(changes.count(), row.signalled) << "row " << row.id;
        if (row.signalled == 1)
            EXPECT_EQ(changes.at(0).at(0).value<QModelIndex>().row(), static_cast<int>(row.id));
    }
}

TEST(QtListModelTest, AChangeMadeOnAnotherThreadIsSignalledOnTheModelsThreadForTheRowItHasThen)
{
    QtTestApp();
    QuietLogger logger;
    ObservableCollection<Item> items;
    QtListModel model;
    GenericListModelAdapter<Item, ItemVMAdapter> adapter(model, items, logger);
    for (std::uint64_t id : {1, 2, 3})
        items.AddItem(std::make_shared<Item>(id));
    struct Signal
    {
        QThread* thread;
        int row;
    };
    std::vector<Signal> received;
    // No context object: the handler runs on the thread that emits.
    QObject::connect(&model, &QAbstractItemModel::dataChanged, [&](QModelIndex const& first, QModelIndex const&) {
        received.push_back(Signal{QThread::currentThread(), first.row()});
    });
    std::thread worker([&] {
        model.EmitDataChanged(3);
        model.EmitDataChanged(2);
    });
    worker.join();
    EXPECT_TRUE(received.empty());
    // Before the changes reach the model's thread, item 1 leaves, which moves item 2 up a row, and item 3
    // leaves, whose change then has no row.
    items.RemoveItems([](Item const& item) { return item.id == 1; });
    items.RemoveItems([](Item const& item) { return item.id == 3; });
    QCoreApplication::processEvents();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].thread, model.thread());
    EXPECT_EQ(received[0].row, 0);
}

TEST(QtListModelTest, CountsRowsThatWereThereBeforeTheAdapter)
{
    QtTestApp();
    QuietLogger logger;
    ObservableCollection<Item> items;
    items.AddItem(std::make_shared<Item>(1));
    items.AddItem(std::make_shared<Item>(2));
    QtListModel model;
    GenericListModelAdapter<Item, ItemVMAdapter> adapter(model, items, logger);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(model.rowCount(), 2);
    items.AddItem(std::make_shared<Item>(3));
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.data(model.index(2, 0), Id).toULongLong(), 3u);
}

namespace
{
/// What a view keeps of the model, built from the model's signals alone: the id of each row. After
/// every signal, and while a removal is announced, each row the model answers for must show the item the
/// view was told of there.
class MirroringView
{
public:
    explicit MirroringView(QtListModel& model) : _model(model)
    {
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, [this](QModelIndex const&, int first, int last) {
            for (int row = first; row <= last; ++row)
                _ids.insert(_ids.begin() + row, Id(row));
            Check("after an insertion");
        });
        QObject::connect(&model, &QAbstractItemModel::rowsAboutToBeRemoved, [this](QModelIndex const&, int, int) {
            Check("before a removal");
        });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [this](QModelIndex const&, int first, int last) {
            _ids.erase(_ids.begin() + first, _ids.begin() + last + 1);
            Check("after a removal");
        });
        QObject::connect(&model, &QAbstractItemModel::modelReset, [this] {
            _ids.clear();
            for (int row = 0; row < _model.rowCount(); ++row)
                _ids.push_back(Id(row));
        });
    }

    std::vector<std::uint64_t> const& Ids() const { return _ids; }
    int failures = 0;

private:
    std::uint64_t Id(int row) const { return _model.data(_model.index(row, 0), ::Id).toULongLong(); }
    void Check(char const* when)
    {
        ASSERT_EQ(_model.rowCount(), static_cast<int>(_ids.size())) << when;
        for (int row = 0; row < _model.rowCount(); ++row)
            if (Id(row) != _ids[static_cast<std::size_t>(row)])
            {
                ++failures;
                ADD_FAILURE() << when << ": row " << row << " shows item " << Id(row) << ", the view was told of "
                              << _ids[static_cast<std::size_t>(row)];
                return;
            }
    }

    QtListModel& _model;
    std::vector<std::uint64_t> _ids;
};
} // namespace

TEST(QtListModelTest, RowsShowTheItemsTheViewsWereToldOfThroughEveryOrderOfAddsRemovesAndResets)
{
    QtTestApp();
    QuietLogger logger;
    ObservableCollection<Item> items;
    QtListModel model;
    MirroringView view(model);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    auto adapter = std::make_unique<GenericListModelAdapter<Item, ItemVMAdapter>>(model, items, logger);
    std::mt19937 random(146);
    std::uint64_t next = 1;
    for (int step = 0; step < 400 && view.failures == 0; ++step)
    {
        switch (random() % 8)
        {
        case 0: // everything goes
            items.RemoveItems([](Item const&) { return true; });
            break;
        case 1: // the adapter goes and comes again: the model is reset to the collection
            adapter.reset();
            EXPECT_EQ(model.rowCount(), 0);
            EXPECT_FALSE(model.data(model.index(0, 0), Id).isValid());
            adapter = std::make_unique<GenericListModelAdapter<Item, ItemVMAdapter>>(model, items, logger);
            break;
        case 2:
        case 3: // some rows at once, anywhere
        {
            unsigned const pattern = random();
            items.RemoveItems([pattern](Item const& item) { return (pattern >> (item.id % 16)) & 1u; });
            break;
        }
        default: // one to three new items
            for (unsigned n = random() % 3 + 1; n > 0; --n)
                items.AddItem(std::make_shared<Item>(next++));
        }
        std::vector<std::uint64_t> ids;
        for (auto const& item : items.GetItems())
            ids.push_back(item->id);
        ASSERT_EQ(view.Ids(), ids) << "step " << step;
    }
}
