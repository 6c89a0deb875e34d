// Starts programs in turn and times each from its exec to its first frame, as the preloaded hook
// (FirstFrameHook.cpp) reports it; stops each as soon as it has reported.
//
//   first-frame --hook LIBRARY [--runs N] [--pause MS] LABEL=PROGRAM...
//
// The programs run interleaved (A B C A B C ...), after one start of each that is not counted,
// which brings their files into the page cache. Prints one line per program: its label, the
// median, lowest and highest time in ms, and the median against the first program's.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Program {
    std::string label;
    std::string path;
    std::vector<double> milliseconds;
};

long long monotonicNanoseconds()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

// One start: the time to the first frame in ms, or nothing when none came within the limit.
std::optional<double> firstFrame(const std::string& path, const std::string& hook)
{
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0)
        return std::nullopt;
    const pid_t child = fork();
    if (child == 0) {
        const int fd = dup(report[1]); // without O_CLOEXEC: the program inherits it
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, 1);
        dup2(quiet, 2);
        setenv("FIRST_FRAME_FD", std::to_string(fd).c_str(), 1);
        setenv("LD_PRELOAD", hook.c_str(), 1);
        setenv("FIRST_FRAME_T0", std::to_string(monotonicNanoseconds()).c_str(), 1);
        execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(report[1]);
    std::optional<double> elapsed;
    pollfd readable { report[0], POLLIN, 0 };
    char line[32] {};
    if (child > 0 && poll(&readable, 1, 20000) == 1 && read(report[0], line, sizeof line - 1) > 0)
        elapsed = double(std::atoll(line)) / 1e6;
    close(report[0]);
    if (child > 0) {
        kill(child, SIGTERM);
        waitpid(child, nullptr, 0);
    }
    return elapsed;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

int usage()
{
    std::fprintf(
        stderr, "usage: first-frame --hook LIBRARY [--runs N] [--pause MS] LABEL=PROGRAM...\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::string hook;
    int runs = 15;
    int pause = 300;
    std::vector<Program> programs;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--hook" && i + 1 < argc)
            hook = argv[++i];
        else if (argument == "--runs" && i + 1 < argc)
            runs = std::atoi(argv[++i]);
        else if (argument == "--pause" && i + 1 < argc)
            pause = std::atoi(argv[++i]);
        else if (const auto equals = argument.find('='); equals != std::string::npos)
            programs.push_back({ argument.substr(0, equals), argument.substr(equals + 1), {} });
        else
            return usage();
    }
    if (hook.empty() || programs.empty() || runs < 1)
        return usage();

    // A compositor may still be closing the last window (an animation, say) when the next starts.
    const auto settle = [pause] { std::this_thread::sleep_for(std::chrono::milliseconds(pause)); };
    for (const Program& program : programs) {
        if (!firstFrame(program.path, hook)) {
            std::fprintf(
                stderr, "first-frame: %s showed no frame within 20 s\n", program.path.c_str());
            return 1;
        }
        settle();
    }
    for (int run = 0; run < runs; ++run) {
        for (Program& program : programs) {
            const std::optional<double> elapsed = firstFrame(program.path, hook);
            if (!elapsed) {
                std::fprintf(
                    stderr, "first-frame: %s showed no frame within 20 s\n", program.path.c_str());
                return 1;
            }
            program.milliseconds.push_back(*elapsed);
            settle();
        }
    }
    const double yardstick = median(programs.front().milliseconds);
    for (const Program& program : programs) {
        const auto [lowest, highest]
            = std::minmax_element(program.milliseconds.begin(), program.milliseconds.end());
        const double middle = median(program.milliseconds);
        std::printf("%s %.1f %.1f %.1f %.2f\n", program.label.c_str(), middle, *lowest, *highest,
            middle / yardstick);
    }
    return 0;
}
