/*
 * Runs a fake printer as a child process for as long as one object lives. The constructor makes a
 * scratch folder, starts the Python script with its record file in there, and keeps the pid and
 * port that come back. Recorded reads that file afresh, so it has to be called before the
 * destructor, which stops the process and then removes the folder.
 */
#pragma once

// Starts tools/fake_printer.py on a pseudo-terminal and reads what it recorded.

#include "SpawnFakePrinter.h"
#include "server/printer/IPrinterCommunication.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <utility>
#include <unistd.h>
#include <vector>

namespace PrinterTest
{

// Short waits against the fake printer, so that lost replies cost little.
inline Fabrivo::Printer::CommunicationTimings QuickTimings()
{
    Fabrivo::Printer::CommunicationTimings t;
    t.replyWaitMs = 20;
    t.handshakeReadMs = 1000;
    return t;
}

/// A fresh folder of this test process in TEST_TMPDIR or the test binary's folder.
inline std::string ScratchDir(std::string const& name)
{
    char const* base = std::getenv("TEST_TMPDIR");
    // An empty TEST_TMPDIR counts as unset. The pid keeps test processes that run side by side
    // apart: "a" in process 4711 becomes a-4711.
    std::filesystem::path const dir = std::filesystem::path(base != nullptr && *base != '\0' ? base : TREV_TEST_BINARY_DIR) /
                                      (name + "-" + std::to_string(::getpid()));
    std::error_code error;
    std::filesystem::remove_all(dir, error);
    // create_directories also returns false when the folder exists, so an old one that could not
    // be removed is reported too.
    if (!std::filesystem::create_directories(dir, error))
        ADD_FAILURE() << "cannot make " << dir << ": " << error.message();
    return dir.string();
}

class FakePrinter
{
public:
    explicit FakePrinter(std::string const& name, std::vector<std::string> options = {})
        : _dir(ScratchDir(name)), _record(_dir + "/record.txt")
    {
        std::vector<std::string> args = {TREV_PYTHON3, std::string(PRINTER_TEST_TOOLS) + "/fake_printer.py",
                                         "--fixture", _dir, "--record", _record};
        args.insert(args.end(), options.begin(), options.end());
        auto spawned = SpawnFakePrinter(std::move(args));
        _pid = spawned.pid;
        _port = std::move(spawned.port);
    }
    ~FakePrinter()
    {
        Kill();
        std::error_code error;
        std::filesystem::remove_all(_dir, error);
    }

    void Kill()
    {
        if (_pid > 0)
        {
            ::kill(_pid, SIGTERM);
            int status = 0;
            ::waitpid(_pid, &status, 0);
            // waitpid has released the pid, which the system may reuse, so the destructor's second
            // call must find nothing to signal.
            _pid = -1;
        }
    }

    std::string const& Port() const { return _port; }
    std::string Sys() const { return _dir + "/sys"; }
    std::string Dev() const { return _dir + "/dev"; }

    /// The commands the printer accepted, in order.
    std::vector<std::string> Recorded() const
    {
        std::ifstream in(_record);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

private:
    // Must stay declared before _record, whose initialiser reads it.
    std::string _dir;
    std::string _record;
    std::string _port;
    pid_t _pid = -1;
};

} // namespace PrinterTest
