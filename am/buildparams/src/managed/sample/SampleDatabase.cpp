/*
 * Fills a database of the sample layout with its starting content. The default category gets two
 * export ranges, a profile named Default in each of three profile lists, and the options that
 * choose those profiles; two named categories are added last.
 */
#include "am/buildparams/managed/sample/SampleParameters.h"

namespace ManagedBPParameters::Sample
{

ParameterDatabase::ParameterDatabase(Sample::ParameterLayout const* layout)
    : ManagedBPParameters::ParameterDatabase(layout), m_sampleLayout(layout)
{
}

void ParameterDatabase::PopulateDefault()
{
    ParameterNode categories = GetQuillmark().Get(_Categories);
    ParameterNode category = categories.GetDefault();

    ParameterNode exportDefault = category.Get(_Export).GetDefault();
    ParameterNode ranges = exportDefault.Get("Ranges");
    double const bounds[2][2] = {{0.0, 1.0}, {1.0, 2.0}};
    for (auto const& bound : bounds)
    {
        ParameterNode range = ranges.AddListNode(true);
        range.Get("Begin")._GetReference<double>() = bound[0];
        range.Get("End")._GetReference<double>() = bound[1];
    }

    for (char const* list : {_Preslicing, _Slicing, _Export})
        category.Get(list).AddProfile("Default", true);

    // The value has to match the profile name added just above, since the layout takes the choices
    // of these options from the same three lists.
    ParameterNode defaults = category.Get(_General).Get(_DefaultProfiles);
    for (char const* option : {_DefaultProfilePreSlicing, _DefaultProfileSlicing, _DefaultProfileExport})
        defaults.Get(option)._SetValue("Default");

    categories.AddProfile("Default Category", true);
    categories.AddProfile("Category Advanced", true);
}

} // namespace ManagedBPParameters::Sample
