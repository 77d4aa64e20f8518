// Reading and writing the build project and its data instances.

#include "am/build/BuildProjectSax.h"

#include "am/buildparams/fdm/TotalStrategySax.h"
#include "fileio/sax/MSAXReader.h"
#include "fileio/sax/MSAXTagWriter.h"
#include "fileio/sax/MSAXWriter.h"
#include "slices/slicedata/M2DSliceStackSax.h"

namespace FDMProcessing
{
namespace
{
using GenericBuildParameters::Units;
using GenericBuildParametersFDM::TotalStrategy;
using GenericBuildParametersFDM::TotalStrategySax;

// Values are written in internal units, and both HandleTag methods read them with the same
// setting. The two sides must change together or stored strategies would be misread.
bool WriteStrategy(MSAXWriter& writer, TotalStrategy const& strategy)
{
    MSAXTagWriter tag(writer, "Parameters");
    // The handler only reads the strategy when writing.
    TotalStrategySax sax(const_cast<TotalStrategy*>(&strategy), Units::Internal);
    return sax.Write(writer);
}

bool WriteStack(MSAXWriter& writer, char const* name, boost::shared_ptr<M2DSliceStack> const& stack)
{
    // A missing stack writes no tag and counts as success. On reading, the member is then left
    // untouched, so null and an empty stack remain distinct.
    if (!stack)
        return true;
    MSAXTagWriter tag(writer, name);
    MSaxM2DSliceStack sax(stack.get());
    return sax.Write(writer);
}

void ReadStack(MSAXReader& reader, boost::shared_ptr<M2DSliceStack>& member)
{
    // The new stack replaces the old one before its content is read. The handler fills it through
    // a raw pointer, so the member must keep holding it until the tag ends.
    member.reset(new M2DSliceStack());
    reader.PushTagHandlerHelper(new MSaxM2DSliceStack(member.get()));
}
} // namespace

bool DataInstanceSax::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (m_read == nullptr)
        return false;
    if (tag == "Parameters")
        reader.PushTagHandlerHelper(new TotalStrategySax(&m_read->m_strategy, Units::Internal));
    else if (tag == "Slices")
        ReadStack(reader, m_read->m_slices);
    else if (tag == "SlicesSupport")
        ReadStack(reader, m_read->m_slicesSupport);
    else if (tag == "Toolpath")
        ReadStack(reader, m_read->m_toolpath);
    else if (tag == "ToolpathSupport")
        ReadStack(reader, m_read->m_toolpathSupport);
    else
        return false;
    return true;
}

bool DataInstanceSax::Write(MSAXWriter& writer) const
{
    if (m_write == nullptr)
        return false;
    bool ok = WriteStrategy(writer, m_write->m_strategy);
    // The write stands left of `&& ok`, so it runs even after an earlier failure; the other order
    // would skip the remaining stacks.
    ok = WriteStack(writer, "Slices", m_write->m_slices) && ok;
    ok = WriteStack(writer, "SlicesSupport", m_write->m_slicesSupport) && ok;
    ok = WriteStack(writer, "Toolpath", m_write->m_toolpath) && ok;
    ok = WriteStack(writer, "ToolpathSupport", m_write->m_toolpathSupport) && ok;
    return ok;
}

// Instances reach the project only when this handler is destroyed. Until then they stay in
// `m_reading`, and a caller that looks at the project earlier does not find them.
BuildProjectSax::~BuildProjectSax()
{
    if (m_read == nullptr)
        return;
    for (DataInstance& instance : m_reading)
        m_read->m_instances.push_back(std::move(instance));
}

bool BuildProjectSax::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (m_read == nullptr)
        return false;
    if (tag == "Parameters")
        reader.PushTagHandlerHelper(new TotalStrategySax(&m_read->m_strategy, Units::Internal));
    else if (tag == "Instances")
    {
        // No handler is pushed here, so the nested Instance tags arrive at this same method. The
        // project's former instances are dropped as soon as the tag opens.
        m_read->m_instances.clear();
        m_reading.clear();
    }
    else if (tag == "Instance")
    {
        m_reading.emplace_back();
        // The nested handler writes straight into the new element, which must not move while its
        // tag is being read.
        reader.PushTagHandlerHelper(new DataInstanceSax(&m_reading.back()));
    }
    else
        return false;
    return true;
}

bool BuildProjectSax::Write(MSAXWriter& writer) const
{
    if (m_write == nullptr)
        return false;
    bool ok = WriteStrategy(writer, m_write->m_strategy);
    // Without the Instances tag, reading the result back replaces the strategy but keeps the
    // instances the project already has.
    if (!m_options.m_writeInstances)
        return ok;
    MSAXTagWriter instances(writer, "Instances");
    for (DataInstance const& instance : m_write->m_instances)
    {
        MSAXTagWriter tag(writer, "Instance");
        ok = DataInstanceSax(&instance).Write(writer) && ok;
    }
    return ok;
}

} // namespace FDMProcessing
