// Called as "mencoder": appends the monotonic clock's reading, in
// nanoseconds, as one line to $BENCH_STAMP_FILE, then executes the real
// encoder ($BENCH_REAL_ENCODER, else /usr/bin/mencoder) with the same
// arguments.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unistd.h>

int main(int, char** argv) {
    timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    if (const char* name = std::getenv("BENCH_STAMP_FILE")) {
        if (std::FILE* stamps = std::fopen(name, "a")) {
            std::fprintf(stamps, "%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
            std::fclose(stamps);
        }
    }
    const char* real = std::getenv("BENCH_REAL_ENCODER");
    if (real == nullptr) real = "/usr/bin/mencoder";
    argv[0] = const_cast<char*>(real);
    ::execv(real, argv);
    std::perror(real);
    return 127;
}
