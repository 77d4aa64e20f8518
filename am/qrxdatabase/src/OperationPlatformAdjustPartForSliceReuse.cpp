/*
 * Rebuilds the instances of a source platform on a target platform so that instances whose
 * placements differ only in ways the options allow share one UniquePart. A source instance either
 * joins a part already on the target, with the remaining placement as its position, or gets a new
 * part. A placement not allowed as a position goes into the new part's transformation, and later
 * instances are compared against it. The parts get meshes of their own only after all instances
 * are added, because the search for a shared part compares mesh pointers.
 */
#include "am/qrxdatabase/OperationPlatformAdjustPartForSliceReuse.h"

#include "am/common/objects/PositionMatrixProperty.h"
#include "am/common/objects/PropertyNames.h"
#include "am/common/properties/PersistentProperties.h"
#include "am/qrxdatabase/PartInstance.h"
#include "am/qrxdatabase/Platform.h"
#include "am/qrxdatabase/UniquePart.h"
#include "math/mathcore/MMTransformMatrix.h"
#include "triangles/data/mesh/MStlBase.h"

#include <cmath>
#include <string>

namespace TrevAM
{

namespace
{
constexpr double Tolerance = 1e-10;

// False for NaN as well.
bool Near(double value, double target)
{
    return std::fabs(value - target) <= Tolerance;
}

double At(MMTransformMatrix const& m, unsigned short row, unsigned short column)
{
    return m.GetElement(row, column, false);
}

void CopyNameAndProperties(PartInstance const& from, PartInstance& to)
{
    to.SetName(from.GetName());
    if (PersistentProperties const* properties = from.GetQRXProperties())
    {
        if (to.GetQRXProperties() == nullptr)
            to.InitQRXProperties();
        *to.GetQRXProperties() = *properties;
    }
    // The copy must end up with a property set even when the source has none, since
    // SetPartPosition uses it unchecked.
    if (to.GetQRXProperties() == nullptr)
        to.InitQRXProperties();
}

void SetPartPosition(PartInstance& instance)
{
    // A copied set may still hold the source's placement under this name, so it is dropped before
    // the instance's own position is written.
    instance.GetQRXProperties()->RemoveProperty(PropertyNames::PartPosition, false);
    instance.GetQRXProperties()->SetProperty<MMTransformMatrix>(PropertyNames::PartPosition, instance.GetPosition());
}
} // namespace

OperationPlatformAdjustPartForSliceReuse::OperationPlatformAdjustPartForSliceReuse(Platform const* source,
                                                                                   Platform* target)
    : m_source(source), m_target(target)
{
}

bool OperationPlatformAdjustPartForSliceReuse::Operate()
{
    _AddPartInstances();
    _ApplyUniquePartTransformations();
    return true;
}

void OperationPlatformAdjustPartForSliceReuse::_AddPartInstances()
{
    if (m_source == nullptr || m_target == nullptr)
        return;
    // With one platform as source and target the list grows while it is walked.
    Platform::PartInstances const instances = m_source->GetPartInstanceList();
    for (auto const& instance : instances)
        if (instance != nullptr)
            _AddPartInstance(*instance);
}

bool OperationPlatformAdjustPartForSliceReuse::IsSuitedRelativePositionForReuse(MMTransformMatrix const& r) const
{
    // Row and column 2 must match the identity, so no tilt and no scaling or mirroring in Z gets
    // through: horizontal layers stay horizontal and keep their spacing.
    if (!(Near(At(r, 0, 2), 0) && Near(At(r, 1, 2), 0) && Near(At(r, 2, 0), 0) && Near(At(r, 2, 1), 0) &&
          Near(At(r, 2, 2), 1)))
        return false;
    if (!m_options.AllowTranslationXY && !(Near(At(r, 0, 3), 0) && Near(At(r, 1, 3), 0)))
        return false;
    if (!m_options.AllowRotationZ &&
        !(Near(At(r, 0, 0), 1) && Near(At(r, 0, 1), 0) && Near(At(r, 1, 0), 0) && Near(At(r, 1, 1), 1)))
        return false;
    if (!m_options.AllowTranslationZ && !Near(At(r, 2, 3), 0))
        return false;
    // The shift in Z must leave no remainder: with a thickness of 0.25, a shift of 1.5 leaves 0
    // and passes, while 1.6 leaves about 0.1 and fails. This holds even with AllowTranslationZ
    // set; a thickness of 0 turns the test off.
    if (m_options.SliceThickness != 0 &&
        !Near(std::fmod(At(r, 2, 3), static_cast<double>(m_options.SliceThickness)), 0))
        return false;
    return true;
}

// Removes the small deviations that the suitability test tolerates, so an entry of 5e-11 becomes
// exactly 0. Class and inverse come last because they depend on the corrected elements.
void OperationPlatformAdjustPartForSliceReuse::_CorrectPosition(MMTransformMatrix& r)
{
    r.SetElement(0, 2, 0.0, false);
    r.SetElement(1, 2, 0.0, false);
    r.SetElement(2, 0, 0.0, false);
    r.SetElement(2, 1, 0.0, false);
    r.SetElement(2, 2, 1.0, false);
    for (unsigned short row = 0; row < 3; ++row)
        for (unsigned short column = 0; column < 3; ++column)
            if (std::fabs(At(r, row, column)) < Tolerance)
                r.SetElement(row, column, 0.0, false);
    r.VerifyAndSetClass();
    r.ComputeInverse();
}

// Looks for r with source position = r * pending, where pending is the transformation a
// candidate's part already carries. For a part tilted by T and a source at Shift(10, 0, 0) * T, r
// is the plain shift, which can pass if AllowTranslationXY is set. The first match in platform
// order wins, and relative is written only then.
UniquePart* OperationPlatformAdjustPartForSliceReuse::_FindSuitedUniquePart(PartInstance const& source,
                                                                            MMTransformMatrix& relative) const
{
    MStlBase const* mesh = source.GetStl();
    // Instances without a mesh (slice-only parts) have no geometry in common with anyone.
    if (mesh == nullptr)
        return nullptr;
    for (auto const& candidate : m_target->GetPartInstanceList())
    {
        if (candidate == nullptr || candidate->GetStl() != mesh || candidate->GetUniquePart() == nullptr)
            continue;
        UniquePart* part = candidate->GetUniquePart().get();
        MMTransformMatrix inverse;
        if (MMTransformMatrix const* pending = part->GetTransformation())
        {
            // A part whose transformation cannot be inverted has no defined relative placement and
            // is passed over.
            inverse = *pending;
            if (!inverse.Invert())
                continue;
        }
        MMTransformMatrix r = source.GetPosition() * inverse;
        if (IsSuitedRelativePositionForReuse(r))
        {
            _CorrectPosition(r);
            relative = r;
            return part;
        }
    }
    return nullptr;
}

std::string OperationPlatformAdjustPartForSliceReuse::_GetUniquePartName(UniquePart const& source) const
{
    std::vector<std::shared_ptr<UniquePart const>> parts;
    m_target->GetAllUniqueParts(parts);
    auto const taken = [&parts](std::string const& name) {
        for (auto const& part : parts)
            if (part != nullptr && part->GetName() == name)
                return true;
        return false;
    };
    // The first part keeps the source name and later ones are numbered from 2: with Gear and
    // Gear(2) taken, the result is Gear(3).
    std::string candidate = source.GetName();
    for (unsigned long counter = 2; taken(candidate); ++counter)
        candidate = source.GetName() + "(" + std::to_string(counter) + ")";
    return candidate;
}

void OperationPlatformAdjustPartForSliceReuse::_AddPartInstance(PartInstance const& source)
{
    MMTransformMatrix relative;
    if (UniquePart* shared = _FindSuitedUniquePart(source, relative))
    {
        // AddPartInstance needs shared ownership, so the plain pointer is matched back to the
        // shared pointer an instance holds.
        std::shared_ptr<UniquePart> part;
        for (auto const& candidate : m_target->GetPartInstanceList())
            if (candidate->GetUniquePart().get() == shared)
                part = candidate->GetUniquePart();
        PartInstance* instance = m_target->AddPartInstance(part);
        instance->SetPosition(relative);
        CopyNameAndProperties(source, *instance);
        SetPartPosition(*instance);
        return;
    }

    auto part = std::make_shared<UniquePart>();
    // The new part borrows the source's mesh. Keeping the same pointer is what lets later
    // instances find this part.
    part->SetStl(source.GetStl(), false);
    if (source.GetUniquePart() != nullptr)
        part->SetName(_GetUniquePartName(*source.GetUniquePart()));
    PartInstance* instance = m_target->AddPartInstance(part);
    instance->SetPosition(MMTransformMatrix());
    CopyNameAndProperties(source, *instance);
    SetPartPosition(*instance);
    // Only one of the two receives the source placement: the position if it is allowed there,
    // otherwise the part's transformation. Setting both would apply the placement twice.
    if (IsSuitedRelativePositionForReuse(source.GetPosition()))
        instance->SetPosition(source.GetPosition());
    else
        part->SetTransformation(source.GetPosition());
}

void OperationPlatformAdjustPartForSliceReuse::_ApplyUniquePartTransformations()
{
    if (!m_options.ApplyUniquePartTransformations || m_target == nullptr)
        return;
    std::vector<std::shared_ptr<UniquePart>> parts;
    m_target->GetAllUniqueParts(parts);
    for (auto const& part : parts)
    {
        if (part == nullptr || part->GetStl() == nullptr)
            continue;
        // Parts still point at borrowed meshes, possibly several at the same one. Each gets a copy
        // it owns, so changes to its mesh from here on leave the source's geometry alone.
        auto* copy = new MStlBase();
        copy->Copy(*part->GetStl());
        part->SetStl(copy, true);
        part->ResetTransformation(true);
    }
}

} // namespace TrevAM
