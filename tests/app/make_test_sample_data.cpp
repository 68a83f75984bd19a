// make_test_sample_data DIR: writes the sample data folder that the program's tests copy, as the
// suites would make it themselves (no utility tool, no companion picker installed).
#include <cstdio>

#include "tools/sample_data/data_folder.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_test_sample_data DIR\n");
        return 2;
    }
    const std::string error = sampledata::make_data_folder({argv[1], "", ""});
    if (!error.empty()) {
        std::fprintf(stderr, "make_test_sample_data: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
