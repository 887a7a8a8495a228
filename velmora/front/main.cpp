// Entry routine of velmora: file, banner, parameters, reading, search,
// verdict and statistics, in that order.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "alloc.h"
#include "build.h"
#include "containers.h"
#include "output.h"
#include "params.h"
#include "proof.h"
#include "prooftree.h"
#include "reader.h"
#include "search.h"
#include "signals.h"

// Returns 10 for satisfiable, 20 for unsatisfiable, 0 for unknown as well as for help and version,
// and 25 when usage, input or proof file stops the run before the search. A failed open is
// reported only after the options are parsed, because quiet decides which stream takes the
// message.
int main(int argc, char **argv) {
    InstallStopHandlers();
    if (argc < 2) {
        printf("c Usage: velmora FILE.cnf [-option value ...]\n");
        return 25;
    }
    if (!strcmp(argv[1], "-h") || !strcmp(argv[1], "--help")) {
        PrintHelp();
        return 0;
    }
    if (!strcmp(argv[1], "--version")) {
        PrintVersion();
        return 0;
    }
    const bool fromStdin = !strcmp(argv[1], "-");
    const char *fileName = fromStdin ? "<stdin>" : argv[1];
    FILE *inFile = fromStdin ? stdin : fopen(argv[1], "rb");
    const int openError = errno; // the reason, before anything else can change errno
    // Concerns a name such as -foo that could not be opened. A lone - never gets here, since
    // inFile is then stdin.
    if (!inFile && argv[1][0] == '-')
        Warn("'%s' is taken as the file name; options go after the file", argv[1]);
    Params params;
    SetDefaultParams(&params);
    ParseOptions(&params, argc, argv);
    // Quiet runs keep standard output to the s and v lines (and, at level 2,
    // the statistics); their error messages go to standard error.
    const bool comments = params.quiet != 1 && params.quiet != 2;
    const bool statistics = params.quiet != 1;
    FILE *messages = comments ? stdout : stderr;
    outOfMemoryMessages = messages;
    if (!inFile) {
        fprintf(messages, "c Cannot open input File\n");
        fprintf(stderr, "velmora: cannot open input file '%s': %s\n", argv[1], strerror(openError));
        return 25;
    }
    if (comments) {
        printf("c Input File : %s\n", fileName);
        printf("c Velmora %s; the velmora developers, 2025-2026\n", kVelmoraVersion);
    }
    if (params.outFile) {
        // Appends, so earlier output in the file stays. The fallback to stdout is why the close at
        // the end leaves stdout out.
        outFile = fopen(params.outFile, "a");
        if (!outFile) outFile = stdout;
    }
    if (comments) PrintParams(&params);
    Proof *proof = nullptr;
    if (params.proof) {
        proof = ProofOpen(params.proof, params.proofBinary != 0);
        if (!proof) {
            fprintf(messages, "c Cannot open proof file '%s': %s\n", params.proof, strerror(errno));
            if (!fromStdin) fclose(inFile);
            return 25;
        }
        if (comments) printf("c Proof File : %s\n", params.proof);
        if (ReplaysMayLoseLemmas(&params))
            Warn("-proof with -notCheckConfsFrom above 1 and -ifAddClsAftConfChk 1: replays run "
                 "after every flip and learn clauses, and the proof may then not check");
    }

    ClsList list;
    bool readOk = ReadFromFileNoTcl(inFile, fileName, &list, messages);
    if (!fromStdin) fclose(inFile);
    if (!readOk) {
        ProofClose(proof);
        return 25;
    }

    if (list.clsInFile > uint64_t(list.clsAnnounced))
        Warn("%s holds %llu clauses, more than the %d its problem line announces; all are read",
             fileName, (unsigned long long)list.clsInFile, list.clsAnnounced);
    // Taken before the build, which releases the list and sizes the context by the largest
    // variable in a clause. With 100 declared and 60 the largest used, cnf->varsNum is 60 and only
    // this copy keeps the 100.
    const uint32_t declaredVars = uint32_t(list.varsNum);
    Cnf *cnf = BuildClausesNoTcl(&list, &params);
    FreeClsList(&list);
    if (!cnf) OutOfMemory(); // the context itself could not be allocated
    ProofAttach(cnf, proof);
    double start = double(clock());
    int result = AlgMain(cnf, start, cnf->cutOff);
    int status = PrintStatusLine(result);
    double end = double(clock());
    if (result == algSat) {
        // The result is either declaredVars or a smaller cnf->varsNum; in the second case the
        // comment line names the variables left out.
        const uint32_t lastVar = ModelLastVar(cnf->varsNum, declaredVars);
        if (comments && lastVar < declaredVars)
            printf("c variables %u to %u are in no clause and left out of the model: any value "
                   "satisfies\n",
                   lastVar + 1, declaredVars);
        ModelPrint(cnf, lastVar);
    }
    if (proof && result == algUnsat) {
        // Begun and ended with no literal in between: the empty clause, the contradiction an
        // unsatisfiability proof has to reach.
        ProofBegin(proof, false);
        ProofEnd(proof);
    }
    // clock() counts processor time, in millionths of a second on POSIX. start was taken after the
    // build, so reading and building are not included.
    if (statistics) PrintStatistics(cnf, (end - start) / 1000000.0);
    // Needs the live context, so it comes before FreeCnf.
    ProofDetach(cnf);
    FreeCnf(cnf);
    if (!ProofClose(proof)) fprintf(stderr, "velmora: writing the proof failed\n");
    if (outFile && outFile != stdout) fclose(outFile);
    return status;
}
