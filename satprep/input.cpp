/*
 * Parses a formula from standard input or a named file and, on failure, puts the input's name into
 * the parser's message.
 */
#include "input.h"

#include <cstdio>

bool satprep_read_input(const char* path, CnfFormula* f, std::string* error) {
    std::string name = path;
    bool ok;
    if (name == "-") {
        name = "<stdin>";
        std::string text;
        char buf[1 << 16];
        size_t got;
        while ((got = std::fread(buf, 1, sizeof buf, stdin)) > 0) text.append(buf, got);
        ok = parse_cnf(text, f, error);
    } else {
        ok = read_cnf_file(path, f, error);
    }
    if (ok) return true;
    // The reader says "line N: what"; name the file the way the solvers do.
    if (error->starts_with("line ")) {
        size_t colon = error->find(':');
        *error = name + ":" + error->substr(5, colon - 5) + error->substr(colon);
    } else if (!error->starts_with(name)) {
        *error = name + ": " + *error;
    }
    return false;
}
