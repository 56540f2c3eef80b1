// Preloaded into a benchmark, this makes every fsync and fdatasync take 200 ms longer, as on a
// slow or busy disk.
#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace {

template <typename F>
F Next(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

void Wait() {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
}

}  // namespace

extern "C" int fsync(int fd) {
    static const auto next = Next<int (*)(int)>("fsync");
    Wait();
    return next(fd);
}

extern "C" int fdatasync(int fd) {
    static const auto next = Next<int (*)(int)>("fdatasync");
    Wait();
    return next(fd);
}
