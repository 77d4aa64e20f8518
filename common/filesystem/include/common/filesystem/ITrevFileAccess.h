#pragma once

/// A process-wide hook an application may install with
/// MFile::SetFileAccessReporter to allow or refuse opening files and to hear of
/// write faults. No library installs one.
class ITrevFileAccess
{
public:
    virtual ~ITrevFileAccess() = default;

    /// Asked before an open when UsesRequestAccess() is false; non-zero refuses.
    virtual int CheckAccess(char const* path, bool forReading) = 0;
    /// Asked before an open when UsesRequestAccess() is true; false refuses.
    virtual bool RequestAccess(char const* path, bool forReading) = 0;
    /// Which of the two checks an open asks.
    virtual bool UsesRequestAccess() = 0;
    /// Told when a file that was written is closed after a write fault (the int is 0).
    virtual void ReportWriteFailure(char const* path, int code) = 0;
};
