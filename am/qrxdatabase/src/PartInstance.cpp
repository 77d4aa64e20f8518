/*
 * Places a UniquePart on a platform and keeps that placement right while the part's mesh changes.
 * The instance listens to the mesh: when the mesh is moved or transformed, the position takes up
 * the opposite change, so the part stays where it was in the world; when the mesh is destroyed,
 * the instance leaves its platform. Exchanging the mesh or the part therefore means moving the
 * subscription too, which goes through _Follow. An active guard, if one is registered, is stopped
 * before the instance goes away.
 */
#include "am/qrxdatabase/PartInstance.h"

#include "am/common/objects/IDCard.h"
#include "am/common/objects/PropertyNames.h"
#include "am/common/properties/PersistentProperties.h"
#include "am/qrxdatabase/Platform.h"
#include "am/qrxdatabase/UniquePart.h"
#include "math/mathcore/MMTransformMatrix.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/storage/MStlHybrid.h"

#include <algorithm>
#include <climits>

namespace TrevAM
{

namespace
{
MMTransformMatrix Translation(double x, double y, double z)
{
    MMTransformMatrix m;
    m.MakeTranslation(MMPoint3d<double>(x, y, z));
    return m;
}

void Widen(double x, double y, double z, long& xMin, long& yMin, long& zMin, long& xMax, long& yMax,
           long& zMax)
{
    // Truncation toward zero, as the integer grid of the mesh does.
    long const ix = static_cast<long>(x), iy = static_cast<long>(y), iz = static_cast<long>(z);
    // For example, x = -1.7 counts as -1 and x = 1.7 as 1.
    xMin = std::min(xMin, ix);
    yMin = std::min(yMin, iy);
    zMin = std::min(zMin, iz);
    xMax = std::max(xMax, ix);
    yMax = std::max(yMax, iy);
    zMax = std::max(zMax, iz);
}

} // namespace

// The part must not be null: the base initialisers read it before it is moved into m_uniquePart.
// The body uses the member because the parameter is empty by then.
PartInstance::PartInstance(std::shared_ptr<UniquePart> part, Platform* platform)
    : ShapeInstance(static_cast<Shape*>(part.get())), MStlCallback(part->GetStl()), Object(true, true),
      m_platform(platform), m_uniquePart(std::move(part))
{
    GetQRXProperties()->SetProperty(PropertyNames::ObjectType, ObjectTypes::ObjectTypePartInstance);
    if (m_uniquePart->GetStl() != nullptr)
        _Follow(m_uniquePart->GetStl());
}

PartInstance::~PartInstance()
{
    // Stop needs the instance's mesh and position, so the guard ends before anything is torn down.
    if (m_activeGuard != nullptr)
        m_activeGuard->Stop();
    if (_GetStl() != nullptr)
        _DisableAllEvents();
}

PartInstance& PartInstance::operator=(PartInstance const& other)
{
    if (this == &other)
        return *this;
    SetName(other.GetName());
    m_uniquePart = other.m_uniquePart;
    SetPosition(other.GetPosition());
    if (GetQRXProperties() != nullptr && other.GetQRXProperties() != nullptr)
        *GetQRXProperties() = *other.GetQRXProperties();
    if (other.GetIDCard() != nullptr)
        SetIDCard(*other.GetIDCard());
    return *this;
}

void PartInstance::_Follow(MStlBase* mesh)
{
    _Initialise(mesh);
    _EnableEvent(STL_EVENT_DESTROYED);
    _EnableEvent(STL_EVENT_TRANSLATED);
    _EnableEvent(STL_EVENT_TRANSFORMED);
}

MStlBase* PartInstance::GetStl() const
{
    return m_uniquePart != nullptr ? m_uniquePart->GetStl() : nullptr;
}

void PartInstance::SetStl(MStlBase* mesh, bool owns)
{
    // Leave the old mesh first: when the shape owns it, giving the shape the new mesh deletes the old one,
    // and its destroyed event must not reach this instance, which would leave its platform.
    _Initialise(mesh);
    m_uniquePart->SetStl(mesh, owns);
    if (mesh != nullptr)
        _Follow(mesh);
}

void PartInstance::SetUniquePart(std::shared_ptr<UniquePart> part)
{
    if (part == nullptr)
        return;
    if (_GetStl() != nullptr)
        _DisableAllEvents();
    if (part->GetStl() != nullptr)
        _Follow(part->GetStl());
    // A part with data replaces m_reference; a part without data leaves it as it was.
    if (part->HasData())
        m_reference.reset();
    m_uniquePart = std::move(part);
}

void PartInstance::_OnStlChange(MStlBase* mesh)
{
    if (_GetStl() != nullptr)
        _DisableAllEvents();
    if (mesh != nullptr)
        _Follow(mesh);
}

bool PartInstance::IsValid() const
{
    return m_uniquePart != nullptr && m_uniquePart->HasData();
}

// PartInstanceTransformToWorld::Stop switches this off while it transforms the mesh back;
// otherwise the event handler would change the position in response.
void PartInstance::_SubscribeTransformEvent(bool on)
{
    if (_GetStl() == nullptr)
        return;
    if (on)
        _EnableEvent(STL_EVENT_TRANSFORMED);
    else
        _DisableEvent(STL_EVENT_TRANSFORMED);
}

void PartInstance::_OnStlBaseEvent(MStlCallBackEventID id, MStlCallBackEventParameters const& parameters)
{
    switch (id)
    {
    case STL_EVENT_TRANSFORMED: {
        auto const* matrix = dynamic_cast<MMTransformMatrix const*>(parameters.m_transform);
        if (matrix == nullptr)
            return;
        // When the mesh is changed by M, the position P becomes P * inverse(M), so a point v still
        // ends at P * v. With m_inverse set the mesh received the inverse of the given matrix, and
        // the matrix itself is then the opposite change.
        MMTransformMatrix placement = GetPosition();
        if (parameters.m_inverse)
            placement.PostMultiply(*matrix);
        else
        {
            MMTransformMatrix inverse(*matrix);
            inverse.Invert();
            placement.PostMultiply(inverse);
        }
        SetPosition(placement);
        break;
    }
    case STL_EVENT_TRANSLATED: {
        // The same rule for a plain shift: after the mesh moves by 5 in x, a point at 10 lies at
        // 15, and the -5 on the mesh side of the position brings it back to 10.
        MMTransformMatrix placement = GetPosition();
        placement.PostMultiply(Translation(-static_cast<double>(parameters.m_x),
                                           -static_cast<double>(parameters.m_y),
                                           -static_cast<double>(parameters.m_z)));
        SetPosition(placement);
        break;
    }
    case STL_EVENT_DESTROYED:
        if (m_activeGuard != nullptr)
            m_activeGuard->Stop();
        // This may destroy the instance: nothing of it is used afterwards.
        if (m_platform != nullptr)
            m_platform->RemovePartInstance(this);
        break;
    default:
        break;
    }
}

// Turns the part about a point in the world: the centre is moved to the origin, the rotation
// applied and the shift undone. Pre-multiplying makes each step act after the current placement,
// so the order matters; a point at the centre ends where it began.
void PartInstance::Rotate(float x, float y, float z, MMPoint3dIntegerTypes<long> const& centre)
{
    double const cx = static_cast<double>(centre.x), cy = static_cast<double>(centre.y),
                 cz = static_cast<double>(centre.z);
    MMTransformMatrix rotation;
    rotation.MakeRotationZYX(x, y, z);
    MMTransformMatrix placement = GetPosition();
    placement.PreMultiply(Translation(-cx, -cy, -cz));
    placement.PreMultiply(rotation);
    placement.PreMultiply(Translation(cx, cy, cz));
    SetPosition(placement);
}

// Works in three ways: exact with a pure translation moves the mesh's own box, exact otherwise
// transforms the points, and the rough form transforms the eight corners of the mesh's box. The
// rough box can be larger: a cylinder of radius 10 turned 45 degrees about its axis reaches 14 in
// x instead of about 10.
void PartInstance::CalculateBoundingBoxInWorld(long& xMin, long& yMin, long& zMin, long& xMax, long& yMax,
                                               long& zMax, bool exact, bool extend) const
{
    if (!extend)
    {
        // Starting inverted lets the first point set all bounds. Without a mesh or points the box
        // stays inverted, minimum above maximum. With extend the caller's bounds are kept and can
        // only grow.
        xMin = yMin = zMin = INT_MAX;
        xMax = yMax = zMax = INT_MIN;
    }
    MStlBase* mesh = GetStl();
    if (mesh == nullptr)
        return;
    MMTransformMatrix const& m = GetPosition();
    auto widen = [&](double px, double py, double pz) {
        Widen(m.TransformX(px, py, pz, false), m.TransformY(px, py, pz, false),
              m.TransformZ(px, py, pz, false), xMin, yMin, zMin, xMax, yMax, zMax);
    };
    if (exact && mesh->GetHybrid().GetState() == MStlHybrid::Standard && m.IsExactTranslation())
    {
        // x * 1 + y * 0 + z * 0 + t is x + t, and its truncation grows with x: the box of the moved points
        // is the moved box of the mesh's points.
        if (static_cast<MStlBase const*>(mesh)->BeginPoint() ==
            static_cast<MStlBase const*>(mesh)->EndPoint())
            return;
        mesh->UpdateExtremes(false);
        widen(static_cast<double>(mesh->GetXMin()), static_cast<double>(mesh->GetYMin()),
              static_cast<double>(mesh->GetZMin()));
        widen(static_cast<double>(mesh->GetXMax()), static_cast<double>(mesh->GetYMax()),
              static_cast<double>(mesh->GetZMax()));
        return;
    }
    if (exact)
    {
        // Every point of whichever storage the mesh holds (point list, compact arrays or on-disk files),
        // each transformed and truncated toward zero.
        MStlBaseProperties::Extremes points;
        mesh->GetProperties().CalculateExtremes(points, nullptr, &m);
        if (points[0] > points[1])
            return; // no point
        Widen(static_cast<double>(points[0]), static_cast<double>(points[2]), static_cast<double>(points[4]),
              xMin, yMin, zMin, xMax, yMax, zMax);
        Widen(static_cast<double>(points[1]), static_cast<double>(points[3]), static_cast<double>(points[5]),
              xMin, yMin, zMin, xMax, yMax, zMax);
        return;
    }
    mesh->UpdateExtremes(false);
    double const xs[2] = {static_cast<double>(mesh->GetXMin()), static_cast<double>(mesh->GetXMax())};
    double const ys[2] = {static_cast<double>(mesh->GetYMin()), static_cast<double>(mesh->GetYMax())};
    double const zs[2] = {static_cast<double>(mesh->GetZMin()), static_cast<double>(mesh->GetZMax())};
    for (double px : xs)
        for (double py : ys)
            for (double pz : zs)
                widen(px, py, pz);
}

// Counts from 1 in platform order among instances of the same mesh: for meshes A, B, A the third
// instance gets 2. A result of 0 means no platform, no mesh, or an instance that is not in the
// platform's list.
unsigned long PartInstance::GetCopyIndex() const
{
    MStlBase const* mesh = GetStl();
    if (m_platform == nullptr || mesh == nullptr)
        return 0;
    unsigned long count = 0;
    for (auto const& instance : m_platform->GetPartInstanceList())
    {
        if (instance->GetStl() == mesh)
            ++count;
        if (instance.get() == this)
            return count;
    }
    return 0;
}

} // namespace TrevAM
