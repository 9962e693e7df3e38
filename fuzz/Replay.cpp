// Runs a fuzz target over saved inputs without libFuzzer, so the ordinary
// test build replays the seeds and the regression inputs under its own
// sanitizers. Takes files and folders, and libFuzzer's -timeout=SECONDS and
// -rss_limit_mb=MB: an input that takes more processor time, or a process
// that grows larger, fails the run as it fails a fuzzing run.
#include "FuzzSupport.h"

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

// CTest's skip code for this test (SKIP_RETURN_CODE): every input folder is
// missing, as the real catalogue answers are from a clone of its own.
constexpr int skipped = 77;

struct Limits
{
    double seconds = 25;
    long megabytes = 2048;
};

bool takeFlag(std::string_view arg, Limits &limits)
{
    auto value = [&](std::string_view flag) { return std::string(arg.substr(flag.size())); };
    if (arg.starts_with("-timeout=")) {
        limits.seconds = std::stod(value("-timeout="));
        return true;
    }
    if (arg.starts_with("-rss_limit_mb=")) {
        limits.megabytes = std::stol(value("-rss_limit_mb="));
        return true;
    }
    return false;
}

void collect(const std::filesystem::path &path, std::vector<std::filesystem::path> &inputs)
{
    if (std::filesystem::is_directory(path)) {
        for (const auto &entry : std::filesystem::recursive_directory_iterator(path)) {
            if (entry.is_regular_file())
                inputs.push_back(entry.path());
        }
    } else if (std::filesystem::is_regular_file(path)) {
        inputs.push_back(path);
    } else {
        std::fprintf(stderr, "skipped, not found: %s\n", path.c_str());
    }
}

long residentMegabytes()
{
    long pages = 0;
    long resident = 0;
    if (std::FILE *statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024) / 1024;
}

// The processor time the process has used. An input is timed by it, not by
// the clock on the wall: on a busy machine the replay waits for a core
// without using up its time, while a runaway input still does.
std::chrono::duration<double> processorTime()
{
    timespec used {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    return std::chrono::seconds(used.tv_sec) + std::chrono::nanoseconds(used.tv_nsec);
}

long peakMegabytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// Ends the process as soon as the input being replayed takes too long or the
// process grows too large, as libFuzzer does, instead of waiting for an
// input that may never finish.
class Watchdog
{
public:
    explicit Watchdog(const Limits &limits)
        : m_limits(limits)
        , m_thread([this](std::stop_token stop) { watch(stop); })
    { }

    void begin(const std::filesystem::path &input)
    {
        std::lock_guard lock(m_mutex);
        m_input = input;
        m_start = processorTime();
    }

private:
    void watch(const std::stop_token &stop)
    {
        while (!stop.stop_requested()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            std::lock_guard lock(m_mutex);
            const std::chrono::duration<double> took = processorTime() - m_start;
            if (took.count() > m_limits.seconds) {
                std::fprintf(stderr, "timeout: %s took over %.0f s of processor time\n",
                             m_input.c_str(), m_limits.seconds);
                std::_Exit(70);
            }
            if (const long megabytes = residentMegabytes(); megabytes > m_limits.megabytes) {
                std::fprintf(stderr,
                             "out of memory: %s grew the process to %ld MB (limit %ld MB)\n",
                             m_input.c_str(), megabytes, m_limits.megabytes);
                std::_Exit(71);
            }
        }
    }

    Limits m_limits;
    std::mutex m_mutex;
    std::filesystem::path m_input;
    std::chrono::duration<double> m_start = processorTime();
    std::jthread m_thread;
};

void replay(const std::filesystem::path &input, Watchdog &watchdog)
{
    std::ifstream stream(input, std::ios::binary);
    const std::vector<char> bytes {std::istreambuf_iterator<char>(stream), {}};
    watchdog.begin(input);
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size());
}

} // namespace

int main(int argc, char **argv)
{
    Limits limits;
    std::vector<std::filesystem::path> inputs;
    for (int i = 1; i < argc; ++i) {
        if (!takeFlag(argv[i], limits))
            collect(argv[i], inputs);
    }
    if (inputs.empty()) {
        std::printf("SKIPPED: no inputs to replay\n");
        return skipped;
    }
    Watchdog watchdog(limits);
    for (const auto &input : inputs)
        replay(input, watchdog);
    std::printf("%zu inputs replayed, peak %ld MB\n", inputs.size(), peakMegabytes());
    return 0;
}
