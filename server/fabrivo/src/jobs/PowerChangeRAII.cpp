#include "server/fabrivo/jobs/PowerChangeRAII.h"

#if TREV_HAVE_SYSTEMD
#include <systemd/sd-bus.h>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace Fabrivo::Server
{

class PowerChangeRAII::PowerChangeRAIIImp
{
public:
    explicit PowerChangeRAIIImp(TrevSDK::Common::Logging::ILogger& logger) : _logger(logger)
    {
        _fd = _Inhibit();
        if (_fd >= 0)
            _logger.Trace("Prevent power change on Mac OSX.");
        else
            _logger.Trace("Power change on Mac OSX failed...");
    }
    ~PowerChangeRAIIImp()
    {
        if (_fd < 0)
            return;
#if TREV_HAVE_SYSTEMD
        ::close(_fd);
#endif
        _logger.Trace("Allow power change on Mac OSX...");
    }
    bool IsHeld() const { return _fd >= 0; }

private:
    /// The inhibitor's descriptor (a duplicate owned by the guard), or -1.
    static int _Inhibit()
    {
#if TREV_HAVE_SYSTEMD
        sd_bus* bus = nullptr;
        if (sd_bus_open_system(&bus) < 0) {
            sd_bus_unref(bus);
            return -1;
        }
        sd_bus_error error = SD_BUS_ERROR_NULL;
        sd_bus_message* reply = nullptr;
        int fd = -1;
        int const r = sd_bus_call_method(bus, "org.freedesktop.login1", "/org/freedesktop/login1",
                                         "org.freedesktop.login1.Manager", "Inhibit", &error, &reply, "ssss",
                                         "sleep:idle", "Fabrivo", "Fabrivo Job Execution.", "block");
        if (r >= 0) {
            int received = -1;
            // The reply owns the received descriptor; keep a copy that outlives it.
            if (sd_bus_message_read(reply, "h", &received) >= 0 && received >= 0)
                fd = ::fcntl(received, F_DUPFD_CLOEXEC, 3);
        }
        sd_bus_error_free(&error);
        sd_bus_message_unref(reply);
        sd_bus_flush_close_unref(bus);
        return fd;
#else
        return -1;
#endif
    }

    TrevSDK::Common::Logging::ILogger& _logger;
    int _fd = -1;
};

PowerChangeRAII::PowerChangeRAII(TrevSDK::Common::Logging::ILogger& logger)
    : _imp(std::make_unique<PowerChangeRAIIImp>(logger))
{
}

PowerChangeRAII::~PowerChangeRAII() = default;

bool PowerChangeRAII::IsHeld() const
{
    return _imp->IsHeld();
}

} // namespace Fabrivo::Server
