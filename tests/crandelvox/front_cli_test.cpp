// What a user meets at the command line beyond the search: help and version,
// the output forms, interruption by signals, memory limits and the proof file.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "run_crandelvox.h"

namespace {

std::string TempPath(const std::string &name) {
    return testing::TempDir() + "crandelvox_cli_" + std::to_string(getpid()) + "_" + name;
}

// The pigeonhole formula of `holes`+1 pigeons: unsatisfiable, and long to
// refute for the default strategy once there are a dozen pigeons.
std::string WritePigeonhole(int holes) {
    const int pigeons = holes + 1;
    auto var = [&](int p, int h) { return p * holes + h + 1; };
    std::ostringstream body;
    int count = 0;
    for (int p = 0; p < pigeons; ++p, ++count) {
        for (int h = 0; h < holes; ++h)
            body << var(p, h) << ' ';
        body << "0\n";
    }
    for (int h = 0; h < holes; ++h)
        for (int a = 0; a < pigeons; ++a)
            for (int b = a + 1; b < pigeons; ++b, ++count)
                body << -var(a, h) << ' ' << -var(b, h) << " 0\n";
    std::string path = TempPath("php" + std::to_string(holes) + ".cnf");
    std::ofstream(path) << "p cnf " << pigeons * holes << ' ' << count << '\n' << body.str();
    return path;
}

// A run that is sent `signals` (each after `delay`) while it works.
struct SignalledRun {
    int wait_status;
    std::string out;
};

SignalledRun RunAndSignal(const std::vector<std::string> &args, const std::vector<int> &signals,
                          std::chrono::milliseconds delay) {
    std::string out_path = TempPath("signal.out");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    std::vector<std::string> all{CRANDELVOX_BIN};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (std::string &a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    SignalledRun r{-1, ""};
    if (posix_spawn(&pid, CRANDELVOX_BIN, &actions, nullptr, argv.data(), environ) == 0) {
        for (int sig : signals) {
            std::this_thread::sleep_for(delay);
            kill(pid, sig);
        }
        waitpid(pid, &r.wait_status, 0);
    }
    posix_spawn_file_actions_destroy(&actions);
    r.out = ReadWholeFile(out_path);
    std::remove(out_path.c_str());
    return r;
}

// The help lines of the options: letter -> default.
std::map<std::string, std::string> HelpDefaults(const std::string &help) {
    std::map<std::string, std::string> options;
    static const std::regex line(
        R"(^  ([a-z])(?: \(or [a-z]\))? +\S+ +.*\[default ([^;\]]+)[;\]])");
    std::istringstream in(help);
    for (std::string l; std::getline(in, l);) {
        std::smatch m;
        if (std::regex_search(l, m, line)) options[m[1]] = m[2];
    }
    return options;
}

TEST(CrandelvoxCli, HelpAndVersion) {
    for (const char *flag : {"-h", "--help"}) {
        CrandelvoxRun r = RunCrandelvox({flag});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out.rfind("usage: crandelvox FILE", 0), 0u) << r.out;
        const std::map<std::string, std::string> expected = {{"b", "100000000"}, {"s", "0"},
                                                             {"t", "3600000"},   {"o", "0"},
                                                             {"p", "none"},      {"f", "0"}};
        EXPECT_EQ(HelpDefaults(r.out), expected);
    }
    CrandelvoxRun v = RunCrandelvox({"--version"});
    EXPECT_EQ(v.status, 0);
    EXPECT_TRUE(std::regex_match(v.out, std::regex("crandelvox [0-9]+\\.[0-9]+\\.[0-9]+\n")))
        << v.out;
}

// The README's options table and --help name the same options with the same defaults.
TEST(CrandelvoxCli, ReadmeOptionsTableMatchesHelp) {
    const std::string readme = ReadWholeFile(README_PATH);
    const size_t section = readme.find("\n## crandelvox");
    ASSERT_NE(section, std::string::npos);
    const size_t end = readme.find("\n## ", section + 1);
    std::istringstream in(readme.substr(section, end - section));
    std::map<std::string, std::string> table;
    static const std::regex row(R"(^\| `([a-z])`(?: \(or `[a-z]`\))? \| `?([^|`]+?)`? \|)");
    for (std::string l; std::getline(in, l);) {
        std::smatch m;
        if (std::regex_search(l, m, row)) table[m[1]] = m[2];
    }
    EXPECT_EQ(table, HelpDefaults(RunCrandelvox({"--help"}).out));
}

// Forms 1 to 3 print the competition lines; the verdict, the model and the
// exit status are those of the native report.
TEST(CrandelvoxCli, OutputForms) {
    const std::string sat = TempPath("forms_sat.cnf");
    std::ofstream(sat) << "p cnf 4 3\n1 -2 0\n2 3 0\n-1 -3 0\n";
    const std::string unsat = CrandelvoxFixture("php_8_7_unsat.cnf");
    CrandelvoxRun native = RunCrandelvox({sat});
    ASSERT_EQ(native.status, 10);
    const std::string model = native.out.substr(native.out.find("solution = ") + 11);

    for (const char *form : {"1", "2", "3"}) {
        SCOPED_TRACE(form);
        CrandelvoxRun s = RunCrandelvox({sat, "o", form});
        EXPECT_EQ(s.status, 10);
        EXPECT_EQ(s.err, "");
        // Every variable is listed once, in order, with the native model's
        // value; one the native model leaves free is listed as true.
        std::istringstream native_model(model),
            v_lines(s.out.substr(s.out.find("s SATISFIABLE\n") + 14));
        std::map<int, int> values;
        for (int lit; native_model >> lit;)
            values[std::abs(lit)] = lit;
        std::vector<int> listed;
        for (std::string word; v_lines >> word;)
            if (word != "v") listed.push_back(std::stoi(word));
        ASSERT_EQ(listed.size(), 5u) << s.out;
        for (int v = 1; v <= 4; ++v)
            EXPECT_EQ(listed[v - 1], values.count(v) ? values[v] : v);
        EXPECT_EQ(listed[4], 0);
        CrandelvoxRun u = RunCrandelvox({unsat, "o", form});
        EXPECT_EQ(u.status, 20);
        EXPECT_NE(u.out.find("s UNSATISFIABLE\n"), std::string::npos);
        CrandelvoxRun n = RunCrandelvox({unsat, "o", form, "b", "1"});
        EXPECT_EQ(n.status, 0);
        EXPECT_NE(n.out.find("s UNKNOWN\n"), std::string::npos);
        for (const CrandelvoxRun *r : {&s, &u, &n}) {
            std::istringstream lines(r->out);
            int status_lines = 0;
            for (std::string l; std::getline(lines, l);) {
                EXPECT_TRUE(l.rfind("c ", 0) == 0 || l.rfind("s ", 0) == 0 || l.rfind("v ", 0) == 0)
                    << l;
                status_lines += l.rfind("s ", 0) == 0;
                if (form[0] == '2') {
                    EXPECT_NE(l[0], 'c');
                }
            }
            EXPECT_EQ(status_lines, 1);
        }
        if (form[0] == '1') {
            EXPECT_NE(n.out.find("c The instance has not been solved:"), std::string::npos);
        }
        if (form[0] == '3') {
            EXPECT_NE(u.out.find("c strategy      ="), std::string::npos);
        }
    }
    std::remove(sat.c_str());
}

// A stop signal ends the search at its next poll: the no-answer report and
// status, never a verdict or a model.
TEST(CrandelvoxCli, SignalsStopTheSearch) {
    const std::string php = WritePigeonhole(12);
    for (int sig : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(sig);
        SignalledRun r = RunAndSignal({php}, {sig}, std::chrono::milliseconds(400));
        ASSERT_TRUE(WIFEXITED(r.wait_status));
        EXPECT_EQ(WEXITSTATUS(r.wait_status), 0);
        const std::string name = sig == SIGINT ? "SIGINT" : "SIGTERM";
        EXPECT_NE(r.out.find("The instance has not been solved:  the run was stopped by signal " +
                             name + ".\n"),
                  std::string::npos)
            << r.out;
        EXPECT_NE(r.out.find("nodes         ="), std::string::npos);
        EXPECT_EQ(r.out.find("UNSATISFIABLE"), std::string::npos);
    }
    SignalledRun c = RunAndSignal({php, "o", "1"}, {SIGINT}, std::chrono::milliseconds(400));
    ASSERT_TRUE(WIFEXITED(c.wait_status));
    EXPECT_EQ(WEXITSTATUS(c.wait_status), 0);
    EXPECT_NE(c.out.find("\ns UNKNOWN\n"), std::string::npos) << c.out;

    // The processor-time limit of the shell (soft, so the kernel sends SIGXCPU).
    std::string cmd = std::string("ulimit -S -t 1; exec ") + CRANDELVOX_BIN + " " + php;
    FILE *p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char chunk[4096];
    for (size_t n; (n = fread(chunk, 1, sizeof chunk, p)) > 0;)
        out.append(chunk, n);
    int st = pclose(p);
    ASSERT_TRUE(WIFEXITED(st));
    EXPECT_EQ(WEXITSTATUS(st), 0);
    EXPECT_NE(out.find("the run was stopped by signal SIGXCPU."), std::string::npos) << out;
    std::remove(php.c_str());
}

// The second SIGINT ends the program at once, even where nothing polls the
// first: here it waits to open a pipe that no one writes.
TEST(CrandelvoxCli, SecondInterruptEndsAtOnce) {
    const std::string fifo = TempPath("never_written.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    SignalledRun r = RunAndSignal({fifo}, {SIGINT, SIGINT}, std::chrono::milliseconds(300));
    EXPECT_TRUE(WIFSIGNALED(r.wait_status));
    if (WIFSIGNALED(r.wait_status)) {
        EXPECT_EQ(WTERMSIG(r.wait_status), SIGINT);
    }
    EXPECT_EQ(r.out, "");
    std::remove(fifo.c_str());
}

#if !defined(__SANITIZE_ADDRESS__)
// Whatever the address-space limit, a run ends with its answer or with the
// memory message and status 1, never by a signal (the sanitizer build
// reserves more address space than any of these limits).
TEST(CrandelvoxCli, MemoryLimitsNeverCrash) {
    const std::string proof = TempPath("memory.drat");
    for (int kib : {150000, 250000, 300000, 350000, 450000}) {
        SCOPED_TRACE(kib);
        std::string cmd = "ulimit -v " + std::to_string(kib) + "; exec " + CRANDELVOX_BIN + " " +
                          CrandelvoxFixture("php_9_8_unsat.cnf") + " p " + proof +
                          " 2>&1 >/dev/null";
        FILE *p = popen(cmd.c_str(), "r");
        ASSERT_NE(p, nullptr);
        std::string err;
        char chunk[256];
        for (size_t n; (n = fread(chunk, 1, sizeof chunk, p)) > 0;)
            err.append(chunk, n);
        int st = pclose(p);
        ASSERT_TRUE(WIFEXITED(st));
        if (WEXITSTATUS(st) == 1)
            EXPECT_EQ(err, "no memory");
        else
            EXPECT_EQ(WEXITSTATUS(st), 20);
    }
    std::remove(proof.c_str());
}
#endif

} // namespace
