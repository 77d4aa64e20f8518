/*
 * Supplies the RUVO tests with a ready-made job, block tagging and text helpers. MakeRuvoJob
 * builds parts whose indices point at the parameter sets it adds afterwards, and Tag gives a block
 * the model and field indices that the slices tests later look for in the written job. ReadText
 * and WriteText let a test alter a written description before reading it back, while XPath queries
 * one through xmllint, with Quoted keeping both arguments intact on the command line.
 */
#pragma once

// RUVO jobs and description helpers for the RUVO tests.

#include "JobFileTestSupport.h"

#include "am/jobfile/ruvo/Job.h"
#include "am/jobfile/ruvo/JobSax.h"
#include "am/jobfile/ruvo/JobSlices.h"

#include <fstream>
#include <sstream>

namespace RuvoTest
{

using namespace JobFileTest;
namespace R = TrevAM::RUVO;
using IVT = TrevAM::BuildJob::InternalVectorType;

inline std::string Quoted(std::string const& text)
{
    std::string quoted = "'";
    // A quote can't be escaped inside single quotes, so each one closes the string, adds an
    // escaped quote and opens it again: it's becomes 'it'\''s'.
    for (char const c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

inline std::string XPath(std::string const& file, std::string const& expression)
{
    auto const result = TrevTest::RunTool("xmllint --xpath " + Quoted(expression) + " " + Quoted(file));
    // A failed run comes back as text, so a comparison in the calling test fails and shows the
    // tool's output.
    if (result.status != 0)
        return "<xmllint failed: " + result.output + ">";
    std::string text = result.output;
    // Trailing newlines are dropped so that callers can compare with the bare value.
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

inline std::string ReadText(std::string const& path)
{
    // Binary mode keeps line endings as they are, here and in WriteText, so an edited copy differs
    // only where the test changed it.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void WriteText(std::string const& path, std::string const& text)
{
    // The temporary stream is closed at the end of this statement, so the text can be read back as
    // soon as the function returns.
    std::ofstream(path, std::ios::binary) << text;
}

/// A block type info of a slice type with flags, a model index and a scan field.
inline M2DSliceVectorTypeInfo& Tag(M2DSliceVectorTypeInfo& info, e2DSliceVectorType type, long model,
                                   long field = -1)
{
    info.SetType(type);
    // A negative model or field leaves that index untouched rather than storing -1.
    if (model >= 0)
        info.SetIndex(e2DSliceVectorTypeIndexModel, model);
    if (field >= 0)
        info.SetIndex(e2DSliceVectorTypeIndexScanArea, field);
    return info;
}

/// A RUVO job of `parts` parts named "part<i>", two parameter sets (Hatching, Border), each part using
/// set 0 for hatching (132) and set 1 for borders (36).
inline std::unique_ptr<R::Job> MakeRuvoJob(std::size_t parts)
{
    auto job = std::make_unique<R::Job>();
    for (std::size_t i = 0; i < parts; ++i)
    {
        R::Part& part = *job->GetPart(std::size_t(job->AddDefaultPart()));
        part.Name = "part" + std::to_string(i);
        part.ParameterSetIndices[IVT::Hatching] = 0;
        part.ParameterSetIndices[IVT::Border] = 1;
    }
    // The order matters: Hatching has to become set 0 and Border set 1, because the parts above
    // already refer to them by those numbers.
    for (IVT::eVectorType type : {IVT::Hatching, IVT::Border})
    {
        R::ParameterSet& set = *job->GetParameterSet(std::size_t(job->AddDefaultParameterSet()));
        set.Type = type;
        set.Name = TrevAM::BuildJob::InternalVectorTypeConversion::TypeToString(type);
        // The count already includes the set just added, so the first value is 1 for Hatching and
        // 2 for Border.
        set.LaserSets.push_back(
            R::ParameterSet::LaserSet{std::int64_t(job->GetNumParameterSets()), 200.0, 0.08});
    }
    job->SetJobId("J-116");
    job->GetGeneralInfo()->BuildStyle = "Fine";
    job->GetGeneralInfo()->Material = "Ti64";
    job->GetGeneralInfo()->SetGeneralParameters(80, 200, 150, 2, 0.1);
    job->SetScanFields({{0, "left"}, {1, "right"}});
    job->SetLasers({{0, "L0"}, {1, "L1"}});
    job->GetRecoatingRanges().Ranges.push_back(R::RecoatingRange{0, 10, 2, 1, 2, 3});
    job->SetRecoatingTime(12.5);
    return job;
}

} // namespace RuvoTest
