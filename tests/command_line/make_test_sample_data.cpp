// make_test_sample_data DIR [UTILITY]: writes the sample data folder that tests copy, as the
// suites would make it themselves: no companion picker installed, and the utility tool only when
// its path is given.
#include <cstdio>

#include "tools/sample_data/data_folder.h"

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: make_test_sample_data DIR [UTILITY]\n");
        return 2;
    }
    const std::string error = sampledata::make_data_folder({argv[1], argc == 3 ? argv[2] : "", ""});
    if (!error.empty()) {
        std::fprintf(stderr, "make_test_sample_data: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
