#include "SaxFakes.h"
#include "TopologyTestSupport.h"

#include "common/shared/MInternalUnits.h"
#include "triangles/data/mesh/MStlBaseOperatorHelperDirectPointChange.h"
#include "triangles/data/persistence/MSaxStlBase.h"
#include "triangles/data/persistence/MStlBaseDependenciesSax.h"
#include "triangles/data/topology/MStlCADSurfaceVirtualLink.h"

using namespace TopologyTest;

namespace
{
int g_links = 0;
class Link : public MStlCADSurfaceVirtualLink
{
public:
    explicit Link(MStlSurface* surface = nullptr) : MStlCADSurfaceVirtualLink(surface) { ++g_links; }
    ~Link() override { --g_links; }
    bool Write(MFile&) const override { return true; }
    bool Read(MFile&) override { return true; }
    MStlCADSurfaceVirtualLink* Clone(MStlSurface* surface) const override { return new Link(surface); }
    void _OnFirstExtension() override {}
    void _OnSecondExtension() override {}
};
class Factory : public MStlCADSurfaceVirtualLinkFactory
{
protected:
    MStlCADSurfaceVirtualLink* _CreateLink(MStlSurface* surface) override { return new Link(surface); }
    std::uint16_t _SizeOfLink() const override { return 24; }
};

class Persister : public IStlDependencySax
{
public:
    Persister(MStlBase* mesh, std::string tag, bool ok)
        : IStlDependencySax(mesh), _tag(std::move(tag)), _ok(ok)
    {
    }
    std::string GetDependencyTagSax() const override { return _tag; }
    bool PushTagHandlerSax(MSAXReader&, MSaxStlBase::Options const&) override
    {
        ++m_pushed;
        return true;
    }
    bool WriteSax(MSAXWriter&, MSaxStlBase::Options const&) const override { return _ok; }
    int m_pushed = 0;

private:
    std::string _tag;
    bool _ok;
};
} // namespace

TEST(CadLinks, FactoryRegistrationAndSurfaceOwnership)
{
    EXPECT_EQ(MStlCADSurfaceVirtualLinkFactory::CreateLink(nullptr), nullptr);
    EXPECT_EQ(MStlCADSurfaceVirtualLinkFactory::SizeOfLink(), 0u);
    Factory factory;
    MStlCADSurfaceVirtualLinkFactory::SetFactory(&factory);
    EXPECT_TRUE(MStlCADSurfaceVirtualLinkFactory::FactoryExists());
    EXPECT_EQ(MStlCADSurfaceVirtualLinkFactory::SizeOfLink(), 24u);
    {
        MStlBase mesh;
        MStlSurface* s = mesh.AddNewSurface();
        MStlCADSurfaceVirtualLink* link = MStlCADSurfaceVirtualLinkFactory::CreateLink(s);
        s->SetCADLink(link, true);
        s->SetCADLink(link, true); // the current link: nothing changes
        EXPECT_EQ(s->GetCADLink(), link);
        Link other;
        s->SetCADLink(&other, false); // a copy is kept
        EXPECT_NE(s->GetCADLink(), &other);
        EXPECT_EQ(g_links, 2);
        s->SetCADLink(nullptr, false);
        EXPECT_EQ(s->GetCADLink(), nullptr);
        s->SetCADLink(new Link, true);
    }
    EXPECT_EQ(g_links, 0); // the surface deleted its link
    MStlCADSurfaceVirtualLinkFactory::SetFactory(nullptr);
    EXPECT_FALSE(MStlCADSurfaceVirtualLinkFactory::FactoryExists());
}

TEST(DependencySax, WritesEveryPersisterAndReportsFailure)
{
    MStlBase mesh;
    MStlBaseDependenciesSax& registry = mesh.GetDependenciesSax();
    MSaxStlBase::Options options;
    TestSax::RecordingWriter empty;
    EXPECT_TRUE(registry.WriteDependenciesSax(empty, options));
    EXPECT_TRUE(empty.m_elements.empty());
    Persister silent(&mesh, "", false);
    Persister failing(&mesh, "A", false);
    Persister fine(&mesh, "B", true);
    TestSax::RecordingWriter writer;
    EXPECT_FALSE(registry.WriteDependenciesSax(writer, options));
    ASSERT_EQ(writer.m_elements.size(), 2u); // the empty tag writes nothing; B still follows the failure
    EXPECT_EQ(writer.m_elements[0].first, "A");
    EXPECT_EQ(writer.m_elements[1].first, "B");
    registry.Unregister(static_cast<IStlDependencySax*>(nullptr)); // not listed: nothing
    EXPECT_EQ(registry.GetNumPersisters(), 3u);
}

TEST(DependencySax, ReadingRoutesByTag)
{
    MStlBase mesh;
    Persister known(&mesh, "Known", true);
    TestSax::PlaybackReader reader;
    MSaxStlBase::Options options;
    EXPECT_FALSE(mesh.GetDependenciesSax().HandleDependencyTagSax("Unknown", reader, options));
    EXPECT_TRUE(mesh.GetDependenciesSax().HandleDependencyTagSax("Known", reader, options));
    EXPECT_EQ(known.m_pushed, 1);
}

// A parser of a tag that a mesh's own persister also knows takes the element first; a destroyed parser
// leaves the process-wide list, and the persister gets the element again.
TEST(DependencySax, ParsersComeFirstAndLeaveTheListWhenDestroyed)
{
    class Parser : public IStlDependencySaxParser
    {
    public:
        Parser(std::string const& tag, IStlDependencySax* made) : IStlDependencySaxParser(tag), _made(made) {}

    protected:
        IStlDependencySax* _CreateDependency(MStlBase*) override { return _made; }

    private:
        IStlDependencySax* _made;
    };
    MStlBase mesh;
    Persister own(&mesh, "Shared", true);
    Persister made(nullptr, "Shared", true);
    TestSax::PlaybackReader reader;
    MSaxStlBase::Options options;
    std::size_t const before = MStlBaseDependenciesSax::_GetAllParsers().size();
    {
        Parser parser("Shared", &made);
        EXPECT_EQ(MStlBaseDependenciesSax::_GetAllParsers().size(), before + 1);
        EXPECT_TRUE(mesh.GetDependenciesSax().HandleDependencyTagSax("Shared", reader, options));
        EXPECT_EQ(made.m_pushed, 1);
        EXPECT_EQ(own.m_pushed, 0);
    }
    ASSERT_EQ(MStlBaseDependenciesSax::_GetAllParsers().size(), before);
    EXPECT_TRUE(mesh.GetDependenciesSax().HandleDependencyTagSax("Shared", reader, options));
    EXPECT_EQ(made.m_pushed, 1);
    EXPECT_EQ(own.m_pushed, 1);
}

TEST(UnitObserver, MeshesKeepTheirPhysicalSize)
{
    auto* units = TrevSDK::Common::MInternalUnits::GetInstance();
    double const before = units->GetInternalUnitsPerMm();
    MStlBase mesh;
    MStlPoint* p = mesh.GetPointList().AddPoint(10000, -20000, 30000, true);
    mesh.AddTriangle(p, mesh.GetPointList().AddPoint(0, 0, 0, true),
                     mesh.GetPointList().AddPoint(1, 0, 0, true), 0ul);
    ASSERT_TRUE(units->Set(2 * before));
    EXPECT_EQ(p->GetX(), 20000);
    EXPECT_EQ(p->GetY(), -40000);
    ASSERT_TRUE(units->Set(before));
    EXPECT_EQ(p->GetX(), 10000);
    EXPECT_EQ(p->GetZ(), 30000);
    units->Set(before); // unchanged value: nothing applied
    EXPECT_EQ(p->GetX(), 10000);
}

TEST(DirectPointChange, GuardHoldsTheListUnsortedAndUpdatesExtremes)
{
    MStlBase mesh;
    mesh.GetPointList().SetSortMode(1, false, false);
    MStlPoint* p = mesh.GetPointList().AddPoint(0, 0, 0, false);
    mesh.AddTriangle(p, mesh.GetPointList().AddPoint(10, 0, 0, false),
                     mesh.GetPointList().AddPoint(0, 10, 0, false), 0ul);
    {
        MStlBaseOperatorHelperDirectPointChange guard(&mesh, false);
        EXPECT_EQ(mesh.GetPointList().GetSortMode(), 0u);
        p->_SetRaw(-500, 0, 0);
    }
    EXPECT_EQ(mesh.GetPointList().GetSortMode(), 1u);
    mesh.UpdateExtremes(false);
    EXPECT_EQ(mesh.GetXMin(), -500);
}

TEST(DirectPointChange, TheEndingGuardBringsExtremesAndNormalsUpToDate)
{
    for (unsigned sortMode : {0u, 1u})
    {
        SCOPED_TRACE(sortMode);
        MStlBase mesh;
        mesh.GetPointList().SetSortMode(sortMode, false, false);
        MStlPoint* a = mesh.GetPointList().AddPoint(0, 0, 0, false);
        MStlPoint* c = mesh.GetPointList().AddPoint(0, 10, 0, false);
        MStlTriangle* t = mesh.AddTriangle(a, mesh.GetPointList().AddPoint(10, 0, 0, false), c, 0ul);
        mesh.UpdateNormals(true);
        mesh.UpdateExtremes(true);
        float const before = t->GetNormal()[2];
        {
            MStlBaseOperatorHelperDirectPointChange guard(&mesh, false);
            a->_SetRaw(-500, 0, 0);
            c->_SetRaw(0, -10, 0); // turns the triangle over
        }
        EXPECT_EQ(mesh.GetXMin(), -500);
        EXPECT_EQ(mesh.GetYMin(), -10);
        EXPECT_LT(t->GetNormal()[2] * before, 0.0f);
    }
}

// Caches that hang on the mesh's geometry and point positions learn from the ending guard that the points
// moved, as they learn it from a moved point.
TEST(DirectPointChange, TheEndingGuardMarksGeometryAndPointPositionsOutOfDate)
{
    MStlBase mesh;
    MStlPoint* p = mesh.GetPointList().AddPoint(0, 0, 0, false);
    mesh.AddTriangle(p, mesh.GetPointList().AddPoint(10, 0, 0, false),
                     mesh.GetPointList().AddPoint(0, 10, 0, false), 0ul);
    for (auto const field : {MStlValidity::Geometry, MStlValidity::PointPositions})
    {
        SCOPED_TRACE(static_cast<int>(field));
        MValidityBit cached(mesh.GetValidity()._IndexToPtr(field));
        cached.SetValidated();
        {
            MStlBaseOperatorHelperDirectPointChange guard(&mesh, false);
            p->_SetRaw(-5, 0, 0);
        }
        EXPECT_FALSE(cached.IsValid());
    }
}
