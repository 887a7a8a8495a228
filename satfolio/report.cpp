/*
 * Prints one comment line, joining label and text without a separator.
 */
#include "report.h"

#include <cstdio>

void report(const std::string &label, const std::string &text) {
    std::printf("c %s%s\n", label.c_str(), text.c_str());
    std::fflush(stdout);
}
