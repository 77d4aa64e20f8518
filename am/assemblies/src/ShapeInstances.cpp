/*
 * Places shapes in space: each instance joins a shape with a position matrix, and a list object
 * holds the instances. The XML carries just the positions, so instances that are read back all
 * refer to the list's own shape. Code here that changes m_position directly calls
 * _OnPositionChanged afterwards.
 */
#include "am/assemblies/Shape.h"

#include "am/common/objects/MatrixText.h"
#include "fileio/sax/MSAXReader.h"
#include "fileio/sax/MSAXWriter.h"

#include <algorithm>

namespace TrevAM
{

// The shape is borrowed and must outlive the instance.
ShapeInstance::ShapeInstance(Shape* shape) : m_shape(shape) {}

// m_shape is taken from m_owner because the parameter has been moved from by then; this needs
// m_owner to be declared before m_shape.
ShapeInstance::ShapeInstance(std::shared_ptr<Shape> shape) : m_owner(std::move(shape)), m_shape(m_owner.get())
{
}

// The offsets are in the same integer units as the shape's extremes and become a matrix, so the
// move combines with the existing position as TransForm does.
void ShapeInstance::Translate(std::int64_t dx, std::int64_t dy, std::int64_t dz)
{
    MMTransformMatrix translation;
    translation.MakeTranslation(
        MMPoint3d<double>(static_cast<double>(dx), static_cast<double>(dy), static_cast<double>(dz)));
    m_position.PreMultiply(translation);
    _OnPositionChanged();
}

// A null matrix leaves the position alone, yet _OnPositionChanged still runs.
void ShapeInstance::TransForm(MMTransformMatrix const* m, bool inverse)
{
    if (m != nullptr)
    {
        if (inverse)
        {
            // Inverts a copy, as the caller's matrix is const.
            MMTransformMatrix inverted(*m);
            inverted.Invert();
            m_position.PreMultiply(inverted);
        }
        else
            m_position.PreMultiply(*m);
    }
    _OnPositionChanged();
}

// Compares the upper 3 by 3 elements and so ignores translation. The comparison is exact: even a
// tiny rounding difference counts as another orientation.
bool ShapeInstance::HasSameOrientationAs(ShapeInstance const& other) const
{
    for (unsigned short row = 0; row < 3; ++row)
        for (unsigned short column = 0; column < 3; ++column)
            if (m_position.GetElement(row, column, false) != other.m_position.GetElement(row, column, false))
                return false;
    return true;
}

// A new list starts with one instance, not empty, even when shape is null.
ShapeInstances::ShapeInstances(Shape* shape) : m_shape(shape)
{
    AddShapeInstance();
}

ShapeInstances::~ShapeInstances()
{
    _Clear();
}

ShapeInstance* ShapeInstances::AddShapeInstance()
{
    return AddShapeInstance(m_shape);
}

ShapeInstance* ShapeInstances::AddShapeInstance(Shape* shape)
{
    m_instances.push_back(boost::shared_ptr<ShapeInstance>(new ShapeInstance(shape)));
    return m_instances.back().get();
}

// With this overload the instance shares ownership, so the shape lives at least as long as the
// instance.
ShapeInstance* ShapeInstances::AddShapeInstance(std::shared_ptr<Shape> shape)
{
    m_instances.push_back(boost::shared_ptr<ShapeInstance>(new ShapeInstance(std::move(shape))));
    return m_instances.back().get();
}

// Finds the entry by address, not by equal contents, and does nothing if it isn't in the list. The
// reference may be dangling after the call, since the list's hold on the instance is gone.
void ShapeInstances::RemoveShapeInstance(ShapeInstance& instance)
{
    auto found =
        std::find_if(m_instances.begin(), m_instances.end(),
                     [&](boost::shared_ptr<ShapeInstance> const& entry) { return entry.get() == &instance; });
    if (found != m_instances.end())
        m_instances.erase(found);
}

// Releases the instances from the last added to the first.
void ShapeInstances::_Clear()
{
    while (!m_instances.empty())
        m_instances.pop_back();
}

bool ShapeInstances::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (tag != "Instance")
        return false;
    // The instance joins the list before its contents are read, so an element without a Position
    // still adds one at its initial position.
    reader.PushTagHandlerHelper(new ShapeInstanceSax(AddShapeInstance()));
    return true;
}

// Writes one element per instance in list order and carries on after a failure, so the tags stay
// paired.
bool ShapeInstances::Write(MSAXWriter& writer) const
{
    bool ok = true;
    for (auto const& instance : m_instances)
    {
        ok = writer.WriteStartTag("Instance") && ok;
        ok = ShapeInstanceSax(instance.get()).Write(writer) && ok;
        ok = writer.WriteEndTag("Instance") && ok;
    }
    return ok;
}

bool ShapeInstanceSax::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (tag != "Position")
        return false;
    // Reads into a copy, so a failed read returns false with the instance's position unchanged.
    MMTransformMatrix position = m_instance->GetPosition();
    if (!reader.ReadValue(position))
        return false;
    m_instance->SetPosition(position);
    return true;
}

// The value stands directly inside the Position element, where HandleTag reads it as one matrix.
bool ShapeInstanceSax::Write(MSAXWriter& writer) const
{
    bool ok = writer.WriteStartTag("Position");
    ok = writer.WriteValue(m_instance->GetPosition()) && ok;
    return writer.WriteEndTag("Position") && ok;
}

} // namespace TrevAM
