#include "am/common/objects/PositionMatrixProperty.h"

#include "am/common/objects/MatrixText.h"
#include "am/common/properties/PersistentPropertyCreator.h"
#include "common/filesystem/MFile.h"
#include "fileio/sax/MSAXReader.h"
#include "fileio/sax/MSAXWriter.h"

template <> std::string GetTypeOfProperty<MMTransformMatrix>(MMTransformMatrix const&)
{
    return "PositionMatrix";
}

bool WriteValueOfProperty(MMTransformMatrix const& value, MSAXWriter& writer)
{
    return writer.WriteValue(value);
}

bool HandleValueOfProperty(MMTransformMatrix& value, MSAXReader& reader)
{
    std::string const text = reader._GetCurrentData();
    if (text.empty())
        return false;
    MStreamTextIn in(text);
    in >> value;
    return !in.fail();
}

bool WriteValueOfProperty(MMTransformMatrix const& value, MFile& file)
{
    double elements[16];
    value.ConvertToDouble16(elements);
    return file.WRITE(elements, 16) == 16;
}

bool ReadValueOfProperty(MMTransformMatrix& value, MFile& file)
{
    double elements[16];
    if (TrevAM::UndoForm::RemainingBytes(file) < sizeof(elements) || file.READ(elements, 16) != 16)
        return false;
    value.MakeFromDouble16(elements);
    return true;
}

namespace
{

PersistentPropertyCreator<MMTransformMatrix> const g_position_matrix_creator;

} // namespace
