// Stands in for the encoder: appends the arguments it was given to the file
// named by ARGRECORDER_LOG, each followed by a byte 0, the call closed by a
// line feed after the last byte 0.
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    const char* logName = std::getenv("ARGRECORDER_LOG");
    if (logName == nullptr) return 2;
    std::FILE* log = std::fopen(logName, "ab");
    if (log == nullptr) return 2;
    for (int i = 1; i < argc; ++i) std::fwrite(argv[i], 1, std::strlen(argv[i]) + 1, log);
    std::fputc('\n', log);
    std::fclose(log);
    return 0;
}
