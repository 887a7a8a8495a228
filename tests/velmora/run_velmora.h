// Runs the velmora program and captures its standard output, its standard
// error and its exit status.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

struct VelmoraRun {
    int status; // exit status, -1 when the program did not exit normally
    std::string out;
    std::string err;
};

inline std::string ShellQuote(const std::string &s) {
    std::string q = "'";
    for (char c : s) {
        if (c == '\'')
            q.append("'\\''");
        else
            q.push_back(c);
    }
    q.push_back('\'');
    return q;
}

// shellPrefix runs before the program in the same shell (e.g. "ulimit -v N; exec ").
inline VelmoraRun RunVelmora(const std::vector<std::string> &args,
                             const std::string &shellPrefix = "") {
    std::string cmd = shellPrefix + VELMORA_BIN;
    for (const std::string &a : args) {
        cmd.push_back(' ');
        cmd += ShellQuote(a);
    }
    VelmoraRun r{-1, "", ""};
    char errPath[] = "/tmp/velmora_stderr_XXXXXX";
    int fd = mkstemp(errPath);
    if (fd < 0) return r;
    close(fd);
    cmd += " 2>" + ShellQuote(errPath);
    FILE *p = popen(cmd.c_str(), "r");
    if (p) {
        char chunk[4096];
        for (size_t n; (n = fread(chunk, 1, sizeof chunk, p)) > 0;)
            r.out.append(chunk, n);
        int st = pclose(p);
        if (WIFEXITED(st)) r.status = WEXITSTATUS(st);
        if (FILE *e = fopen(errPath, "rb")) {
            for (size_t n; (n = fread(chunk, 1, sizeof chunk, e)) > 0;)
                r.err.append(chunk, n);
            fclose(e);
        }
    }
    remove(errPath);
    return r;
}

inline std::vector<std::string> SplitLines(const std::string &s) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t nl; (nl = s.find('\n', start)) != std::string::npos; start = nl + 1)
        lines.push_back(s.substr(start, nl - start));
    if (start < s.size()) lines.push_back(s.substr(start));
    return lines;
}

inline std::string VelmoraFixture(const std::string &name) {
    return std::string(FIXTURES_DIR) + "/velmora/" + name;
}
