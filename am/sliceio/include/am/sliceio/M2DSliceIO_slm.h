#pragma once

#include "am/sliceio/M2DSliceIO_mtt.h"

#include <boost/property_tree/ptree_fwd.hpp>

#include <string>
#include <vector>

// The SLM layer file of laser-melting machines: file-type code 47 (plain) and 48 (the compressed container,
// whose plain file inside names itself "MTT-Layerfile"). It is the MTT layer file (version 1.10) with more in
// it: every text but the identification and the time stamp is UTF-16 (ill-formed UTF-8 left out), the header
// carries a file history with the local time of writing, the used material and, given a material database,
// the generating parameters of the build strategies the models use; models name their build strategy, build
// styles their laser index and name.
//
// Writing: the models come from the sources as for the MTT file, with "SLMBuildStrategyName" and
// "SLMBuildStrategyComment" (or the defaults of the header texts) and the top layer z / thickness + 1 of the
// part's last slice; a part source with thickness 0 or without slices fails the header. A layer's slices
// whose first vector block is flagged IsRecoating are written as a second layer section at the same z. A
// border block flagged IsBlockedPath names its model and build style in items of their own and carries the
// build parameters (speed and power times their factors) of the matching build style of the header.
//
// Reading is the MTT reader with the SLM table of vector types; blocked-path polygons come back with their
// model, build style and IsBlockedPath.
class M2DSliceIO_slm : public M2DSliceIO_mtt
{
public:
    // The texts of the header, all empty unless set.
    struct HeaderTexts
    {
        std::string firstHistory;
        std::string secondHistory;
        std::string materialDatabase; // the whole XML text of a material database
        std::string usedMaterialName;
        std::string usedMaterialComment;
        std::string defaultStrategyName;
        std::string defaultStrategyComment;
    };

    static constexpr char const* SlmFileId = "SLM-Layerfile";
    // Elements of a material database nested deeper than this fail its parse.
    static constexpr int MaxDatabaseDepth = 64;

    explicit M2DSliceIO_slm(bool compressed = false);
    ~M2DSliceIO_slm() override;

    void SetHeaderTexts(HeaderTexts const& texts) { m_texts = texts; }
    HeaderTexts const& GetHeaderTexts() const { return m_texts; }

    // The vector type of a build style ID as the SLM file means it.
    static e2DSliceVectorType _GetVectorTypeFromBuildStyleId(long id);
    // The size of a UTF-16 text item's content: 2 x code units + 2.
    static long long _Utf16Size(std::u16string const& text)
    {
        return 2 * static_cast<long long>(text.size()) + 2;
    }
    // The content size of an item 13 of the header.
    static long long _CalcBuildStyleSectionSize(BuildStyle const& style);
    // The content size of an item 32 (the build parameters of a blocked path); with `whole` its ID and size
    // too.
    static long long _CalcExtraBuildStyleSectionSize(BuildStyle const& style, bool whole);
    // Parses a material database into a property tree (elements as nodes, attributes under "<xmlattr>",
    // comments as "<xmlcomment>", text joined and kept as it is); false with a reason for a text that is not
    // well-formed or nests deeper than MaxDatabaseDepth.
    static bool _ParseMaterialDatabase(std::string const& xml, boost::property_tree::ptree& tree,
                                       std::string& error);

protected:
    bool _WriteHeader(std::vector<ISource2DSlices const*> const& sources) override;
    bool _WriteLayer(std::vector<ISource2DSlices const*> const& sources, long z,
                     M2DSliceConstDataItems const& items) override;
    bool _TakePartSource(ModelInfoMap& model, ISource2DSlices const* source,
                         std::vector<ISource2DSlices const*> const& sources) override;
    long long _CalcVectorBlockSectionSize(VectorBlockExtract const& piece, long long m,
                                          long long p) const override;
    bool _WritePiece(VectorBlockExtract const& piece, long long m, long long p, long long size,
                     long long& count) override;
    e2DSliceVectorType _VectorTypeOf(long id) const override { return _GetVectorTypeFromBuildStyleId(id); }
    std::unique_ptr<M2DSliceIO_mtt> _NewLayerReader() const override;

    // --- header ---
    // A UTF-16 text item: the UTF-8 text without its ill-formed sequences.
    bool _WriteUtf16Item(long long id, std::string const& text, long long& count);
    bool _WriteUtf16Text(std::u16string const& text, long long& count);
    bool _WriteFileHistorySection(long long& count);
    bool _WriteModelSection(ModelInfoMap const& model, long long& count);
    bool _WriteBuildStyleSection(BuildStyle const& style, long long& count);

    // --- generating parameters ---
    // Writes item 41 when the material database is set; false with a reason.
    bool _WriteGeneratingParametersSection(long long& count);
    bool _WriteGeneratingParametersSectionTag(std::string const& name,
                                              boost::property_tree::ptree const& node, long long& count);
    bool _writeGeneratingParameterSectionValue(std::u16string const& value, std::u16string const& name,
                                               std::u16string const& third, long long& count);
    bool _isNamedStrategyUsed(std::string const& name) const;

    // --- layers ---
    // The build style of the header's first model of that ID whose ID is `styleId`, or none.
    BuildStyle const* _GetBuildStyle(long long modelId, long long styleId) const;
    bool _WriteExtraBuildStyleSection(BuildStyle const& style, long long& count);

private:
    HeaderTexts m_texts;
};
