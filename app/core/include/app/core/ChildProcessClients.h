#pragma once
// The profile-editor client as far as the application core uses it today: it starts no child yet; stopping
// it is recorded, and it keeps the printers it was asked to show.

#include <memory>
#include <string>
#include <vector>

/// A client of one child process.
class ProcessStubBase
{
public:
    /// `stopJournal`, when given, receives `name` at each stop (the order in which clients stop).
    explicit ProcessStubBase(std::string name, std::shared_ptr<std::vector<std::string>> stopJournal = nullptr);
    virtual ~ProcessStubBase();
    ProcessStubBase(ProcessStubBase const&) = delete;
    ProcessStubBase& operator=(ProcessStubBase const&) = delete;

    /// Stops the child and waits until it ended; nothing when none runs.
    virtual void _StopAndWaitForExit();
    bool IsStopped() const { return _stopped; }
    std::string const& GetName() const { return _name; }

private:
    std::string _name;
    std::shared_ptr<std::vector<std::string>> _stopJournal;
    bool _stopped = false;
};

/// The profile-editor client: the editor is started only on demand.
class QuillmarkStub : public ProcessStubBase
{
public:
    using ProcessStubBase::ProcessStubBase;
    /// Shows the profile editor for `printer`.
    void ShowEditor(std::string const& printer) { _shown.push_back(printer); }
    /// Tells the editor which printer is selected.
    void SendSelectedPrinter(std::string const& printer) { _selected = printer; }
    std::vector<std::string> const& GetShownEditors() const { return _shown; }

private:
    std::vector<std::string> _shown;
    std::string _selected;
};
