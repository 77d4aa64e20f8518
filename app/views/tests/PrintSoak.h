#pragma once
// A long print of a generated G-code file through the real program and build processor to the scripted
// printer, which corrupts a share of the lines it gets, while the user imports and deletes parts and moves
// the layer slider of the preview. What the run measured, for the scenario's checks and the benchmark's
// figures.

#include <cstddef>
#include <string>

namespace ViewsTest
{

struct PrintSoakFigures
{
    std::size_t lines = 0;       ///< moves in the printed file
    std::size_t accepted = 0;    ///< moves the printer accepted
    std::string order;           ///< empty when each move arrived exactly once and in order; else the first fault
    int printEnds = 0;           ///< times the printer state left printing
    std::string jobError;        ///< what the print job ended with; empty when it ended well
    double seconds = 0;          ///< from the start of the print to its end
    std::size_t resends = 0;     ///< numbered lines the printer got more than once (the corrupted ones sent again)
    double referenceSeconds = 0; ///< when the reference memory was read, seconds into the print
    long programReferenceKiB = 0;
    long programEndKiB = 0;
    long buildProcessorReferenceKiB = 0;
    long buildProcessorEndKiB = 0;
    int importCycles = 0;        ///< imports of two parts, each followed by their deletion
    int sliderMoves = 0;         ///< clicks on the layer slider that changed the layer shown
    std::size_t deletedParts = 0;     ///< parts the user deleted
    std::size_t deletedPartsKept = 0; ///< of them, those still held by anything once the operations ended
};

/// Runs the real program: a box sliced and its preview shown, the scripted printer (corrupting `corruption` of
/// the lines) connected, then a file of `lines` moves printed as it is while parts are imported and deleted
/// and the layer slider moves. The reference memory is read at the end of the first import cycle after a
/// minute of printing, or once the printer has accepted `referenceShare` of the file if that comes first;
/// the end memory once the print and the last cycle ended. Fatal failures are recorded in the running test.
PrintSoakFigures RunPrintSoak(std::size_t lines, double corruption, double referenceShare = 1.0);

/// The figures in one line, for the log of a run.
std::string Describe(PrintSoakFigures const& figures);

} // namespace ViewsTest
