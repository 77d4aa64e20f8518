// The attribute form of the Michelin files, read under "BuildProfilesRef".
#include "am/buildparams/michelin/ParameterDatabaseSax.h"

#include "../NumberText.h"

#include "am/buildparams/SingleItemHandlers.h"
#include "common/shared/MInternalUnits.h"
#include "fileio/sax/MSAXReader.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace MichelinBuildParameters
{

using namespace GenericBuildParameters;
using Strategy = ParametersHatchingStrategy;

namespace
{

using Wide = __int128;

// A number of an attribute: exact when the text is a decimal integer.
struct Number
{
    // Tells which member is exact: whole counts only when this is true, while real is filled for
    // both kinds of number.
    bool integral = false;
    std::int64_t whole = 0;
    double real = 0;
};

// Tries the integer form first, so "25" gives whole 25 and real 25.0, while "2.5" is refused there
// and goes on as a finite double only. False means the text is neither.
bool Parse(std::string const& text, Number& number)
{
    if (NumberText::ParseInt64(text, number.whole))
    {
        number.integral = true;
        number.real = static_cast<double>(number.whole);
        return true;
    }
    number.integral = false;
    return NumberText::ParseFinite(text, number.real);
}

// Checks a 128-bit result before it is narrowed to the 64-bit fields; a cast without this test
// could silently change the value.
bool Fits(Wide x)
{
    return x >= std::numeric_limits<std::int64_t>::min() && x <= std::numeric_limits<std::int64_t>::max();
}

// n / d (d > 0), halves away from zero.
Wide DivideRounded(Wide n, Wide d)
{
    // Division in C++ truncates toward zero and the remainder takes the sign of n, hence the
    // absolute value below. For 7 / 2, q is 3 and r is 1, and 2 >= 2 moves q to 4; for -7 / 2, q
    // goes from -3 to -4.
    Wide q = n / d;
    Wide const r = n % d;
    if (2 * (r < 0 ? -r : r) >= d)
        q += n < 0 ? -1 : 1;
    return q;
}

// v times the units per millimetre divided by `divisor`, halves away from zero, then divided by 1000
// toward zero; in integers when v and the units are whole numbers.
bool Convert(Number const& v, std::int64_t divisor, std::int64_t& value)
{
    double const units = TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm();
    Wide rounded = 0;
    // The bound on units keeps the cast to 64 bits defined, and the product of two 64-bit numbers
    // fits in 128 bits. With 10000 units per millimetre, 25 micrometres and divisor 1 give 250000
    // here and 250 after the division by 1000 below.
    if (v.integral && units == std::floor(units) && std::fabs(units) < 4.0e18)
        rounded = DivideRounded(Wide(v.whole) * Wide(static_cast<std::int64_t>(units)), divisor);
    else
    {
        std::int64_t r = 0;
        if (!NumberText::RoundToInt64(v.real * units / static_cast<double>(divisor), r))
            return false;
        rounded = r;
    }
    // This step truncates where the one before rounded: at 10000 units per millimetre, 25.55
    // becomes 255500 and then 255. The value parameter is written only on success, so a failed
    // conversion leaves the caller's field untouched.
    Wide const result = rounded / 1000;
    if (!Fits(result))
        return false;
    value = static_cast<std::int64_t>(result);
    return true;
}

bool Flag(MSAXReader& reader, char const* name, bool& field)
{
    return reader.ReadAttribute(field, name);
}

// An attribute in micrometres into `field`; an absent one keeps it, an unusable one ends the read.
void Micrometres(MSAXReader& reader, char const* name, std::int64_t& field)
{
    std::string const text = reader._GetAttribute(name);
    if (text.empty())
        return;
    if (!ParameterDatabaseSaxMichelinFormat::MicrometresToInternal(text, field))
        FailElementValue(reader, text);
}

// Has no test for empty text, unlike Micrometres and Integer; ReadInstance checks for an absent
// attribute before it calls this.
void Height(MSAXReader& reader, std::string const& text, std::int64_t& field)
{
    if (!ParameterDatabaseSaxMichelinFormat::HeightToInternal(text, field))
        FailElementValue(reader, text);
}

// Follows the same policy as Micrometres for plain counts and ids, without any unit conversion.
void Integer(MSAXReader& reader, char const* name, std::int64_t& field)
{
    std::string const text = reader._GetAttribute(name);
    if (text.empty())
        return;
    if (!NumberText::ParseInt64(text, field))
        FailElementValue(reader, text);
}

void ReadStrategy(MSAXReader& reader, Strategy& s)
{
    Micrometres(reader, "offset", s.general.Offset);
    Flag(reader, "drawContour", s.general.DrawBorder);
    Flag(reader, "drawHatching", s.general.DrawHatching);
    // Any word other than these two, or no attribute at all, keeps the order the strategy already
    // has.
    std::string const first = reader._GetAttribute("scanFirst");
    if (first == "contour")
        s.general.BorderFirst = true;
    else if (first == "hatching")
        s.general.BorderFirst = false;
    Micrometres(reader, "hatchDistance", s.hatching.Distance);
    std::string const angle = reader._GetAttribute("hatchAngle");
    if (!angle.empty())
    {
        double a = 0;
        // The range is tested before the narrowing because converting a double beyond the range of
        // float is undefined behaviour.
        if (!NumberText::ParseFinite(angle, a) || std::fabs(a) > std::numeric_limits<float>::max())
            FailElementValue(reader, angle);
        s.hatching.Angle = static_cast<float>(a);
    }
    std::string const direction = reader._GetAttribute("direction");
    // The index of the word is the stored direction, so the order must agree with kDirections in
    // ParameterDatabaseSax.cpp, which writes by the same index. The first word is spelled "oneWay"
    // here and "OneWay" there. An unknown word keeps the current direction.
    char const* const directions[] = {"oneWay", "RoundTrip", "Segmented", "LineByLine"};
    for (int i = 0; i < 4; ++i)
        if (direction == directions[i])
            s.hatching.Direction = i;
    Micrometres(reader, "shift", s.hatching.Variation.Shift);
    Flag(reader, "invertVectors", s.hatching.Variation.Invert);
    Micrometres(reader, "beginCompensation", s.hatching.Compensation.Begin);
    Micrometres(reader, "endCompensation", s.hatching.Compensation.End);
    Flag(reader, "interleaving", s.hatching.InterLeaving.Enabled);
    Integer(reader, "interleavingPass", s.hatching.InterLeaving.NumPasses);
}

void ReadInstance(MSAXReader& reader, ParametersBuild::ScanningStrategyInstance& instance)
{
    // Holds the id of the strategy for now; HandleEndTag replaces it with the name once the
    // strategy list has been read.
    instance.Strategy = reader._GetAttribute("id_scanningStrategy");
    std::string const begin = reader._GetAttribute("Begin");
    if (!begin.empty())
        Height(reader, begin, instance.HeightBegin);
    std::string const end = reader._GetAttribute("End");
    if (end == "Top")
    {
        double const units = TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm();
        std::int64_t top = 0;
        if (!NumberText::RoundToInt64(units * 1000.0, top))
            FailElementValue(reader, end);
        // Cuts the height of 1000 mm down to a multiple of 1000 internal units, the same grid that
        // HeightToInternal uses for its large values.
        instance.HeightEnd = top / 1000 * 1000;
    }
    else if (!end.empty())
    {
        Height(reader, end, instance.HeightEnd);
        // Begin is read first so that it can be pulled down here: Begin 500 with End 300 leaves
        // both at the height for 300, and the range is never inverted by a numeric End.
        if (instance.HeightEnd < instance.HeightBegin)
            instance.HeightBegin = instance.HeightEnd;
    }
    Integer(reader, "Occurrence", instance.Occurence);
    Integer(reader, "Id_ProcessParameterSet", instance.MichelinIDProcessParameterSet);
}

} // namespace

bool ParameterDatabaseSaxMichelinFormat::MicrometresToInternal(std::string const& text, std::int64_t& value)
{
    Number v;
    return Parse(text, v) && Convert(v, 1, value);
}

// Picks the scale from the size of the number. Up to 1000000 it counts micrometres, so 1000000 is
// 1000 mm; above that 100000 counts make a millimetre, so 2000000 is 20 mm.
bool ParameterDatabaseSaxMichelinFormat::HeightToInternal(std::string const& text, std::int64_t& value)
{
    Number v;
    if (!Parse(text, v))
        return false;
    if (v.real <= 1000000.0 && (!v.integral || v.whole <= 1000000))
        return Convert(v, 1, value);
    // Anything above this limit is replaced by 100000000, which at 100000 counts per millimetre is
    // 1000 mm, the height that "Top" stands for in ReadInstance.
    if (v.real > 10000000000.0 || (v.integral && v.whole > 10000000000))
        v = Number{true, 100000000, 100000000.0};
    std::int64_t scaled = 0;
    if (!Convert(v, 100000, scaled))
        return false;
    // Convert has already divided by 1000 and dropped the remainder, so multiplying back gives a
    // multiple of 1000. For 2000000 at 10000 units per millimetre, scaled is 200 and the result
    // 200000. The product is formed in 128 bits so that Fits can see an overflow.
    Wide const result = Wide(scaled) * 1000;
    if (!Fits(result))
        return false;
    value = static_cast<std::int64_t>(result);
    return true;
}

bool ParameterDatabaseSaxMichelinFormat::HandleTag(std::string const& tag, MSAXReader& reader)
{
    NamedProfiles<ParametersBuild>& builds = m_database->Build;
    // Pure containers: nothing to store, but they must count as handled. Both spellings of the
    // first tag are accepted, as in ParameterDatabaseSax::HandleTag.
    if (tag == "BuildPorfilesRef" || tag == "BuildProfilesRef" || tag == "ScanningStrategyInstanceList")
        return true;
    if (tag == "BuildProfileList")
    {
        builds.GetProfiles().clear();
        m_currentBuildProfile = nullptr; // it was one of the profiles just removed
        return true;
    }
    if (tag == "BuildProfile")
    {
        std::string const name = reader._GetAttribute("name");
        if (!name.empty())
        {
            m_currentBuildProfile = builds.GetProfile(name, true);
            Integer(reader, "michelinId", m_currentBuildProfile->MichelinID);
        }
        return true;
    }
    if (tag == "ScanningStrategyInstance")
    {
        if (m_currentBuildProfile == nullptr)
            return false; // no build profile to receive it
        // Filled as a local and appended afterwards, so the profile receives the instance only
        // once its attributes have been read.
        ParametersBuild::ScanningStrategyInstance instance;
        ReadInstance(reader, instance);
        m_currentBuildProfile->ScanningStrategyInstances.push_back(std::move(instance));
        return true;
    }
    if (tag == "ScanningStrategyList")
    {
        m_database->HatchingStrategies.GetProfiles().clear();
        return true;
    }
    if (tag == "ScanningStrategy")
    {
        std::string const name = reader._GetAttribute("name");
        if (name.empty())
            return false;
        Strategy& strategy = *m_database->HatchingStrategies.GetProfile(name, true);
        // Remembered for HandleEndTag, because instances refer to a strategy by id while the
        // database looks strategies up by name.
        m_strategyIdToName[reader._GetAttribute("id")] = name;
        ReadStrategy(reader, strategy);
        return true;
    }
    return false;
}

void ParameterDatabaseSaxMichelinFormat::HandleEndTag(std::string const& tag)
{
    // Ids can be resolved only when the whole strategy list is known, so this waits for its end
    // tag. Instances must have been read by then to take part.
    if (tag != "ScanningStrategyList")
        return;
    for (auto& [name, build] : m_database->Build.GetProfiles())
        for (ParametersBuild::ScanningStrategyInstance& instance : build.ScanningStrategyInstances)
        {
            // With a strategy of id "3" and name "Skin", an instance holding "3" ends up holding
            // "Skin". An id without an entry in the map stays as it is.
            auto const found = m_strategyIdToName.find(instance.Strategy);
            if (found != m_strategyIdToName.end())
                instance.Strategy = found->second;
        }
}

} // namespace MichelinBuildParameters
