// What every tool does with its command line before its own work: `--help` (or `-h`) anywhere
// prints the usage on standard output and ends with status 0; an option the tool does not know is
// refused with the usage on standard error (status 2) rather than taken for a file name.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

// Returns normally when the arguments may go to the tool; `options` are the options it knows.
inline void HandleToolArgs(int argc, char** argv, const char* usage, std::initializer_list<const char*> options = {}) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(usage, stdout);
            std::exit(0);
        }
    }
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] != '-' || argv[i][1] == '\0') continue;
        bool known = false;
        for (const char* o : options) known = known || std::strcmp(argv[i], o) == 0;
        if (!known) {
            std::fprintf(stderr, "unknown option %s\n%s", argv[i], usage);
            std::exit(2);
        }
    }
}
