/*
 * Connects the InternalSLA job family to the general build job code. The factory methods create
 * this family's general info, parts, parameter sets and persistence helpers but return most of
 * them as base types, and the typed getters lead back from the base job's items to the family's
 * own types. Besides that, it translates categories to and from their XML names, puts parameter
 * sets in order, and on validation fills in the parts' binary IDs and the job's dimensions.
 */
#include "am/jobfile/internalsla/Job.h"

#include "am/jobfile/internalsla/JobSax.h"
#include "am/jobfile/internalsla/JobSlices.h"
#include "am/jobfile/ruvo/ParameterSet.h"

#include "../buildjob/FamilyJob.h"

namespace TrevAM
{
namespace InternalSLA
{

namespace
{
// A name's position is its category number, and the text is what the "Type" element holds.
// Reordering or renaming entries therefore changes how existing files are read.
char const* const CategoryNames[CategoryCount] = {"Border",           "BorderDown", "BorderUp",
                                                  "BorderAdditional", "Hatching",   "HatchingDown",
                                                  "HatchingUp",       "Support"};
}

std::string CategoryToString(std::int32_t category)
{
    // A number outside the table gives empty text, which StringToCategory turns into
    // CategoryBorder when it is read back.
    return category >= 0 && category < CategoryCount ? CategoryNames[category] : "";
}

// The match is exact, case included. Unknown or empty text does not fail but becomes
// CategoryBorder.
std::int32_t StringToCategory(std::string const& text)
{
    for (std::int32_t i = 0; i < CategoryCount; ++i)
        if (text == CategoryNames[i])
            return i;
    return CategoryBorder;
}

std::unique_ptr<ISAXPersistHelper> ParameterSet::_CreateSaxPersistRead()
{
    return std::make_unique<ParameterSetSaxRead>(this);
}

std::unique_ptr<ISAXPersistHelper> ParameterSet::_CreateSaxPersistWrite(std::int64_t number) const
{
    return std::make_unique<ParameterSetSaxWrite>(this, number);
}

// Orders by Name, Type, OverCure, Width, LaserPower and LaserFocus, where the first difference
// decides. A set of the same name and type but a smaller Width comes first as long as OverCure is
// equal.
int ParameterSet::_Compare(TrevAM::BuildJob::IParameterSet const& otherSet) const
{
    auto const* other = dynamic_cast<ParameterSet const*>(&otherSet);
    // A set of another family has none of these fields, so the base class alone decides.
    if (other == nullptr)
        return IParameterSet::_Compare(otherSet);
    int c = Name.compare(other->Name);
    if (c == 0 && Type != other->Type)
        c = Type < other->Type ? -1 : 1;
    using TrevAM::RUVO::CompareDoubles;
    if (c == 0)
        c = CompareDoubles(OverCure, other->OverCure);
    if (c == 0)
        c = CompareDoubles(Width, other->Width);
    if (c == 0)
        c = CompareDoubles(LaserPower, other->LaserPower);
    if (c == 0)
        c = CompareDoubles(LaserFocus, other->LaserFocus);
    // The base comparison is asked only when all of the family's own fields are equal.
    if (c == 0)
        return IParameterSet::_Compare(otherSet);
    // std::string::compare may return any positive or negative number; this brings the result down
    // to -1 or 1.
    return c < 0 ? -1 : 1;
}

std::unique_ptr<ISAXPersistHelper> Part::_CreateSaxPersistRead()
{
    return std::make_unique<PartSaxRead>(this);
}

std::unique_ptr<ISAXPersistHelper> Part::_CreateSaxPersistWrite(std::int64_t number) const
{
    return std::make_unique<PartSaxWrite>(this, number);
}

std::unique_ptr<ISAXPersistHelper> Job::GeneralInfo::_CreateSaxPersistRead()
{
    return std::make_unique<GeneralInfoSaxRead>(this);
}

std::unique_ptr<ISAXPersistHelper> Job::GeneralInfo::_CreateSaxPersistWrite() const
{
    return std::make_unique<GeneralInfoSaxWrite>(this);
}

boost::shared_ptr<Job::GeneralInfo> Job::GetGeneralInfo()
{
    // The base class is named because this method hides the base's template of the same name.
    return TrevAM::BuildJob::Job::GetGeneralInfo<GeneralInfo>();
}

boost::shared_ptr<Job::GeneralInfo const> Job::GetGeneralInfo() const
{
    // Null both when there is no general info and when it belongs to another family, so callers
    // have to test the result.
    return boost::dynamic_pointer_cast<GeneralInfo const>(GetGeneralInfoIfAny());
}

boost::shared_ptr<Part> Job::GetPart(unsigned long index)
{
    return TrevAM::BuildJob::FamilyJob::ItemAt<Part>(GetParts(), index);
}

boost::shared_ptr<Part const> Job::GetPart(unsigned long index) const
{
    return TrevAM::BuildJob::FamilyJob::ItemAt<Part const>(GetParts(), index);
}

boost::shared_ptr<ParameterSet> Job::GetParameterSet(unsigned long index)
{
    return TrevAM::BuildJob::FamilyJob::ParameterSetAt<ParameterSet>(GetParameterSets(), index);
}

boost::shared_ptr<ParameterSet const> Job::GetParameterSet(unsigned long index) const
{
    return TrevAM::BuildJob::FamilyJob::ParameterSetAt<ParameterSet const>(GetParameterSets(), index);
}

boost::shared_ptr<TrevAM::BuildJob::IGeneralInfo> Job::_CreateGeneralInfo()
{
    // The object has to be this family's own type, or the cast in the const GetGeneralInfo would
    // yield null.
    return boost::shared_ptr<TrevAM::BuildJob::IGeneralInfo>(new GeneralInfo());
}

boost::shared_ptr<TrevAM::BuildJob::IPart> Job::_CreateDefaultPart() const
{
    return boost::shared_ptr<TrevAM::BuildJob::IPart>(new Part());
}

boost::shared_ptr<TrevAM::BuildJob::IParameterSet> Job::_CreateDefaultParameterSet() const
{
    return boost::shared_ptr<TrevAM::BuildJob::IParameterSet>(new ParameterSet());
}

std::unique_ptr<TrevAM::BuildJob::JobSaxRead> Job::_CreateSaxPersistRead()
{
    return std::make_unique<JobSaxRead>(this);
}

std::unique_ptr<TrevAM::BuildJob::JobSaxWrite> Job::_CreateSaxPersistWrite() const
{
    return std::make_unique<JobSaxWrite>(this);
}

std::unique_ptr<TrevAM::BuildJob::JobSlicesRead> Job::_CreateBinariesRead()
{
    return std::make_unique<JobSlicesRead>(this);
}

std::unique_ptr<TrevAM::BuildJob::JobSlicesWrite> Job::_CreateBinariesWrite(ISource2DSlices const& source,
                                                                            std::string const& folder)
{
    return std::make_unique<JobSlicesWrite>(this, source, folder);
}

// Changes the job: sets BinaryId in the parts and replaces JobDimensions in the general info.
void Job::_OnValidate()
{
    boost::shared_ptr<GeneralInfo> const info = GetGeneralInfo();
    if (!info)
        return; // a general info of another family: nothing of ours to complete
    auto const& binaries = GetBinaries();
    // The callback pairs parts and binaries by position. A part beyond the end of the binaries, or
    // one with a null entry, keeps the BinaryId it has: with 3 parts and 2 binaries, the part at
    // index 2 is left alone.
    info->JobDimensions = TrevAM::BuildJob::FamilyJob::PartsBox<Part>(*this, [&](std::size_t i, Part& part) {
        if (i < binaries.size() && binaries[i])
            part.BinaryId = binaries[i]->ID;
    });
}

} // namespace InternalSLA
} // namespace TrevAM
