#pragma once

#include <string>

/// The defaults of the project element that a SAX writer puts around the
/// element stream. With both namespace parts set the root element is
/// "trev:ProjectFile" with the attribute xmlns:trev="urn:trevalis". They are
/// constants: writers copy them when constructed.
namespace TrevSAX
{

/// The project tag, "ProjectFile".
extern char const* const gp_project_file_tag;
/// The namespace name, "trev".
extern char const* const gp_project_namespace_name;
/// The namespace value, "urn:trevalis".
extern char const* const gp_project_namespace_value;

/// The root element of a file as the writers write it.
struct ProjectTagData
{
    std::string tag;                 ///< name + ":" + tag with a namespace, else the tag
    bool has_namespace = false;      ///< both namespace texts are non-empty
    std::string namespace_attribute; ///< "xmlns:" + name with a namespace, else empty
    std::string namespace_value;     ///< the value with a namespace, else empty
};

/// The root element data for `tag` and the namespace name and value.
ProjectTagData BuildProjectTagData(std::string const& tag, std::string const& namespace_name,
                                   std::string const& namespace_value);

} // namespace TrevSAX
