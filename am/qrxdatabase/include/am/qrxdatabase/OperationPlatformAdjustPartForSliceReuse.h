#pragma once

#include <cstdint>
#include <string>

class MMTransformMatrix;

namespace TrevAM
{

class PartInstance;
class Platform;
class UniquePart;

/// Copies the part instances of a source platform into a target platform so that instances of one mesh
/// share one unique part wherever their relative placement keeps its slices reusable (a rotation about
/// z, a translation in x and y, a z translation by whole slices, as the options allow). An instance that
/// cannot share gets a unique part of its own, which carries the placement as a pending transformation
/// (baked into an own mesh copy at the end, when asked). The platforms are not owned; the source meshes
/// must outlive the target's unique parts until the transformations are applied. Source and target may
/// be the same platform.
class OperationPlatformAdjustPartForSliceReuse
{
public:
    struct Options
    {
        bool ApplyUniquePartTransformations = true; ///< give every target unique part a baked own mesh
        bool AllowTranslationXY = true;             ///< a relative placement may move in x and y
        bool AllowRotationZ = true;                 ///< ... may rotate about z
        bool AllowTranslationZ = true;              ///< ... may move in z
        std::int64_t SliceThickness = 0;            ///< when not 0, a z move must be a whole multiple
    };

    OperationPlatformAdjustPartForSliceReuse(Platform const* source, Platform* target);

    void SetOptions(Options const& options) { m_options = options; }
    Options const& GetOptions() const { return m_options; }

    /// Adds every source instance to the target, then applies the pending transformations when the
    /// options ask for it. True.
    bool Operate();
    /// The first half of Operate alone.
    void _AddPartInstances();
    /// Whether a relative placement keeps slices reusable (tolerance 1e-10; NaN fails).
    bool IsSuitedRelativePositionForReuse(MMTransformMatrix const& relative) const;

    void _AddPartInstance(PartInstance const& source);
    /// A target unique part that `source` can share, with the snapped relative placement; null when none.
    UniquePart* _FindSuitedUniquePart(PartInstance const& source, MMTransformMatrix& relative) const;
    /// The source part's name, or "name(2)", "name(3)", ... until no target unique part bears it.
    std::string _GetUniquePartName(UniquePart const& source) const;
    /// Clears the z coupling of a suited placement and flushes near-zero rotation entries to 0.
    static void _CorrectPosition(MMTransformMatrix& relative);
    void _ApplyUniquePartTransformations();

private:
    Platform const* m_source;
    Platform* m_target;
    Options m_options;
};

} // namespace TrevAM
