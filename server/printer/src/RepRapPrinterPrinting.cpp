/*
 * Prints a G-code file from a thread of its own, reading the answer to a line before the next goes
 * out. Run copies the lines and starts PrintingWork; Pause, Resume and QuitPrintingThread set
 * m_request under m_printMutex (1 park, 2 return, 3 end) and wait on m_replyCondition, while the
 * thread looks at the request between two lines. However the loop ends, OnPrintingDone clears
 * m_printing, which QuitPrintingThread awaits before it joins.
 */
#include "RepRapPrinter.h"

#include "GCodeFile.h"

#include "server/printer/PrinterIO.h"
#include "server/printer/RepRapHelpers.h"

#include <chrono>
#include <cstdio>
#include <exception>

namespace Fabrivo::Printer
{

namespace
{

std::string Number(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

} // namespace

void RepRapPrinter::Run(GCodeFile* file)
{
    // The earlier thread must be gone first: it reads m_lines, and assigning to a std::thread that
    // is still joinable terminates the program.
    QuitPrintingThread();
    if (file == nullptr)
        return;
    m_remainingTime = file->PrintingTime();
    m_remainingFilament = file->Filament();
    m_file = file;
    m_lines.clear();
    file->CopyLines(m_lines);
    m_abortRead = false;
    std::unique_lock<std::mutex> lock(m_printMutex);
    m_request = 0;
    m_printStarted = false;
    m_printingThread = std::thread([this] { PrintingWork(); });
    // A short print may be over already when this thread wakes, hence a flag of its own.
    m_replyCondition.wait(lock, [this] { return m_printStarted; });
}

void RepRapPrinter::QuitPrintingThread()
{
    if (m_printingThread.joinable() && m_printing)
    {
        std::unique_lock<std::mutex> lock(m_printMutex);
        m_request = 3;
        m_abortRead = true;
        m_continueCondition.notify_all();
        m_replyCondition.wait(lock, [this] { return !m_printing.load(); });
    }
    // A print that ended by itself leaves its thread joinable, so the join is needed even when
    // m_printing is already false.
    if (m_printingThread.joinable())
        m_printingThread.join();
    m_abortRead = false;
    if (GetState() == EState::Printing || GetState() == EState::Paused)
        SetState(EState::Idle);
}

void RepRapPrinter::Stop()
{
    QuitPrintingThread();
}

void RepRapPrinter::StopEmergency()
{
    // At once, not after the printing thread has finished its current wait (a heating wait lasts
    // minutes): the firmware's emergency parser acts on it immediately.
    WriteRaw("M112\n");
    QuitPrintingThread();
}

void RepRapPrinter::Pause()
{
    std::unique_lock<std::mutex> lock(m_printMutex);
    if (GetState() != EState::Printing || !m_printing)
        return;
    m_request = 1;
    // Besides the parked head, a replaced request or the end of the print also ends the wait.
    m_replyCondition.wait(lock, [this] { return m_request != 1 || !m_printing || GetState() == EState::Paused; });
}

void RepRapPrinter::Resume()
{
    std::unique_lock<std::mutex> lock(m_printMutex);
    if (GetState() != EState::Paused)
        return;
    m_request = 2;
    m_continueCondition.notify_all();
    // OnResume notifies as well, but m_request is still 2 then; the wait goes on until
    // PrintingWork has set it back to 0 or the print is over.
    m_replyCondition.wait(lock, [this] { return m_request != 2 || !m_printing; });
}

std::string RepRapPrinter::SendPlain(std::string const& text)
{
    Write(text.c_str(), 1000);
    return ReadResponse(0, 0);
}

void RepRapPrinter::OnPrintingPreview()
{
    ClearAsyncCommands();
    {
        std::lock_guard<std::mutex> lock(m_printMutex);
        m_printing = true;
        m_printStarted = true;
    }
    m_replyCondition.notify_all();
    {
        // Both start over together, because the first kept line has the number m_droppedLines + 1
        // and a rewind counts from there.
        std::lock_guard<std::mutex> lock(m_historyMutex);
        m_droppedLines = 0;
        m_history.clear();
    }
    m_analyzer = std::make_unique<GCodeAnalyzer>();
    for (char const* text : {"M999\n", "G90\n", "G28 X0\n", "G28 Y0\n", "G28 Z0\n"})
        SendPlain(text);
    // Sets the firmware's line counter to 0, so that the file's first line, sent as number 1, is
    // the one it expects.
    SendPlain(RepRapHelpers::NormaliseCommand("M110 N0", 0));
    m_lastTemperatureTime = long(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

unsigned RepRapPrinter::SendCommand(std::string const& text, int lineNumber, long answerMs)
{
    std::string command = text;
    while (!command.empty() && (command.back() == '\n' || command.back() == '\r'))
        command.pop_back();
    std::string const line = RepRapHelpers::NormaliseCommand(command, lineNumber);
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (m_onSent)
            m_onSent(line.c_str());
    }
    if (Write(line.c_str(), 1000) != int(line.size()))
        return 0;
    {
        std::lock_guard<std::mutex> lock(m_historyMutex);
        if (m_history.size() > m_historyLimit)
        {
            m_history.pop_front();
            ++m_droppedLines;
        }
        m_history.push_back({line, answerMs, 0});
    }
    return CheckCommandType(command);
}

int RepRapPrinter::CheckAnswer(std::string const& answer)
{
    if (!answer.empty())
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (m_onResponse)
            m_onResponse(answer.c_str());
    }
    return ResendRequest(answer);
}

std::vector<std::string> RepRapPrinter::_GetHistory() const
{
    std::lock_guard<std::mutex> lock(m_historyMutex);
    std::vector<std::string> lines;
    for (HistoryLine const& line : m_history)
        lines.push_back(line.text);
    return lines;
}

std::uint64_t RepRapPrinter::_GetDroppedLines() const
{
    std::lock_guard<std::mutex> lock(m_historyMutex);
    return m_droppedLines;
}

void RepRapPrinter::PrintingWork()
{
    SetState(EState::Printing);
    OnPrintingPreview();
    std::size_t const count = m_lines.size();
    std::size_t next = 0;     // index of the line to send; its number is index + 1
    std::size_t followed = 0; // lines the analyser has followed (a resent line is not followed again)
    std::vector<long> durations(count, 0);
    bool complete = false;
    while (true)
    {
        bool stop = false;
        {
            std::unique_lock<std::mutex> lock(m_printMutex);
            while (m_connected)
            {
                if (m_request == 2)
                {
                    lock.unlock();
                    OnResume();
                    lock.lock();
                    m_request = 0;
                    m_replyCondition.notify_all();
                }
                else if (m_request == 1)
                {
                    lock.unlock();
                    OnPause();
                    lock.lock();
                    // A Resume that came before this wait has already changed m_request, so the
                    // predicate passes at once. The loop then looks again: 2 returns the head, 3
                    // leads to the stop test.
                    m_continueCondition.wait(lock, [this] { return m_request != 1; });
                    continue;
                }
                break;
            }
            stop = m_request == 3 || !m_connected;
        }
        if (stop)
            break;
        if (next >= count)
        {
            complete = true;
            break;
        }

        long const now = long(std::chrono::duration_cast<std::chrono::milliseconds>(
                                  std::chrono::steady_clock::now().time_since_epoch())
                                  .count());
        if (m_temperatureMonitor && now - m_lastTemperatureTime >= m_temperatureInterval)
        {
            // Sent without a line number, so the numbering of the file's lines is not disturbed.
            Write(m_perToolQuery > 1 ? "M105 T0\n" : "M105\n", 1000);
            OnRefreshTemperaturesAll(ReadResponse(2, 0));
        }
        {
            std::lock_guard<std::recursive_mutex> lock(m_mutex);
            if (m_onProgress)
                m_onProgress(float(next) / float(count), false);
        }

        std::string const& text = m_lines[next];
        int const number = int(next + 1);
        unsigned kind = 0;
        try
        {
            if (next == followed)
            {
                // The line's estimate is the growth of the analyser's total: from 12.5 to 12.75
                // seconds stores 250 ms.
                double const time = m_analyzer->PrintingTime();
                float const filament = m_analyzer->Filament();
                m_analyzer->ParseCommand(text);
                durations[next] = long((m_analyzer->PrintingTime() - time) * 1000.0);
                m_remainingTime = m_remainingTime - (m_analyzer->PrintingTime() - time);
                m_remainingFilament = m_remainingFilament - double(m_analyzer->Filament() - filament);
                // Raised before the send, so a line whose send throws is not counted twice when it
                // is tried again.
                ++followed;
            }
            kind = SendCommand(text, number, durations[next]);
        }
        catch (std::exception const&)
        {
            continue; // the same line again
        }

        try
        {
            std::string const answer = kind == 0 ? ReadAnswer(0) : ReadAnswerForWaitCommand(kind);
            int const resend = CheckAnswer(answer);
            if (resend >= 0 && resend != number + 1)
            {
                // Rewind: the requested line and every later one go out again, in order.
                std::lock_guard<std::mutex> lock(m_historyMutex);
                std::uint64_t const oldest = m_droppedLines + 1;
                if (resend < int(oldest) || resend > number || resend < 1)
                    break; // a line the history no longer holds: the print cannot go on
                m_history.resize(std::size_t(resend) - oldest);
                next = std::size_t(resend) - 1;
                continue;
            }
        }
        catch (std::exception const&)
        {
        }
        ++next;
    }
    OnPrintingDone(complete);
}

void RepRapPrinter::OnPrintingDone(bool complete)
{
    if (complete && m_connected)
    {
        for (char const* text : {"G91\n", "G1 Z10 F800\n", "M104 S0\n", "M140 S0\n", "M105\n"})
            SendPlain(text);
    }
    // Over, whether complete or not: the printer is idle again (a lost one stays disconnected).
    SetState(EState::Idle);
    {
        // The callback runs on the printing thread while m_printing is still set, so it must not
        // call Run or Stop, which would wait for that flag forever.
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        float const result = complete && m_connected ? 1.0f : -1.0f;
        if (m_onProgress)
            m_onProgress(result, true);
    }
    {
        std::lock_guard<std::mutex> lock(m_printMutex);
        m_printing = false;
    }
    m_replyCondition.notify_all();
}

void RepRapPrinter::OnPause()
{
    // Saved before the lift. The offsets are taken off because OnResume sends these values as G1
    // and G92 arguments: X 120 with offset 20 is kept as 100.
    m_parkRelative = m_analyzer->Relative();
    m_parkX = m_analyzer->X() - m_analyzer->OffsetX();
    m_parkY = m_analyzer->Y() - m_analyzer->OffsetY();
    m_parkZ = m_analyzer->Z() - m_analyzer->OffsetZ();
    m_parkE = m_analyzer->E() - m_analyzer->OffsetE();
    m_parkFeed = m_analyzer->FeedRate();
    // G4 P0 lets buffered moves finish before the 10 mm lift. The printer stays in relative mode,
    // which OnResume undoes first.
    for (char const* text : {"G4 P0\n", "G91\n", "G1 Z10 F800\n"})
        SendPlain(text);
    SetState(EState::Paused);
    m_replyCondition.notify_all();
}

void RepRapPrinter::OnResume()
{
    ClearAsyncCommands();
    SendPlain("G90\n");
    // X and Y return while the head is still lifted and Z comes down afterwards, so the nozzle
    // does not drag across the part.
    SendPlain("G1 X" + Number(m_parkX) + " Y" + Number(m_parkY) + " F" + Number(800) + "\n");
    SendPlain("G1 Z" + Number(m_parkZ) + " F" + Number(400) + "\n");
    // G92 sets the extruder position without moving it, so filament fed during the pause does not
    // shift later extrusion.
    SendPlain("G92 E" + Number(m_parkE) + "\n");
    SendPlain(m_parkRelative ? "G91\n" : "G90\n");
    SendPlain("G1 F" + Number(m_parkFeed) + "\n");
    SetState(EState::Printing);
    m_replyCondition.notify_all();
}

} // namespace Fabrivo::Printer
