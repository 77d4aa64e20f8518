// The operations pane's pages: built by the factory when their QML is first shown, owned and activated by
// the manager.
#include "SceneViewFixture.h"

#include "app/core/ApplicationContext.h"
#include "app/coreqt/TrevBuilderContext.h"
#include "app/frameworkqt/IPropertySet.h"
#include "app/frameworkqt/OperationPageFactoryQt.h"
#include "app/scene/OperationPageManager.h"
#include "app/scene/SceneServices.h"

#include "testsupport/Scratch.h"

#include <filesystem>

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>

namespace
{

// One list for the whole program run, made at first use. Pages write to it even from their
// destructors, so a test that compares it has to start from an empty one.
std::vector<std::string>& Journal()
{
    static std::vector<std::string> journal;
    return journal;
}

/// A page that publishes two values and notes what happens to it.
class ProbePage : public OperationPageBase
{
public:
    // The name is only the label written to the journal, not the name the page is registered
    // under: a page registered as "B" still writes "built probe". The two values are the ones the
    // page's QML shows as extra and spacing.
    explicit ProbePage(BaseMembers& members, std::string name = "probe")
        : OperationPageBase(members), _name(std::move(name))
    {
        _GetPropertySet().AddInteger("m_number_extra_parts", 3);
        _GetPropertySet().AddReal("m_spacing", 5.0);
        Journal().push_back("built " + _Name());
    }
    ~ProbePage() override { Journal().push_back("destroyed " + _Name()); }
    void _Activate() override { Journal().push_back("activate " + _Name()); }
    void _Deactivate() override { Journal().push_back("deactivate " + _Name()); }

private:
    std::string const& _Name() const { return _name; }
    std::string _name;
};

// Differs from its base in the journal label alone, which tells a test which of two registered
// types was built. Nothing in the class itself fails.
class BrokenPage final : public ProbePage
{
public:
    explicit BrokenPage(BaseMembers& members) : ProbePage(members, "broken") {}
};

/// A page that keeps the empty hooks.
class PlainPage final : public OperationPageBase
{
public:
    explicit PlainPage(BaseMembers& members) : OperationPageBase(members) {}
};

// Factory and manager know each other: the manager is constructed on the factory, and the factory
// is then given a plain pointer back. Whoever destroys the manager has to take that pointer away
// first.
struct PageFixture : ::testing::Test
{
    PageFixture()
    {
        // The journal outlives each test, so entries of the test before, including its "destroyed"
        // ones, are dropped here.
        Journal().clear();
        // The component is needed just to make the container; the item it creates belongs to root
        // and outlives it.
        QQmlComponent container(&engine);
        container.setData("import QtQuick 2.15\nItem {}", QUrl());
        root.reset(qobject_cast<QQuickItem*>(container.create()));
        factory.SetOperationPageManager(manager.get());
    }
    ~PageFixture() override
    {
        // The order matters: the factory lets go of the manager before the manager is destroyed,
        // then the pages go, then the items, all while the engine still lives. A test that has
        // done the first two steps itself may do so, as repeating them on null changes nothing.
        factory.SetOperationPageManager(nullptr);
        manager.reset();
        root.reset();
    }

    std::vector<QQuickItem*> Shown() const { return root->childItems().toVector().toStdVector(); }

    QGuiApplication& app = SceneViewTest::AnyApp(); // before the engine
    QQmlEngine engine;
    std::unique_ptr<QQuickItem> root;
    ApplicationContext context;
    OperationPageFactoryQt factory;
    // Declared last because members are initialised in this order and the manager needs a finished
    // factory and context.
    std::unique_ptr<OperationPageManager> manager = std::make_unique<OperationPageManager>(factory, context);
};

TEST_F(PageFixture, APageIsBuiltAndShownTheFirstTimeItsQmlIsMade)
{
    manager->RegisterPage<ProbePage>("ProbePage");
    factory.ActivatePage("ProbePage");
    EXPECT_TRUE(Journal().empty()) << "no page before its QML is shown";
    EXPECT_EQ(manager->GetPage("ProbePage"), nullptr);

    // The first creation builds the page object and its item together; the earlier activation was
    // not remembered, as the journal at the end shows a single "activate probe".
    factory.CreatePage(root.get(), "ProbePage");
    ASSERT_NE(manager->GetPage("ProbePage"), nullptr);
    auto const shown = Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->objectName(), "probePage");
    // As a QObject child of the container, the item is deleted together with it.
    EXPECT_EQ(shown[0]->parent(), root.get());
    // The page's values are context properties of the page's own context.
    EXPECT_EQ(shown[0]->property("extra").toInt(), 3);
    EXPECT_DOUBLE_EQ(shown[0]->property("spacing").toDouble(), 5.0);
    // The page's context is a child of its container's; the item's own context sits inside the page's.
    QQmlContext* pageContext = QQmlEngine::contextForObject(shown[0])->parentContext();
    ASSERT_NE(pageContext, nullptr);
    // Three levels: the container's context, the page's, the item's. Since m_spacing is set on the
    // middle one, the item sees it and the container does not, so two pages can publish the same
    // name side by side.
    EXPECT_EQ(pageContext->parentContext(), QQmlEngine::contextForObject(root.get()));
    EXPECT_TRUE(pageContext->contextProperty("m_spacing").isValid());
    EXPECT_FALSE(QQmlEngine::contextForObject(root.get())->contextProperty("m_spacing").isValid());

    factory.ActivatePage("ProbePage");
    factory.DeactivatePage("ProbePage");
    // No page has this name, so the call adds nothing to the journal.
    factory.ActivatePage("OtherPage");
    EXPECT_EQ(Journal(), (std::vector<std::string>{"built probe", "activate probe", "deactivate probe"}));
}

// Separates two outcomes: an unregistered name builds nothing at all, while a registered one gets
// its page object even if no item follows.
TEST_F(PageFixture, UnknownNamesAndBrokenQmlBuildNoItem)
{
    manager->RegisterPage<BrokenPage>("BrokenPage");
    manager->RegisterPage<PlainPage>("MissingPage");
    factory.CreatePage(root.get(), "NeverRegistered");
    EXPECT_TRUE(Journal().empty());
    EXPECT_TRUE(Shown().empty());

    // The page object stays although its QML could not be made.
    factory.CreatePage(root.get(), "BrokenPage");
    factory.CreatePage(root.get(), "MissingPage");
    EXPECT_TRUE(Shown().empty());
    EXPECT_NE(manager->GetPage("BrokenPage"), nullptr);
    EXPECT_NE(manager->GetPage("MissingPage"), nullptr);
    factory.ActivatePage("MissingPage"); // the empty hooks
    // Without a container not even the page object is built: a second build would have added
    // another "built broken".
    factory.CreatePage(nullptr, "BrokenPage");
    EXPECT_EQ(Journal(), (std::vector<std::string>{"built broken"}));
}

// The second registration of "B" is ignored, so building it journals "probe" and not "broken". On
// destruction "A" goes before both pages of "B", although "B" was built first.
TEST_F(PageFixture, FirstRegistrationWinsAndPagesGoWithTheManagerInNameOrder)
{
    manager->RegisterPage<ProbePage>("B");
    manager->RegisterPage<BrokenPage>("B");
    manager->RegisterPage<BrokenPage>("A");
    factory.CreatePage(root.get(), "B");
    factory.CreatePage(root.get(), "A");
    // A second build under one name replaces the page the manager activates; the first stays alive.
    factory.CreatePage(root.get(), "B");
    OperationPageBase* const second = manager->GetPage("B");
    factory.ActivatePage("B");
    EXPECT_EQ(Journal(),
              (std::vector<std::string>{"built probe", "built broken", "built probe", "activate probe"}));
    EXPECT_NE(second, nullptr);
    Journal().clear();
    factory.SetOperationPageManager(nullptr);
    manager.reset();
    EXPECT_EQ(Journal(),
              (std::vector<std::string>{"destroyed broken", "destroyed probe", "destroyed probe"}));
}

// Runs the program's own context instead of the fixture's bare manager, so the names checked are
// the ones that CreateOperationPages registers.
TEST(ProgramPages, TheContextRegistersTheSixPagesAndBuildsThemFromQml)
{
    SceneViewTest::AnyApp();
    QQmlEngine engine;
    auto const properties = CreatePropertySet(*engine.rootContext());
    std::string const folder = TrevTest::ScratchPath("page-context");
    // Emptied first, so that files left by an earlier run cannot change what the context starts
    // with.
    std::filesystem::remove_all(folder);
    TrevBuilderContextSettings settings;
    settings.userDataFolder = folder;
    // The context gets its scene and its pages through these two functions, so both have to be set
    // before it is created.
    settings.createScene = CreateSceneServices;
    settings.createOperationPages = CreateOperationPages;
    auto context = CreateTrevBuilderContext(
        "/opt/trevbuilder", *properties, [] {}, settings);
    auto const& members = context->_GetMembers();
    ASSERT_NE(members.operationPageFactory, nullptr);
    // A cast to a reference: a manager of another type throws and fails the test here, instead of
    // giving a null to check.
    auto& manager = dynamic_cast<OperationPageManager&>(*members.operationPageManager);
    OperationPageFactoryQt& factory = *members.operationPageFactory;

    QQmlComponent container(&engine);
    container.setData("import QtQuick 2.15\nItem {}", QUrl());
    std::unique_ptr<QQuickItem> root(qobject_cast<QQuickItem*>(container.create()));
    factory.ActivatePage("RescalePage"); // not built yet: nothing
    EXPECT_EQ(manager.GetPage("RescalePage"), nullptr);
    for (char const* name : {"AutoplacementPage", "TranslatePage", "RotatePage", "BottomTopPage",
                             "RescalePage", "DuplicatePage"})
    {
        factory.CreatePage(root.get(), name);
        EXPECT_NE(manager.GetPage(name), nullptr) << name;
        factory.ActivatePage(name);
        factory.DeactivatePage(name);
    }
    // Not among the registered names, so no page appears.
    factory.CreatePage(root.get(), "PrintPage");
    EXPECT_EQ(manager.GetPage("PrintPage"), nullptr);
    // Only the duplicate page has a QML file here; it sees its page's values.
    auto const shown = root->childItems();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0]->objectName(), "duplicatePage");
    EXPECT_TRUE(shown[0]->property("seen").toBool());
    // Items first, then the context with the pages whose values they show; the engine and the
    // property set, declared earlier, outlive both.
    root.reset();
    context.reset();
}

} // namespace
