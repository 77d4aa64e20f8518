#pragma once
// The structured-file form of a build project and of its data instances: strategies with distances
// as integers in internal units, stacks in their own element form.

#include "am/build/BuildProject.h"

#include "fileio/sax/ISAXPersist.h"

#include <deque>
#include <string>

class MSAXReader;
class MSAXWriter;

namespace FDMProcessing
{

/// "Parameters", then "Slices", "SlicesSupport", "Toolpath", "ToolpathSupport" for the stacks that
/// exist, inside the element the caller opened.
class DataInstanceSax : public ISAXPersistHelper
{
public:
    explicit DataInstanceSax(DataInstance* instance) : m_read(instance) {}
    explicit DataInstanceSax(DataInstance const* instance) : m_write(instance) {}

    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    /// False when the strategy's or a stack's writer fails.
    bool Write(MSAXWriter& writer) const override;

private:
    DataInstance* m_read = nullptr;
    DataInstance const* m_write = nullptr;
};

/// "Parameters", then (with the write-instances option) "Instances" holding one "Instance" each.
class BuildProjectSax : public ISAXPersistHelper
{
public:
    struct Options
    {
        explicit Options(bool writeInstances) : m_writeInstances(writeInstances) {}
        bool m_writeInstances;
    };

    explicit BuildProjectSax(BuildProject* project) : m_read(project), m_options(true) {}
    BuildProjectSax(BuildProject const* project, Options const& options)
        : m_write(project), m_options(options)
    {
    }

    /// Appends the instances read to the project's list.
    ~BuildProjectSax() override;

    /// "Instances" empties the instance list; each "Instance" appends one.
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    /// False when the strategy's or an instance's writer fails.
    bool Write(MSAXWriter& writer) const override;

private:
    BuildProject* m_read = nullptr;
    BuildProject const* m_write = nullptr;
    Options m_options;
    // The instances being read. The reader keeps the handlers of their strategies until every handler
    // has finished after the whole file (some write their values then), so the instances stay where
    // those handlers found them until this handler goes; growing the project's list would move them.
    std::deque<DataInstance> m_reading;
};

} // namespace FDMProcessing
