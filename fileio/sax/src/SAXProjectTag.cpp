/*
 * Builds the root element's name and, if both namespace parts are given, its namespace
 * declaration: ProjectFile with prefix trev becomes trev:ProjectFile and the attribute xmlns:trev.
 */
#include "fileio/sax/SAXProjectTag.h"

namespace TrevSAX
{

char const* const gp_project_file_tag = "ProjectFile";
char const* const gp_project_namespace_name = "trev";
char const* const gp_project_namespace_value = "urn:trevalis";

ProjectTagData BuildProjectTagData(std::string const& tag, std::string const& namespace_name,
                                   std::string const& namespace_value)
{
    ProjectTagData data;
    // A prefix without a value, or the reverse, counts as no namespace, so a prefix is never used
    // undeclared.
    data.has_namespace = !namespace_name.empty() && !namespace_value.empty();
    if (data.has_namespace)
    {
        data.tag = namespace_name + ":" + tag;
        data.namespace_attribute = "xmlns:" + namespace_name;
        data.namespace_value = namespace_value;
    }
    else
    {
        data.tag = tag;
    }
    return data;
}

} // namespace TrevSAX
