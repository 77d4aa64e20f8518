/*
 * Reads and writes the meshes, points, lines and planes of an XML project. A handler that
 * recognises its tag creates an object, hands it to the project reader and pushes a helper that
 * fills it from the child tags. A coordinate system is given only by id, so the id waits on the
 * object until ResolveReferences looks it up and, for points, lines and planes, converts the
 * values into that system. The helpers keep plain pointers to their objects, which must therefore
 * outlive them.
 */
#include "triangles/io/project/SaxProjectObjects.h"

#include "fileio/sax/MSAXReader.h"
#include "fileio/sax/MSAXTagWriter.h"
#include "fileio/sax/MSAXWriter.h"
#include "fileio/sax/MStreamText.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/persistence/MSaxStlBase.h"
#include "triangles/io/project/TrevSaxProject.h"

#include <algorithm>
#include <cmath>

namespace
{

// The file gives points, lines and planes in millimetres and places them at 10000 units per
// millimetre, whatever the process's internal unit is.
constexpr double FileUnitsPerMm = 10000.0;

// The point in the system's frame, in the file's units.
MMPoint3d<double> Place(TrevSaxCoordinateSystem const& system, MMPoint3d<double> p)
{
    // The transform works on the millimetre values and the scaling comes after it, so the matrix's
    // translation is scaled too. With an identity matrix, x = 1.5 becomes 15000.
    system.GetMatrix().Transform(p, false);
    double const units = FileUnitsPerMm;
    return MMPoint3d<double>(p.x * units, p.y * units, p.z * units);
}

// Length without overflow: the largest component factored out.
double Length(MMPoint3d<double> const& v)
{
    // For (3, 4, 0) the largest is 4, its slot takes over the z value, and 4 * sqrt(1 + 0.75 *
    // 0.75) gives 5.
    double a = std::fabs(v.x), b = std::fabs(v.y), c = std::fabs(v.z);
    double const m = std::max({a, b, c});
    // Returning early for the zero vector avoids dividing by zero below.
    if (m == 0.0)
        return 0.0;
    if (m == a)
        a = c;
    else if (m == b)
        b = c;
    // The largest component has been replaced by the one not yet used, so a and b now hold the two
    // others; its own share is the 1.0 under the root.
    double const x = a / m, y = b / m;
    return m * std::sqrt(1.0 + x * x + y * y);
}

// A "CoordinateSystem" child: the reference id waits for resolution.
bool ReadCoordinateSystemReference(ISaxProjectObject& object, ISAXPersistBase* helper, MSAXReader& reader)
{
    unsigned id = 0;
    // Registering the helper is what leads to its ResolveReferences call. Without a readable id
    // nothing is registered, yet the tag still counts as handled.
    if (reader.ReadValue(id))
    {
        object.m_pendingCoordinateSystem = id;
        object.m_hasPendingCoordinateSystem = true;
        reader.AddToReferenceResolver(helper);
    }
    return true;
}

// Resolves the pending reference: a reference that names no coordinate system leaves the object
// without one (and its values as read). Returns the system, or null.
TrevSaxCoordinateSystem* ResolveCoordinateSystem(ISaxProjectObject& object, MSAXReader& reader)
{
    if (!object.m_hasPendingCoordinateSystem)
        return nullptr;
    ISAXReference* resolved = nullptr;
    // An id that cannot be resolved returns before the object is changed.
    if (!reader._ResolveReference(resolved, object.m_pendingCoordinateSystem))
        return nullptr;
    // An id that belongs to some other kind of object gives null here, and the callers then leave
    // the values unplaced.
    auto* system = dynamic_cast<TrevSaxCoordinateSystem*>(resolved);
    object.SetCoordinateSystem(system);
    return system;
}

// Three numbers separated by white space; false (point unchanged) without text or on a bad number.
bool ReadPoint(MSAXReader& reader, MMPoint3d<double>& point)
{
    std::string text;
    // The result goes back through HandleTag, so a missing or malformed point reports its tag as
    // not handled.
    if (!reader.ReadValue(text) || text.empty())
        return false;
    MStreamTextIn in(text);
    double x = 0, y = 0, z = 0;
    in >> x >> y >> z;
    if (in.fail())
        return false;
    // The point is assigned only after all three numbers were read, so a failure halfway leaves no
    // mixed value.
    point = MMPoint3d<double>(x, y, z);
    return true;
}

// Fills a mesh object from its children: the label becomes the mesh's name and the triangles are
// left to a nested persister.
class StlReader : public MSAXPersistHelper<MStlBase>
{
public:
    // GetStl(false) reaches the mesh without taking ownership from the object; true would stop the
    // object from deleting it.
    StlReader(MSaxProjectObjectStl* object, MSaxStlOptions::MReadMode mode)
        : MSAXPersistHelper<MStlBase>(object->GetStl(false).GetObject()), m_owner(object), m_mode(mode)
    {
    }
    bool HandleTag(std::string const& tag, MSAXReader& reader) override
    {
        MStlBase* mesh = m_owner->GetStl(false).GetObject();
        if (tag == "CoordinateSystem")
            return ReadCoordinateSystemReference(*m_owner, this, reader);
        if (tag == "Label")
        {
            std::string label;
            // A label without text clears the mesh's name, unlike the label of points, lines and
            // planes, which then stays as it was.
            if (!reader.ReadValue(label))
                label.clear();
            mesh->SetName(label.c_str());
            return true;
        }
        if (tag == "Mesh")
        {
            // The persister is pushed to take over the content of the element, so the mesh is not
            // yet filled when this returns.
            auto* persister = new MSaxStlBase(mesh);
            persister->GetOptions().readMode = m_mode;
            reader.PushTagHandlerHelper(persister);
            return true;
        }
        return false;
    }
    // The hybrid storage is closed at the end tag, once the nested persister has had the whole
    // element.
    void HandleEndTag(std::string const& tag) override
    {
        if (tag == "Mesh")
            m_owner->GetStl(false)->GetHybrid().Close();
    }
    // Only the link to the coordinate system is set; unlike points, the mesh's vertices are not
    // transformed here.
    void ResolveReferences(MSAXReader& reader) override { ResolveCoordinateSystem(*m_owner, reader); }

private:
    MSaxProjectObjectStl* m_owner;
    MSaxStlOptions::MReadMode m_mode;
};

// The helpers of points, lines and planes: `Fields` names the point children of the kind.
template <class Object, class Value> class ValueReader : public MSAXPersistHelper<Value>
{
public:
    // The base class gets the address of the value inside the object, while m_owner reaches the
    // object itself for its pending reference.
    explicit ValueReader(Object* object) : MSAXPersistHelper<Value>(&object->m_value), m_owner(object) {}
    bool HandleTag(std::string const& tag, MSAXReader& reader) override
    {
        if (tag == "CoordinateSystem")
            return ReadCoordinateSystemReference(*m_owner, this, reader);
        if (tag == "Label")
        {
            // A label element without text leaves the label as it was.
            std::string label;
            if (!reader.ReadValue(label))
                return false;
            m_owner->m_value.label = std::move(label);
            return true;
        }
        // Tags shared by the three kinds are dealt with above; what remains is offered to the
        // derived class, whose false means the tag is unknown.
        return _HandleField(tag, reader);
    }
    void ResolveReferences(MSAXReader& reader) override
    {
        // Placing happens once reading is done, so it does not matter whether the reference stood
        // before or after the points. The values are changed in place, so a second call would
        // transform and scale them again.
        if (TrevSaxCoordinateSystem* system = ResolveCoordinateSystem(*m_owner, reader))
            _Place(*system);
    }

protected:
    virtual bool _HandleField(std::string const& tag, MSAXReader& reader) = 0;
    virtual void _Place(TrevSaxCoordinateSystem const& system) = 0;
    Object* m_owner;
};

class PointReader : public ValueReader<MSaxProjectObjectPoint, StandAlonePoint>
{
public:
    using ValueReader::ValueReader;

protected:
    bool _HandleField(std::string const& tag, MSAXReader& reader) override
    {
        // The colour is accepted so that the tag counts as known, but its value is not kept.
        if (tag == "Color")
            return true;
        if (tag == "Point")
            return ReadPoint(reader, m_owner->m_value.Point);
        return false;
    }
    void _Place(TrevSaxCoordinateSystem const& system) override
    {
        m_owner->m_value.Point = Place(system, m_owner->m_value.Point);
    }
};

class LineReader : public ValueReader<MSaxProjectObjectLine, StandAloneLine>
{
public:
    using ValueReader::ValueReader;

protected:
    bool _HandleField(std::string const& tag, MSAXReader& reader) override
    {
        if (tag == "Color")
            return true;
        if (tag == "Point1")
            return ReadPoint(reader, m_owner->m_value.Point1);
        if (tag == "Point2")
            return ReadPoint(reader, m_owner->m_value.Point2);
        return false;
    }
    void _Place(TrevSaxCoordinateSystem const& system) override
    {
        // Both ends go through the same placement, so the line turns, moves and scales as one.
        m_owner->m_value.Point1 = Place(system, m_owner->m_value.Point1);
        m_owner->m_value.Point2 = Place(system, m_owner->m_value.Point2);
    }
};

class PlaneReader : public ValueReader<MSaxProjectObjectPlane, StandAlonePlane>
{
public:
    using ValueReader::ValueReader;

protected:
    bool _HandleField(std::string const& tag, MSAXReader& reader) override
    {
        if (tag == "Center")
            return ReadPoint(reader, m_owner->m_value.Center);
        if (tag == "Normal")
            return ReadPoint(reader, m_owner->m_value.Normal);
        return false;
    }
    void _Place(TrevSaxCoordinateSystem const& system) override
    {
        StandAlonePlane& plane = m_owner->m_value;
        plane.Center = Place(system, plane.Center);
        // The normal moves as a direction: the transformed tip minus the transformed origin.
        MMPoint3d<double> tip = plane.Normal;
        // Subtracting the moved origin cancels the translation. With a quarter turn about z and a
        // shift of 5 along x, normal (1, 0, 0) gives tip (5, 1, 0) and origin (5, 0, 0), leaving
        // (0, 1, 0).
        MMPoint3d<double> origin(0.0, 0.0, 0.0);
        system.GetMatrix().Transform(tip, false);
        system.GetMatrix().Transform(origin, false);
        MMPoint3d<double> normal(tip.x - origin.x, tip.y - origin.y, tip.z - origin.z);
        double const length = Length(normal);
        // Unit length removes any scale in the matrix, which is also why the file units are not
        // applied. A zero normal stays zero.
        if (length > 0.0)
            normal = MMPoint3d<double>(normal.x / length, normal.y / length, normal.z / length);
        plane.Normal = normal;
    }
};

} // namespace

ISaxProjectObject::ISaxProjectObject(std::string name, MMTransformMatrix const* transform)
    : m_name(std::move(name)),
      m_transform(transform != nullptr ? std::make_unique<MMTransformMatrix>(*transform) : nullptr)
{
}

ISaxProjectObject::~ISaxProjectObject() = default;

bool ISaxProjectObject::Write(MSAXWriter& writer) const
{
    // The tag object lives until the function returns, so the content is written inside the
    // element named after the object.
    MSAXTagWriter tag(writer, m_name.c_str());
    return WriteContent(writer);
}

bool ISaxProjectObjectHandler::HandleTag(std::string const& tag, MSAXReader& reader) const
{
    // Besides matching the tag, this keeps _CreateObject from running without a project reader,
    // which the mesh handler dereferences and _PushObject needs to hand the object on.
    if (m_reader == nullptr || tag != m_tag)
        return false;
    return _CreateObject(reader);
}

void ISaxProjectObjectHandler::_PushObject(std::shared_ptr<ISaxProjectObject> const& object) const
{
    if (m_reader != nullptr)
        m_reader->_AddObject(object);
}

MSaxProjectObjectStl::MSaxProjectObjectStl(MStlBaseHandle const& mesh, MMTransformMatrix const& transform,
                                           bool ownsMesh)
    : ISaxProjectObject("Stl", &transform), m_ownsMesh(ownsMesh), m_mesh(mesh)
{
}

MSaxProjectObjectStl::~MSaxProjectObjectStl()
{
    // The pointer is taken first because the handle is emptied before the mesh is deleted, so the
    // handle never refers to a deleted mesh. Without ownership this stays null and the delete does
    // nothing.
    MStlBase* mesh = m_ownsMesh ? m_mesh.GetObject() : nullptr;
    m_mesh = MStlBaseHandle();
    delete mesh;
}

MStlBaseHandle& MSaxProjectObjectStl::GetStl(bool release)
{
    // Passing true hands the duty of deleting the mesh to the caller for good; the handle keeps
    // referring to it.
    if (release)
        m_ownsMesh = false;
    return m_mesh;
}

bool MSaxProjectObjectStl::WriteContent(MSAXWriter& writer) const
{
    if (GetCoordinateSystem() != nullptr)
        writer.WriteReference("CoordinateSystem", GetCoordinateSystem());
    MStlBase* mesh = m_mesh.GetObject();
    // A mesh without a name (its name is empty) is stored without a label.
    if (char const* name = mesh->GetName(); name != nullptr && name[0] != '\0')
        writer.WriteValue("Label", std::string(name));
    MSAXTagWriter tag(writer, "Mesh");
    MSaxStlBase persister(mesh);
    persister.SetOptions(m_options);
    // Set after SetOptions, which would otherwise overwrite it, so the reference id is requested
    // whatever m_options says.
    persister.GetOptions().writeReferenceID = true;
    return persister.Write(writer);
}

bool MSaxProjectObjectHandlerStl::_CreateObject(MSAXReader& reader) const
{
    auto* mesh = new MStlBase();
    // The final argument makes the object own the new mesh, so it is deleted with the object
    // unless someone releases it through GetStl(true).
    auto object = std::make_shared<MSaxProjectObjectStl>(MStlBaseHandle(mesh), MMTransformMatrix(), true);
    auto* helper = new StlReader(object.get(), GetReader()->GetModelReadMode());
    // The object is handed to the project reader before the helper is pushed: the helper has only
    // a plain pointer, and the local shared pointer ends with this call.
    _PushObject(object);
    reader.PushTagHandlerHelper(helper);
    return true;
}

bool MSaxProjectObjectHandlerPoint::_CreateObject(MSAXReader& reader) const
{
    auto object = std::make_shared<MSaxProjectObjectPoint>();
    // The project gets the point while it is still empty; its values arrive later through the
    // helper.
    _PushObject(object);
    reader.PushTagHandlerHelper(new PointReader(object.get()));
    return true;
}

bool MSaxProjectObjectHandlerLine::_CreateObject(MSAXReader& reader) const
{
    auto object = std::make_shared<MSaxProjectObjectLine>();
    _PushObject(object);
    reader.PushTagHandlerHelper(new LineReader(object.get()));
    return true;
}

bool MSaxProjectObjectHandlerPlane::_CreateObject(MSAXReader& reader) const
{
    auto object = std::make_shared<MSaxProjectObjectPlane>();
    _PushObject(object);
    // The helper writes straight into the shared object, so nothing has to be copied back when the
    // element ends.
    reader.PushTagHandlerHelper(new PlaneReader(object.get()));
    return true;
}
