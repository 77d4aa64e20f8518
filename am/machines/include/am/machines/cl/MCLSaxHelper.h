#pragma once

class MSAXReader;
class MSAXWriter;

/// How the Concept Laser records write and read their lengths. Every length is held in internal
/// units; its element text depends on the unit mode of the calling thread:
///
///   0  an integer of internal units (the form inside property sets)
///   1  a real number of millimetres (the form of the parameter file)
///   2  a real number of inches
///
/// Any other mode writes and reads no length. The mode belongs to the thread, so a parameter file
/// saved or loaded in one thread never changes how another thread writes or reads property values.
class MCLSaxHelper
{
public:
    /// The calling thread's unit mode (0 until the thread sets another).
    static int GetUnits();
    /// Sets the calling thread's unit mode.
    static void SetUnits(int mode);

    /// Sets the calling thread's unit mode for its lifetime and restores the previous one on every
    /// way out, exceptions included.
    class ScopedUnits
    {
    public:
        explicit ScopedUnits(int mode);
        ~ScopedUnits();
        ScopedUnits(ScopedUnits const&) = delete;
        ScopedUnits& operator=(ScopedUnits const&) = delete;

    private:
        int m_previous;
    };

    /// Reads the current element as a length into `value` (internal units). False, value
    /// unchanged, when the text is empty or the mode is none of 0 to 2. In the millimetre and inch
    /// modes the product is rounded half away from zero; a result outside the signed 32-bit range of
    /// internal units (an infinite or NaN text included) throws a reading error of the structured-file
    /// persistence naming the element.
    static bool ReadLength(MSAXReader& reader, long& value);

    /// Writes the element `tag` holding `value` (internal units) in the thread's mode: an integer in
    /// mode 0, millimetres or inches with 17 significant digits in modes 1 and 2. False, nothing
    /// written, for another mode and, in modes 1 and 2, for a value outside the signed 32-bit range
    /// (which the file form cannot carry); false also when the writer fails.
    static bool WriteLength(MSAXWriter& writer, char const* tag, long value);
};
