#pragma once

#include "am/3mf/PackageFile.h"

#include <string>
#include <vector>

namespace Format_3MF
{

/// The content-types part "[Content_Types].xml": extensions and single part names mapped to MIME types.
class Content : public IPackageFile
{
public:
    /// A default element (extension, empty part name) or an override element (part name, empty extension).
    struct Element
    {
        std::string extension;   ///< without a dot
        std::string partName;    ///< the overridden part
        std::string contentType; ///< the MIME type
        bool operator==(Element const& other) const
        {
            return extension == other.extension && partName == other.partName;
        }
    };

    /// Replaces the content type of the default element of `extension`, or appends one.
    void AddDefaultElement(std::string const& extension, std::string const& contentType);
    /// Replaces the content type of the override element of `partName`, or appends one.
    void AddOverrideElement(std::string const& partName, std::string const& contentType);
    /// Appends `element` as it stands, also when its extension or part name is listed already: a read
    /// package keeps its elements as written.
    void AppendElement(Element const& element) { _elements.push_back(element); }
    /// The first element whose extension equals, without regard to case, the extension of the part's
    /// name; null when none.
    Element const* GetElement(PackageFile const& part) const;
    std::vector<Element> const& GetElements() const { return _elements; }

protected:
    void _OnRead(std::string const& path, PackageReadContext* ctx) override;
    bool _OnWrite(std::string const& path, PackageWriteContext* ctx) override;

private:
    std::vector<Element> _elements;
};

/// A relationships part: typed links from the package or from one model part to other parts.
class RelsFile : public IPackageFile
{
public:
    struct Relationship
    {
        std::string target; ///< a part name
        std::string id;     ///< from Package::GetNewRelationString
        std::string type;   ///< a URI
    };

    /// Appends without looking for duplicates.
    void AddRelationship(Relationship const& relationship) { _relations.push_back(relationship); }
    std::vector<Relationship> const& GetRelations() const { return _relations; }

protected:
    void _OnRead(std::string const& path, PackageReadContext* ctx) override;
    bool _OnWrite(std::string const& path, PackageWriteContext* ctx) override;

private:
    std::vector<Relationship> _relations;
};

} // namespace Format_3MF
