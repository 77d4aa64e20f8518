/*
 * Packs the bounding boxes of parts into a rectangular or cylindrical volume and turns the box
 * positions into part transforms. Parts and parameters are stored first; Operate then fills a
 * nester, runs its search and builds the solution from the positions it reports. Some modes let
 * the nester pack towards one side and then turn the whole layout by half a turn, so that it ends
 * at the opposite side. The stored solution is replaced only when a run succeeds.
 */
#include "analysis/nesting/MUserOperatorBoundingBoxAutoplacement.h"

#include "analysis/nesting/MNesterBoundingBox.h"
#include "common/progress/IProgressDelegate.h"

#include <cstdlib>

namespace
{
// The nester mode of each operator mode (index), and whether the layout is turned by half a turn.
MNesterBoundingBox::MOptimisationMode NesterMode(int mode)
{
    switch (mode)
    {
    case 1:
    case 3: return MNesterBoundingBox::SmallestY;
    case 4: return MNesterBoundingBox::SmallestArea;
    case 5:
    case 6: return MNesterBoundingBox::FirstSolution;
    default: return MNesterBoundingBox::SmallestX;
    }
}

// Modes 2 and 3 use the smallest X and smallest Y packing, and the half turn then moves the result
// to the high side. In a volume from 0 to 100, a box packed at 0 to 20 ends at 80 to 100.
bool TurnsLayout(int mode)
{
    return mode == 2 || mode == 3;
}

// Minimum and maximum sit side by side for each axis, so axis 1 reads entries 2 and 3.
long Extent(M3DBoundingBox<long> const& box, int axis)
{
    return std::labs(box[2 * axis + 1] - box[2 * axis]);
}

MMTransformMatrix HalfTurnAbout(MMPoint3d<double> const& centre)
{
    MMTransformMatrix turn;
    turn.MakeRotationZYX(centre, 0.0, 0.0, 180.0);
    return turn;
}
} // namespace

MUserOperatorBoundingBoxAutoplacement::MUserOperatorBoundingBoxAutoplacement() = default;
MUserOperatorBoundingBoxAutoplacement::~MUserOperatorBoundingBoxAutoplacement() = default;

// The returned index is the one reported as m_partIndex in the solution. Parts stay stored after a
// run, so the next run includes them again.
unsigned long MUserOperatorBoundingBoxAutoplacement::AddPart(InputPart const& part)
{
    _parts.push_back(part);
    return static_cast<unsigned long>(_parts.size() - 1);
}

void MUserOperatorBoundingBoxAutoplacement::SetAutoplacementParams(AutoplacementParams const& params)
{
    _params = std::make_unique<AutoplacementParams>(params);
}

void MUserOperatorBoundingBoxAutoplacement::SetProgressDelegate(
    std::shared_ptr<TrevSDK::Common::IProgressDelegate> delegate)
{
    _delegate = std::move(delegate);
}

int MUserOperatorBoundingBoxAutoplacement::Operate()
{
    if (!_params)
        return 1;
    if (_parts.empty())
        return 2;
    AutoplacementParams const& p = *_params;

    MNesterBoundingBox nester;
    long const height = p.m_sizeZ + p.m_zOffset;
    if (p.m_cylindrical != 0)
    {
        long const radius = std::labs(p.m_sizeX) / 2;
        nester.SetCylindricalContainer(p.m_originX + radius, p.m_originY + std::labs(p.m_sizeY) / 2, radius, height);
    }
    else
        nester.SetRectangularContainer(p.m_originX, p.m_originY, p.m_originX + p.m_sizeX, p.m_originY + p.m_sizeY,
                                       height);
    nester.SetXYDistance(p.m_partDistance);
    nester.SetXYMargin(0);
    nester.SetZMargin(p.m_zOffset);
    nester.SetAllowRotation(p.m_rotationForbidden == 0);
    nester.EnableOptimisationMode(NesterMode(p.m_mode));
    if (p.m_mode == 5)
        nester.SetStartFromCenter(true);

    bool const turned = TurnsLayout(p.m_mode);
    MMPoint3d<double> const centre(static_cast<double>(p.m_sizeX / 2 + p.m_originX),
                                   static_cast<double>(p.m_sizeY / 2 + p.m_originY),
                                   static_cast<double>(p.m_sizeZ / 2 + p.m_zOffset));
    // A half turn is its own inverse, so this one matrix takes fixed boxes into the nester's frame
    // and finished placements back out of it.
    MMTransformMatrix const layoutTurn = HalfTurnAbout(centre);

    // Part index of each nester box.
    std::vector<unsigned long> partOfBox;
    for (unsigned long i = 0; i < _parts.size(); ++i)
    {
        InputPart const& part = _parts[i];
        if (part.m_placement == 2)
        {
            M3DBoundingBox<long> box = part.m_box;
            if (turned)
            {
                // The nester works in the turned frame, so the fixed region is turned into it.
                M3DBoundingBox<float> turnedBox;
                for (int k = 0; k < 6; ++k)
                    turnedBox[k] = static_cast<float>(box[k]);
                layoutTurn.TransformBoundingBox(turnedBox);
                for (int k = 0; k < 6; ++k)
                    box[k] = static_cast<long>(turnedBox[k]);
            }
            nester.AddFixedBox(Extent(box, 0), Extent(box, 1), Extent(box, 2), box[0], box[2], box[4], true);
            continue;
        }
        nester.AddBoxToPlace(Extent(part.m_box, 0), Extent(part.m_box, 1), Extent(part.m_box, 2), part.m_priority);
        // Results are read by the running number of the boxes to place, which skips fixed parts.
        // If part 1 of parts 0, 1 and 2 is fixed, partOfBox is {0, 2} and box 1 means part 2.
        partOfBox.push_back(i);
    }

    if (nester.Search(_delegate))
        return 3;

    auto solution = std::make_unique<Solution>();
    for (unsigned long b = 0; b < partOfBox.size(); ++b)
    {
        // An unplaced box gets no entry, so the solution can hold fewer parts than were added.
        if (!nester.PartIsPlaced(b))
            continue;
        InputPart const& part = _parts[partOfBox[b]];
        M3DBoundingBox<long> const& box = part.m_box;
        bool const rotated = nester.GetPartIsRotated(b);
        double half[3];
        MMPoint3d<double> boxCentre;
        for (int axis = 0; axis < 3; ++axis)
        {
            half[axis] = static_cast<double>(Extent(box, axis)) / 2.0;
            boxCentre[axis] = (static_cast<double>(box[2 * axis]) + static_cast<double>(box[2 * axis + 1])) / 2.0;
        }
        // A quarter turn swaps the X and Y sizes: a 40 by 20 box then has its centre 10 and 20
        // from its lower corner.
        if (rotated)
            std::swap(half[0], half[1]);

        Solution::PartInfo info;
        info.m_partIndex = partOfBox[b];
        MMTransformMatrix& m = info.m_transform;
        // The box centre goes to the origin first, because the quarter turn is about the origin
        // and would otherwise swing the part away. The last shift puts the centre at the placed
        // corner plus half the size.
        m.MakeTranslation(MMPoint3d<double>(-boxCentre[0], -boxCentre[1], -boxCentre[2]));
        if (rotated)
        {
            MMTransformMatrix quarter;
            quarter.MakeRotationZYX(0.0, 0.0, 90.0);
            m.PreMultiply(quarter);
        }
        m.AddTranslation(MMPoint3d<double>(static_cast<double>(nester.GetXPositionOfPart(b)) + half[0],
                                           static_cast<double>(nester.GetYPositionOfPart(b)) + half[1],
                                           static_cast<double>(nester.GetZPositionOfPart(b)) + half[2]));
        if (turned)
        {
            m.PreMultiply(layoutTurn);
            if (p.m_rotationForbidden != 0)
            {
                // Turn the part about its own centre first, so that it only moves.
                MMPoint3d<double> const own(static_cast<double>((box[0] + box[1]) / 2),
                                            static_cast<double>((box[2] + box[3]) / 2),
                                            static_cast<double>((box[4] + box[5]) / 2));
                m.PostMultiply(HalfTurnAbout(own));
            }
        }
        if (part.m_placement == 1)
        {
            MMPoint3d<double> t;
            m.GetTranslation(t);
            // The turns are about Z, so without a Z shift the part keeps its original height,
            // whatever level the nester chose.
            t[2] = 0.0;
            m.FillInTranslation(t);
        }
        solution->m_parts.push_back(std::move(info));
    }
    for (unsigned long i = 0; i < _parts.size(); ++i)
        if (_parts[i].m_placement == 2)
        {
            // Fixed parts follow the placed ones, with the transform left as PartInfo creates it.
            Solution::PartInfo info;
            info.m_partIndex = i;
            solution->m_parts.push_back(std::move(info));
        }
    _solution = std::move(solution);
    return 0;
}
