#pragma once
// The description of the profile tree: groups, typed parameters with limits,
// composites, lists and display texts. Read once and never changed.

#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace MetaParameters
{

/// The type of a parameter, read from its "Type" text.
class LeafType
{
public:
    enum EType
    {
        Unknown = 0,
        Bool = 1,
        String = 2,
        Int = 3,
        Double = 4,
        Option = 5,
        ListContainer = 6,
    };

    LeafType() = default;
    LeafType(EType type) : m_type(type) {}
    /// The type whose text equals `text` exactly; Unknown when none does.
    explicit LeafType(std::string const& text);

    /// The type's text; empty for a value without one.
    std::string AsString() const;
    EType Get() const { return m_type; }
    bool operator==(EType type) const { return m_type == type; }

private:
    EType m_type = Unknown;
};

/// Base of every described entry; kinds are told apart by dynamic type.
class IEntry
{
public:
    explicit IEntry(std::string name) : m_name(std::move(name)) {}
    virtual ~IEntry() = default;

    std::string m_name; ///< element name in the description and in the profile file
};

/// One parameter.
class Leaf : public IEntry
{
public:
    struct Attributes
    {
        std::string displayName;                            ///< shown text
        std::string prefix;                                 ///< shown before the value
        std::string postfix;                                ///< unit shown after the value
        double min = std::numeric_limits<double>::lowest(); ///< inclusive lower limit
        double max = std::numeric_limits<double>::max();    ///< inclusive upper limit
        int precision = 4;                                  ///< decimals of the input field
        std::string description;                            ///< tooltip text
        std::string visibilityIdentifier;                   ///< published as a visibility source
        std::string visibilitySource;                       ///< identifier this leaf depends on
        std::string visibleValue;                           ///< value at which dependants show
        bool visible = true;                                ///< false: hidden, value always default
    };

    Leaf(std::string name, LeafType type) : IEntry(std::move(name)), m_type(type) {}

    LeafType m_type;            ///< the parameter's type
    std::string m_defaultValue; ///< default value text
    Attributes m_attributes;    ///< display texts, limits and visibility links
};

/// A parameter of type Option with its choices.
class LeafOptions : public Leaf
{
public:
    explicit LeafOptions(std::string name) : Leaf(std::move(name), LeafType::Option) {}

    std::vector<std::string> m_options; ///< option texts in document order
};

/// A group of entries.
class Composite : public IEntry
{
public:
    explicit Composite(std::string name) : IEntry(std::move(name)) {}

    /// The first child whose element name is `name`, or null.
    IEntry const* _GetElement(std::string const& name) const;

    std::vector<std::unique_ptr<IEntry>> m_entries; ///< child entries in document order
    std::string m_visibilitySource;                 ///< identifier this composite depends on
    std::string m_displayName;                      ///< shown text
    std::string m_visibleValue;                     ///< source value at which it shows
    std::string m_description;                      ///< tooltip text
};

/// The profile template of a group (element name empty).
class Profile : public Composite
{
public:
    Profile() : Composite(std::string()) {}
};

/// A list of items built from one template.
class List : public IEntry
{
public:
    explicit List(std::string name) : IEntry(std::move(name)) {}

    int m_multiplicity = 0;                         ///< as described (not used for defaults)
    std::string m_displayName;                      ///< shown text
    std::string m_description;                      ///< tooltip text
    std::unique_ptr<Leaf> m_leafTemplate;           ///< item template when items are leaves
    std::unique_ptr<Composite> m_compositeTemplate; ///< item template when items are composites
};

/// One profile group.
class Group
{
public:
    std::string m_name;           ///< element name
    bool m_singleProfile = false; ///< true: one unnamed set of values (no named profiles)
    Profile m_profile;            ///< the template of the group's profiles
    std::string m_displayName;    ///< shown text
    std::string m_description;    ///< tooltip text
};

/// The whole description.
class Database
{
public:
    /// The first group named `name`, or null.
    Group const* _GetGroup(std::string const& name) const;

    std::vector<std::unique_ptr<Group>> m_groups; ///< groups in document order
};

/// Reads a description from the whole document. An empty buffer gives a
/// database without groups; null when the XML layer reports failure. Malformed
/// XML throws TrevSDK::FileIO::MSAXError::MParse. Display texts are translated
/// through the document's dictionary before it returns.
std::unique_ptr<Database> ParseDatabase(std::vector<unsigned char> const& bytes);

/// Diagnostic dump of the description to standard error, one line per entry.
void LogDatabase(Database const& database);
void LogEntry(IEntry const& entry, int depth);

} // namespace MetaParameters
