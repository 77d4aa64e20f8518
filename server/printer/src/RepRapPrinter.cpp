/*
 * Talks G-code with a RepRap-type printer over a PrinterIO. Init probes the port and starts one
 * worker thread; the command methods build Command chains, AppendCommand queues them, and
 * AsyncWork sends each link, waits for its answer and reports the whole chain through
 * NotifyCommand. Replies are judged complete by text markers, and temperatures found in them go
 * into stored values that callbacks receive. m_mutex covers the callbacks, m_queueMutex the queue,
 * and separate locks the two directions of the port. Losing the printer clears m_connected, which
 * ends the read loops and makes Write and Read return -1.
 */
#include "RepRapPrinter.h"

#include "server/printer/PrinterIO.h"
#include "server/printer/RepRapHelpers.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace Fabrivo::Printer
{

namespace
{

char const kAxes[] = {'X', 'Y', 'Z', 'E'};
// Order matters: CheckCommandType treats the first three as waits that report temperatures and the
// last four as waits that do not.
char const* const kWaitingCommands[] = {"M109", "M190", "M116", "G29", "G30", "G31", "G32"};

/// Fixed notation with two decimals.
std::string Number(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

char AxisLetter(RepRapPrinterAxis axis)
{
    return axis >= AxisX && axis <= AxisE ? kAxes[axis] : 'X';
}

bool Contains(std::string const& text, char const* part)
{
    return text.find(part) != std::string::npos;
}

} // namespace

long RepRapPrinter::NowMs()
{
    using namespace std::chrono;
    return long(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

RepRapPrinter::RepRapPrinter() = default;

RepRapPrinter::~RepRapPrinter()
{
    CleanUp();
}

void RepRapPrinter::CleanUp()
{
    // The flag has to come first: QuitAsyncWork joins the worker, which could otherwise sit in
    // ReadResponse for up to m_maxWait.
    m_abortRead = true; // a worker waiting for an answer gives up
    QuitAsyncWork();
    QuitPrintingThread();
}

// ---- state and callbacks ----

EState RepRapPrinter::GetState()
{
    return EState(m_state.load());
}

void RepRapPrinter::SetState(EState state)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Without a connection any requested state becomes Disconnected, so a late call from a worker
    // cannot bring back Idle after a loss.
    if (!m_connected)
        state = EState::Disconnected;
    if (int(state) == m_state)
        return;
    if (m_onState)
        m_onState(state);
    m_state = int(state);
    if (state == EState::Disconnected && m_io != nullptr)
    {
        // Waits for a Write in progress, so the port does not close halfway through a command.
        std::lock_guard<std::mutex> write(m_ioWriteMutex);
        m_io->Close();
    }
}

void RepRapPrinter::Lost()
{
    // Cleared before SetState, which then settles on Disconnected and closes the port; the read
    // loops see the flag and end.
    m_connected = false;
    SetState(EState::Disconnected);
}

// Notifiers such as SetState hold the same mutex while they call back, so a swap waits for a
// callback running on another thread. The mutex is recursive, so the thread already inside a
// callback can lock it again.
#define TREV_SETTER(name, member, type)                                                                           \
    void RepRapPrinter::name(type callback)                                                                        \
    {                                                                                                              \
        std::lock_guard<std::recursive_mutex> lock(m_mutex);                                                       \
        member = std::move(callback);                                                                              \
    }
TREV_SETTER(SetCallbackStateChanged, m_onState, std::function<void(EState)>)
TREV_SETTER(SetCallbackPrintingProgress, m_onProgress, std::function<void(float, bool)>)
TREV_SETTER(SetCallbackGetPosition, m_onPosition, std::function<void(float, float, float)>)
TREV_SETTER(SetCallbackGetTemperature, m_onTemperature, std::function<void(Temperatures)>)
TREV_SETTER(SetCallbackPrintingResponseReceived, m_onResponse, std::function<void(char const*)>)
TREV_SETTER(SetCallbackPrintingCommandSend, m_onSent, std::function<void(char const*)>)
TREV_SETTER(SetCallbackCommandDone, m_onDone, std::function<void(char const*)>)
#undef TREV_SETTER

// ---- handshake ----

void RepRapPrinter::Init(PrinterIO* io)
{
    ClearAsyncCommands();
    // Set before the first probe, because Write and Read refuse to work without it.
    m_connected = true;
    m_io = io;
    std::this_thread::sleep_for(std::chrono::microseconds(100));
    int heard = 0;
    for (int i = 0; i < 5; ++i)
    {
        Write("M105\n", 1000);
        if (!ReadResponse(0, 1000).empty())
            ++heard;
        else
            std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    Write("M115\n", 1000);
    std::string const firmware = ReadResponse(0, 1000);
    int nozzles = 1;
    // The number starts 15 characters on, the length of the key: "EXTRUDER_COUNT:2" gives 2. A
    // missing key, a 0 or text that is no number leaves one nozzle.
    if (std::size_t const at = firmware.find("EXTRUDER_COUNT:"); at != std::string::npos)
        nozzles = std::max(1, std::atoi(firmware.c_str() + at + 15));
    m_nozzleCount = nozzles;
    m_perToolQuery = 1;
    if (nozzles > 1)
    {
        Write("M105\n", 1000);
        // When the answer to a plain M105 does not mention T1, the tools have to be asked one by
        // one: GetTemperature then sends "M105 T0" and OnRefreshTemperaturesAll follows with "M105
        // T1".
        if (!Contains(ReadResponse(0, 1000), "T1"))
            m_perToolQuery = nozzles;
    }
    if (heard == 0)
    {
        m_connected = false;
        SetState(EState::Disconnected);
        return;
    }
    SetState(EState::Idle);
    std::lock_guard<std::mutex> lock(m_queueMutex);
    // A repeated Init keeps the worker already running. Both steps below happen under
    // m_queueMutex, so a new worker cannot test m_runAsync before it is set.
    if (!m_asyncThread.joinable())
    {
        m_runAsync = true;
        m_asyncThread = std::thread([this] { AsyncWork(); });
    }
}

// ---- raw line access ----

int RepRapPrinter::Write(char const* text, int timeoutMs)
{
    if (!m_connected || m_io == nullptr)
        return -1;
    std::string const data(text);
    std::lock_guard<std::mutex> lock(m_ioWriteMutex);
    return m_io->Write(data, timeoutMs) ? int(data.size()) : 0;
}

void RepRapPrinter::WriteRaw(std::string const& text)
{
    Write(text.c_str(), 1000);
}

int RepRapPrinter::Read(char* buffer, int timeoutMs)
{
    if (!m_connected || m_io == nullptr)
        return -1;
    std::lock_guard<std::mutex> lock(m_ioReadMutex);
    // The length is fixed, so callers must pass a buffer of at least 256 bytes.
    return m_io->Read(buffer, 256, timeoutMs);
}

bool RepRapPrinter::IsResponseReady(std::string const& text, unsigned kind)
{
    if (text.empty() || text.back() != '\n')
        return false;
    bool marked = false;
    for (char const* marker : {"ok", "rs", "!!", "Error", "Resend"})
        marked = marked || Contains(text, marker);
    if (!marked)
        return false;
    // The value 2 in kind asks for a temperature too: "ok\n" completes an answer of kind 0, but
    // kind 2 waits on until "T:" or "B:" has come.
    return (kind & 2u) == 0 || Contains(text, "T:") || Contains(text, "B:");
}

namespace
{

/// Whether a line of `text` begins with `prefix`.
bool HasLineStarting(std::string const& text, char const* prefix)
{
    std::size_t start = 0;
    std::string const p(prefix);
    while (start < text.size())
    {
        std::size_t const end = text.find('\n', start);
        std::size_t const first = text.find_first_not_of(" \r\0", start);
        if (first != std::string::npos && text.compare(first, p.size(), p) == 0 && (end == std::string::npos || first < end))
            return true;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return false;
}

/// A complete answer that is also whole: an error or a resend request is followed by the "ok" the
/// firmware sends after it, so that no part of it is left for the next command.
bool AnswerDone(std::string const& text, unsigned kind)
{
    if (!RepRapPrinter::IsResponseReady(text, kind))
        return false;
    // An "Error: checksum" line followed by "Resend: 42" is ready by its markers but not yet
    // whole; the wait goes on until an "ok" line arrives or "!!" appears.
    bool const trouble = HasLineStarting(text, "Error") || HasLineStarting(text, "Resend") ||
                         HasLineStarting(text, "rs");
    return !trouble || HasLineStarting(text, "ok") || Contains(text, "!!");
}

} // namespace

int RepRapPrinter::ResendRequest(std::string const& answer)
{
    std::size_t start = 0;
    while (start < answer.size())
    {
        std::size_t end = answer.find('\n', start);
        if (end == std::string::npos)
            end = answer.size();
        std::size_t const first = answer.find_first_not_of(" \r", start);
        if (first < end && (answer.compare(first, 6, "Resend") == 0 || answer.compare(first, 2, "rs") == 0))
        {
            // "Resend: 42" and "rs N42" both give 42; a request without a digit gives -1, the same
            // as no request at all.
            for (std::size_t i = first; i < end; ++i)
                if (answer[i] >= '0' && answer[i] <= '9')
                    return std::atoi(answer.c_str() + i);
            return -1;
        }
        start = end + 1;
    }
    return -1;
}

std::string RepRapPrinter::ReadResponse(unsigned int kind, long limitMs)
{
    std::string answer;
    long const start = NowMs();
    char chunk[256];
    while (m_connected && !m_abortRead && m_io != nullptr && m_io->IsOpen())
    {
        int const n = Read(chunk, 200);
        if (n > 0)
            answer.append(chunk, std::size_t(n));
        if (AnswerDone(answer, kind))
            break;
        long const elapsed = NowMs() - start;
        // A limit of 0 means no limit of its own: the wait then lasts up to m_maxWait and ends in
        // Lost. A positive limit returns whatever has come and keeps the connection, which the
        // probes in Init rely on.
        if (limitMs > 0 && elapsed > limitMs)
            break;
        if (elapsed > m_maxWait || n < 0)
        {
            Lost();
            break;
        }
    }
    return answer;
}

std::string RepRapPrinter::ReadAnswer(unsigned kind)
{
    long limit = 200;
    {
        std::lock_guard<std::mutex> lock(m_historyMutex);
        // The longest answer time in the history sets how much silence is normal: answers of 150
        // and 900 ms give 900, and fast ones never bring it under 200.
        for (HistoryLine const& line : m_history)
            limit = std::max(limit, line.answerMs);
    }
    std::string answer;
    long const start = NowMs();
    long lastQuery = 0; // 0: no temperature query inserted yet
    char chunk[256];
    while (m_connected && !m_abortRead)
    {
        int const n = Read(chunk, 30);
        if (n > 0)
            answer.append(chunk, std::size_t(n));
        if (AnswerDone(answer, kind))
        {
            if (lastQuery == 0)
                break;
            // After a query, a plain "ok" may be the late one for the command itself, with the
            // answer to M105 still to come. A temperature report shows that the query was
            // answered; with several nozzles and no bed value, it must name the other nozzle as
            // well.
            bool bed = false, nozzle = false, other = false;
            ParseTemperatures(answer, &bed, &nozzle, &other);
            if (bed || (nozzle && !(m_nozzleCount > 1 && !other)))
                break;
        }
        long const now = NowMs();
        // Nothing came back in time: a line or its "ok" may have been lost, so a temperature query
        // draws an answer out of the printer (again after every further silence of that length).
        if (now - (lastQuery == 0 ? start : lastQuery) > limit)
        {
            WriteRaw("M105\n");
            lastQuery = now;
        }
        if (now - start > m_maxWait || n < 0)
        {
            Lost();
            break;
        }
        if (n <= 0)
            std::this_thread::sleep_for(std::chrono::microseconds(30));
    }
    return answer;
}

std::string RepRapPrinter::ReadAnswerForWaitCommand(unsigned kind)
{
    std::string buffer;
    std::string kept; // lines of trouble (errors, resend requests) stay part of the answer
    // Counts from the last bytes received, not from the start, so a long heat-up is no loss as
    // long as the printer keeps reporting.
    long silence = NowMs();
    bool queried = false;
    int oks = 0;
    char chunk[256];
    while (m_connected && !m_abortRead)
    {
        int const n = Read(chunk, 200);
        if (n > 0)
        {
            buffer.append(chunk, std::size_t(n));
            silence = NowMs();
        }
        // Complete lines without "ok" are progress lines.
        std::size_t end;
        while ((end = buffer.find('\n')) != std::string::npos)
        {
            std::string const line = buffer.substr(0, end + 1);
            buffer.erase(0, end + 1);
            if (Contains(line, "ok"))
            {
                kept += line;
                // An inserted M105 draws an "ok" of its own, so two are then needed; returning
                // after one would leave the other for the next command.
                if (++oks >= (queried ? 2 : 1))
                    return kept;
                continue;
            }
            if (HasLineStarting(line, "Error") || HasLineStarting(line, "Resend") || HasLineStarting(line, "rs"))
                kept += line;
            if (kind & 2u)
            {
                bool bed = false, nozzle = false, other = false;
                ParseTemperatures(line, &bed, &nozzle, &other);
            }
            std::lock_guard<std::recursive_mutex> lock(m_mutex);
            if (m_onResponse)
                m_onResponse(line.c_str());
        }
        long const quiet = NowMs() - silence;
        // One query at most, after ten seconds of silence and with no half line pending. Sending
        // it does not reset silence, so m_maxWait still runs from the last bytes received.
        if (!queried && quiet > 10000 && buffer.empty())
        {
            WriteRaw("M105\n");
            queried = true;
        }
        if (n <= 0 && quiet > m_maxWait)
        {
            Lost();
            break;
        }
    }
    return kept + buffer;
}

// ---- temperatures ----

void RepRapPrinter::ParseTemperatures(std::string const& answer, bool* bed, bool* nozzle, bool* other)
{
    // "T:" belongs to the active tool. With tool 1 active and two nozzles, "T:205.0 T0:180.0
    // B:60.0" stores 205 in m_nozzle2, 180 in m_nozzle1 and 60 in m_bed. Values not in the text
    // stay as they were.
    bool found = false;
    float value = RepRapHelpers::GetFloatResponse(answer, "B:", &found);
    if (found)
        m_bed = value;
    *bed = found;
    value = RepRapHelpers::GetFloatResponse(answer, "T:", &found);
    *nozzle = found;
    if (found)
    {
        (m_activeTool == 1 ? m_nozzle2 : m_nozzle1) = value;
        m_lastTemperatureTime = NowMs();
    }
    *other = false;
    if (m_nozzleCount > 1)
    {
        // The other nozzle's own report: "T1:" while tool 0 is active, "T0:" while tool 1 is.
        char const* marker = m_activeTool == 1 ? "T0:" : "T1:";
        value = RepRapHelpers::GetFloatResponse(answer, marker, &found);
        if (found)
            (m_activeTool == 1 ? m_nozzle1 : m_nozzle2) = value;
        *other = found;
    }
}

void RepRapPrinter::OnRefreshTemperaturesAll(std::string const& answer)
{
    bool found = false;
    float value = RepRapHelpers::GetFloatResponse(answer, "B:", &found);
    if (found)
        m_bed = value;
    value = RepRapHelpers::GetFloatResponse(answer, "T:", &found);
    if (found)
    {
        m_nozzle1 = value;
        m_lastTemperatureTime = NowMs();
    }
    value = RepRapHelpers::GetFloatResponse(answer, "T1:", &found);
    if (found)
        m_nozzle2 = value;
    else if (m_nozzleCount > 1)
    {
        // Written directly and not queued: AsyncWork gets here only after the queued command's
        // answer is in, so this exchange cannot mix with another queued one.
        WriteRaw("M105 T1\n");
        value = RepRapHelpers::GetFloatResponse(ReadResponse(2, 0), "T:", &found);
        if (found)
            m_nozzle2 = value;
    }
}

Temperatures RepRapPrinter::_GetStoredTemperatures() const
{
    Temperatures t;
    t.values[0] = m_bed;
    t.values[2] = m_nozzle1;
    t.values[4] = m_nozzle2;
    return t;
}

void RepRapPrinter::NotifyTemperatures()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_onTemperature)
        m_onTemperature(_GetStoredTemperatures());
}

// ---- the queue and its worker ----

unsigned RepRapPrinter::CheckCommandType(std::string const& text)
{
    if (Contains(text, "T0"))
        m_activeTool = 0;
    else if (Contains(text, "T1"))
        m_activeTool = 1;
    // The result combines 1 for commands that wait and 2 for answers that must hold a temperature:
    // "M109 S200" is 3, "G29" is 1, "M105" is 2 and "G28 X0" is 0.
    for (int i = 0; i < 3; ++i)
        if (Contains(text, kWaitingCommands[i]))
            return 3;
    for (int i = 3; i < 7; ++i)
        if (Contains(text, kWaitingCommands[i]))
            return 1;
    return Contains(text, "M105") ? 2 : 0;
}

void RepRapPrinter::AppendCommand(std::unique_ptr<Command> chain)
{
    EState const state = GetState();
    // Commands are dropped without a callback while printing or disconnected, but go through while
    // paused.
    if (!chain || state == EState::Printing || state == EState::Disconnected)
        return;
    // Only the first link is completed here; the links behind next must bring their own line end.
    if (chain->text.empty() || chain->text.back() != '\n')
        chain->text += '\n';
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_queue.push_back(std::move(chain));
    }
    m_queueCondition.notify_all();
}

void RepRapPrinter::ClearAsyncCommands()
{
    // Taken out under the lock but reported after it: a callback that queues a command needs
    // m_queueMutex, which one thread cannot lock twice.
    std::deque<std::unique_ptr<Command>> dropped;
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        dropped.swap(m_queue);
    }
    for (auto const& chain : dropped)
        NotifyCommand(*chain, std::string(), true);
}

void RepRapPrinter::QuitAsyncWork()
{
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_runAsync = false;
        m_queue.push_back(std::make_unique<Command>("", NotifyQuit));
    }
    m_queueCondition.notify_all();
    // Joined without holding m_queueMutex, because the worker has to lock it to wake and see the
    // flag. Whatever is still queued is then cleared without callbacks.
    if (m_asyncThread.joinable())
        m_asyncThread.join();
    std::lock_guard<std::mutex> lock(m_queueMutex);
    m_queue.clear();
}

void RepRapPrinter::AsyncWork()
{
    while (true)
    {
        std::unique_ptr<Command> chain;
        {
            std::unique_lock<std::mutex> lock(m_queueMutex);
            m_queueCondition.wait(lock, [this] { return !m_queue.empty() || !m_runAsync; });
            if (!m_runAsync)
                return;
            chain = std::move(m_queue.front());
            m_queue.pop_front();
        }
        if (chain->notify == NotifyQuit)
            continue;
        std::string answers;
        // A link is sent only after the wait for the previous answer has ended, and a lost
        // connection ends the chain early. The answers are joined, and the first link's notify
        // decides on the single report.
        for (Command const* command = chain.get(); command != nullptr && m_connected; command = command->next.get())
        {
            unsigned const kind = CheckCommandType(command->text);
            Write(command->text.c_str(), 1000);
            answers += ReadResponse(kind, 0);
        }
        NotifyCommand(*chain, answers, false);
    }
}

void RepRapPrinter::NotifyCommand(Command const& first, std::string const& answers, bool dropped)
{
    switch (first.notify)
    {
    case NotifyCommandDone:
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (m_onDone)
            m_onDone(answers.c_str());
        break;
    }
    case NotifyPosition:
    {
        // A dropped query reports -1 for each axis, while an answer that lacks an axis gives -1000
        // there from GetFloatResponse.
        float x = -1, y = -1, z = -1;
        if (!dropped)
        {
            x = RepRapHelpers::GetFloatResponse(answers, "X:");
            y = RepRapHelpers::GetFloatResponse(answers, "Y:");
            z = RepRapHelpers::GetFloatResponse(answers, "Z:");
        }
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (m_onPosition)
            m_onPosition(x, y, z);
        break;
    }
    case NotifyTemperature:
        // Runs before m_mutex is taken, since it may write to the port and wait for an answer.
        if (!dropped)
            OnRefreshTemperaturesAll(answers);
        NotifyTemperatures();
        break;
    default:
        break;
    }
}

// ---- commands ----

void RepRapPrinter::Home(RepRapPrinterAxis axis)
{
    AppendCommand(std::make_unique<Command>(std::string("G28 ") + AxisLetter(axis) + "0\n", NotifyCommandDone));
}

void RepRapPrinter::GetPosition()
{
    AppendCommand(std::make_unique<Command>("M114\n", NotifyPosition));
}

void RepRapPrinter::SetPosition(RepRapPrinterAxis axis, float value)
{
    AppendCommand(
        std::make_unique<Command>(std::string("G92 ") + AxisLetter(axis) + Number(value) + "\n", NotifyCommandDone));
}

void RepRapPrinter::Move(RepRapPrinterAxis axis, float distance, float feed, bool absolute)
{
    // Mode and move form one chain, so no other queued command can come between them. Moving X by
    // a relative 10 at 1000 sends "G91" and then "G1 X10.00 F1000.00".
    auto chain = std::make_unique<Command>(absolute ? "G90\n" : "G91\n", NotifyCommandDone);
    chain->next = std::make_unique<Command>(
        std::string("G1 ") + AxisLetter(axis) + Number(distance) + " F" + Number(feed) + "\n", NotifyCommandDone);
    AppendCommand(std::move(chain));
}

void RepRapPrinter::SetNozzleTemperature(float celsius, int tool)
{
    AppendCommand(std::make_unique<Command>("M104 T" + std::to_string(tool) + " S" + Number(celsius) + "\n",
                                            NotifyCommandDone));
}

void RepRapPrinter::SetBedTemperature(float celsius)
{
    AppendCommand(std::make_unique<Command>("M140 S" + Number(celsius) + "\n", NotifyCommandDone));
}

void RepRapPrinter::GetTemperature()
{
    // AppendCommand refuses commands during a print, so the stored values are reported instead, on
    // the caller's thread and before this returns.
    if (GetState() == EState::Printing)
    {
        NotifyTemperatures();
        return;
    }
    AppendCommand(std::make_unique<Command>(m_perToolQuery > 1 ? "M105 T0\n" : "M105\n", NotifyTemperature));
}

void RepRapPrinter::SetTool(unsigned long tool)
{
    AppendCommand(std::make_unique<Command>("T" + std::to_string(tool) + "\n", NotifyCommandDone));
}

void RepRapPrinter::ExtrudeFilament(float amount, float feed, int tool)
{
    auto chain = std::make_unique<Command>("G91\n", NotifyCommandDone);
    // Feeds under 1, including 0 and negative ones, become F1.00. A negative amount is passed on
    // and pulls the filament back.
    chain->next = std::make_unique<Command>("G1 T" + std::to_string(tool) + " E" + Number(amount) + " F" +
                                                Number(std::max(feed, 1.0f)) + "\n",
                                            NotifyCommandDone);
    AppendCommand(std::move(chain));
}

void RepRapPrinter::CalibrateXYOffset(float x, float y, int tool)
{
    // Vendor 1 takes the M206 form and all others take M50, so the vendor has to be set before
    // calibrating.
    if (m_vendor == 1)
        CalibrateXYOffsetNordax(x, y, tool);
    else
        CalibrateXYOffsetDunsel(x, y, tool);
}

void RepRapPrinter::CalibrateXYOffsetNordax(float x, float y, int)
{
    AppendCommand(std::make_unique<Command>("M206 T2 S" + std::to_string(int(x)) + " P331\n", NotifyCommandDone));
    AppendCommand(std::make_unique<Command>("M206 T2 S" + std::to_string(int(y)) + " P335\n", NotifyCommandDone));
}

void RepRapPrinter::CalibrateXYOffsetDunsel(float x, float y, int)
{
    auto chain = std::make_unique<Command>("M50 X" + std::to_string(int(x)) + " Y" + std::to_string(int(y)) + "\n", NotifyCommandDone);
    // M500 stores the settings in the printer, so it has to follow M50 in the same chain.
    chain->next = std::make_unique<Command>("M500\n", NotifyCommandDone);
    AppendCommand(std::move(chain));
}

void RepRapPrinter::ExeCommand(char const* text)
{
    if (text == nullptr || *text == '\0')
        return;
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        if (!m_runAsync)
            return;
    }
    AppendCommand(std::make_unique<Command>(text, NotifyCommandDone));
}

} // namespace Fabrivo::Printer
