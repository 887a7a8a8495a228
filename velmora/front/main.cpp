// Entry routine of velmora: file, banner, parameters, reading, search,
// verdict and statistics, in that order.
#include <cstdio>
#include <ctime>

#include "build.h"
#include "containers.h"
#include "output.h"
#include "params.h"
#include "proof.h"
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
    Proof* proof = nullptr;
    if (params.proof) {
        proof = ProofOpen(params.proof, params.proofBinary != 0);
        if (!proof) {
            printf("c Cannot open proof File\n");
            fclose(inFile);
            return 25;
        }
        printf("c Proof File : %s\n", params.proof);
    }

    ClsList list;
    bool readOk = ReadFromFileNoTcl(inFile, argv[1], &list);
    fclose(inFile);
    if (!readOk) {
        ProofClose(proof);
        return 25;
    }

    Cnf* cnf = BuildClausesNoTcl(&list, &params);
    FreeClsList(&list);
    int status = 0;
    if (cnf) {
        cnf->proof = proof;
        double start = double(clock());
        int result = AlgMain(cnf, start, cnf->cutOff);
        status = PrintStatusLine(result);
        double end = double(clock());
        if (result == algSat) ModelPrint(cnf);
        if (proof && result == algUnsat) {
            ProofBegin(proof, false);
            ProofEnd(proof);
        }
        PrintStatistics(cnf, (end - start) / 1000000.0);
        FreeCnf(cnf);
    } else {
        status = PrintStatusLine(algUnknownStamp);
    }
    if (!ProofClose(proof)) fprintf(stderr, "velmora: writing the proof failed\n");
    if (outFile && outFile != stdout) fclose(outFile);
    return status;
}
