/*
 * Supplies the string constants by which package parts, XML namespaces and relationships are
 * recognised and written; there is no state and no code to run. They are plain character pointers,
 * so == between two of them compares addresses: put a std::string on one side to compare the text.
 */
#pragma once

// The fixed texts of 3MF packages: namespaces, content types and relationship types.
namespace Format_3MF::Names
{

// Namespace URIs are identifiers matched character by character, so the year and month belong to
// the name. Files may bind them to other prefixes, which is why ModelFile::GetPrefix searches by
// URI.
inline constexpr char const* NamespaceCore = "http://schemas.microsoft.com/3dmanufacturing/core/2015/02";
/// The namespace of the format's draft 0.9.3, which this reader does not read.
inline constexpr char const* NamespaceDraft093 = "http://schemas.microsoft.com/3dmanufacturing/2013/01";
inline constexpr char const* NamespaceMaterial = "http://schemas.microsoft.com/3dmanufacturing/material/2015/02";
inline constexpr char const* NamespaceProduction = "http://schemas.microsoft.com/3dmanufacturing/production/2015/06";
inline constexpr char const* NamespaceSlice = "http://schemas.microsoft.com/3dmanufacturing/slice/2015/07";
inline constexpr char const* NamespaceContentTypes = "http://schemas.openxmlformats.org/package/2006/content-types";
inline constexpr char const* NamespaceRelationships = "http://schemas.openxmlformats.org/package/2006/relationships";

// Keeps 2013/01 beside a core namespace of 2015/02: the two identifiers are versioned separately.
inline constexpr char const* RelationStartPart = "http://schemas.microsoft.com/3dmanufacturing/2013/01/3dmodel";
inline constexpr char const* RelationThumbnail =
    "http://schemas.openxmlformats.org/package/2006/relationships/metadata/thumbnail";
inline constexpr char const* RelationTexture = "http://schemas.microsoft.com/3dmanufacturing/2013/01/3dtexture";
inline constexpr char const* RelationBuildTicket = "http://schemas.trevalis.com/3dmanufacturing/buildticket/2015/11";
inline constexpr char const* RelationBinaryFile = "BinaryFileTempRelationType";

inline constexpr char const* ContentRelationships = "application/vnd.openxmlformats-package.relationships+xml";
inline constexpr char const* ContentModel = "application/vnd.ms-package.3dmanufacturing-3dmodel+xml";
inline constexpr char const* ContentTexture = "application/vnd.ms-package.3dmanufacturing-3dmodeltexture";
inline constexpr char const* ContentPng = "image/png";
inline constexpr char const* ContentBuildTicket = "application/vnd.trevalis-printing.buildticket+tbt";
// Has no dot, as Content::Element stores extensions.
inline constexpr char const* ExtensionBuildTicket = "tbt";

// This name and the next two lack the leading slash that PartThumbnail has; "3D/3dmodel.model" and
// "/3D/3dmodel.model" are unequal as strings.
inline constexpr char const* PartContentTypes = "[Content_Types].xml";
inline constexpr char const* PartPackageRels = "_rels/.rels";
inline constexpr char const* PartRootModel = "3D/3dmodel.model";
inline constexpr char const* PartThumbnail = "/Metadata/thumbnail.png";

} // namespace Format_3MF::Names
