// Preloaded into a Qt Widgets program (LD_PRELOAD): the first time its backing store hands a
// picture to the display server, it writes the time since the launcher's exec, in nanoseconds, to
// the file descriptor FIRST_FRAME_FD. Qt Widgets reaches QBackingStore::flush through the
// dynamic linker, so this definition stands in for Qt's and calls it.

#include <QBackingStore>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

long long monotonicNanoseconds()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

using Flush = void (*)(QBackingStore*, const QRegion&, QWindow*, const QPoint&);
const auto qtFlush = reinterpret_cast<Flush>(
    dlsym(RTLD_NEXT, "_ZN13QBackingStore5flushERK7QRegionP7QWindowRK6QPoint"));
bool reported = false;

void report(long long elapsed)
{
    const char* fd = std::getenv("FIRST_FRAME_FD");
    if (!fd)
        return;
    char line[32];
    const int length = std::snprintf(line, sizeof line, "%lld\n", elapsed);
    if (length > 0 && ::write(std::atoi(fd), line, std::size_t(length)) < 0)
        std::perror("first-frame hook");
}

} // namespace

void QBackingStore::flush(const QRegion& region, QWindow* window, const QPoint& offset)
{
    qtFlush(this, region, window, offset);
    if (!reported) {
        reported = true;
        const char* start = std::getenv("FIRST_FRAME_T0");
        if (start)
            report(monotonicNanoseconds() - std::atoll(start));
    }
}
