// Entry routine of velmora: file, banner, parameters, reading, search,
// verdict and statistics, in that order.
#include <cstdio>
#include <ctime>

#include "build.h"
#include "containers.h"
#include "output.h"
#include "params.h"
#include "reader.h"
#include "search.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        printf("c Usage: velmora FILE.cnf [-option value ...]\n");
        return 25;
    }
    FILE* inFile = fopen(argv[1], "rb");
    if (!inFile) {
        printf("c Cannot open input File\n");
        return 25;
    }
    printf("c Input File : %s\n", argv[1]);
    Params params;
    SetDefaultParams(&params);
    printf("c Velmora 1.3; the velmora developers, 2025-2026\n");
    ParseOptions(&params, argc, argv);
    if (params.outFile) {
        outFile = fopen(params.outFile, "a");
        if (!outFile) outFile = stdout;
    }
    PrintParams(&params);

    ClsList list;
    bool readOk = ReadFromFileNoTcl(inFile, argv[1], &list);
    fclose(inFile);
    if (!readOk) return 25;

    Cnf* cnf = BuildClausesNoTcl(&list, &params);
    FreeClsList(&list);
    int status = 0;
    if (cnf) {
        double start = double(clock());
        int result = AlgMain(cnf, start, cnf->cutOff);
        status = PrintStatusLine(result);
        double end = double(clock());
        if (result == algSat) ModelPrint(cnf);
        PrintStatistics(cnf, (end - start) / 1000000.0);
        FreeCnf(cnf);
    } else {
        status = PrintStatusLine(algUnknownStamp);
    }
    if (outFile && outFile != stdout) fclose(outFile);
    return status;
}
