/*
 * Exercises the integer stack, the ring queue and the trace output directly, without building a
 * formula. The stack and queue tests check indices and capacities as well as returned values, so
 * they pin the layout other code may rely on. The trace test works through the shared globals
 * outFile, buff and buffInd, and has to leave outFile null again.
 */
#include <gtest/gtest.h>

#include <vector>

#include "containers.h"

namespace {

TEST(Stack, GrowsAndKeepsElements) {
    Stack* st = CreateStack(4);
    EXPECT_TRUE(IsEmpty(st));
    EXPECT_EQ(Pop(st), 0);
    EXPECT_EQ(GetHead(st), 0);
    // top is the index of the newest element, so -1 means empty; the failed Pop above must not
    // have moved it.
    EXPECT_EQ(st->top, -1);
    for (int32_t i = 1; i <= 4; i++) EXPECT_EQ(Push(st, i * 10), i * 10);
    EXPECT_EQ(st->size, 4);
    // The fifth push finds all 4 slots taken and doubles the capacity to 8.
    Push(st, 50);
    EXPECT_EQ(st->size, 8);
    EXPECT_EQ(ElemNum(st), 5);
    for (int32_t i = 5; i >= 1; i--) EXPECT_EQ(Pop(st), i * 10);
    EXPECT_TRUE(IsEmpty(st));
    FreeStack(st);
}

TEST(Stack, PoppedValuesStayForReexposure) {
    Stack* st = CreateStack(2);
    Push(st, 7);
    Push(st, 8);
    Pop(st);
    Pop(st);
    st->top = 1; // restarts re-expose popped values this way
    EXPECT_EQ(GetHead(st), 8);
    EmptyStack(st);
    EXPECT_EQ(ElemNum(st), 0);
    FreeStack(st);
}

// Doubling alone would keep a capacity of 0 at 0, so growth needs a minimum step.
TEST(Stack, ZeroCapacityStillGrows) {
    Stack* st = CreateStack(0); // a formula with no variable sizes stacks by 0
    for (int32_t i = 1; i <= 5; i++) Push(st, i);
    EXPECT_EQ(ElemNum(st), 5);
    EXPECT_EQ(GetHead(st), 5);
    FreeStack(st);
}

TEST(Queue, SmallRingsAndOrder) {
    Queue* q = CreateQueue(1);
    EXPECT_EQ(q->size, 2);
    EXPECT_TRUE(IsQEmpty(q));
    EXPECT_EQ(Dequeue(q), 0);
    // Empty is head one past tail, and a Dequeue that returns 0 for lack of entries leaves both in
    // place.
    EXPECT_EQ(q->head, 1);
    EXPECT_EQ(q->tail, 0);
    Enqueue(q, 42);
    EXPECT_FALSE(IsQEmpty(q));
    EXPECT_EQ(Dequeue(q), 42);
    EXPECT_TRUE(IsQEmpty(q));
    FreeQueue(q);

    q = CreateQueue(5);
    for (int32_t i = 1; i <= 4; i++) Enqueue(q, i);
    EXPECT_EQ(q->size, 5) << "four values fit five slots without growing";
    for (int32_t i = 1; i <= 4; i++) EXPECT_EQ(Dequeue(q), i);
    EXPECT_TRUE(IsQEmpty(q));
    EmptyQueue(q);
    EXPECT_EQ(q->head, 1);
    EXPECT_EQ(q->tail, 0);
    FreeQueue(q);
}

// More entries than the ring holds, while the ring has wrapped: every entry
// must come out, in order of arrival.
TEST(Queue, GrowsWithoutLosingEntries) {
    Queue* q = CreateQueue(4);
    int32_t next = 1, expect = 1;
    for (int round = 0; round < 3; round++) { // move head and tail around the ring
        Enqueue(q, next++);
        Enqueue(q, next++);
        EXPECT_EQ(Dequeue(q), expect++);
        EXPECT_EQ(Dequeue(q), expect++);
    }
    // Takes out one entry per three added: 34 of 100 leave, so 66 remain and the ring of 4 must
    // grow repeatedly.
    for (int i = 0; i < 100; i++) {
        Enqueue(q, next++);
        if (i % 3 == 0) {
            EXPECT_EQ(Dequeue(q), expect++);
        }
    }
    while (!IsQEmpty(q)) {
        EXPECT_EQ(Dequeue(q), expect++);
    }
    EXPECT_EQ(expect, next);
    FreeQueue(q);
}

TEST(Trace, SwitchesAndSilentOutput) {
    for (const char* name : {"PRINT_IVS", "EXT2_PRINT", "PRINT_AIS", "EXT3_PRINT", "PQ_PRINT",
                             "THROW_WL_PRINT", "DEL_PRINT", "IMPLY_PRINT", "PRINT_LAYERS",
                             "RESTART_CLS_PRINT", "PRINT_MIDDLE_IVS", "DEL_CONFS_PRINT"})
        EXPECT_FALSE(TC(nullptr, name)) << name;
    EXPECT_TRUE(TC(nullptr, "ANY_OTHER"));

    // Without a trace stream nothing is written and the buffer is emptied.
    ASSERT_EQ(outFile, nullptr);
    buffInd = snprintf(buff, kTraceBuffSize, "\n");
    OutputTrace(nullptr, "\nAlgMain", 0, "f", buff);
    EXPECT_EQ(buffInd, 0);

    // With one, exactly buffInd characters are written.
    FILE* tmp = tmpfile();
    outFile = tmp;
    buffInd = snprintf(buff, kTraceBuffSize, "abcdef");
    OutputTrace(nullptr, "h", 0, "f", buff);
    // Detached before the checks, so nothing later writes to the stream closed below.
    outFile = nullptr;
    EXPECT_EQ(buffInd, 0);
    rewind(tmp);
    char got[16] = {};
    // Asking for 16 bytes and getting 6 shows that the header "h" was not written; the zeroed rest
    // terminates the string.
    EXPECT_EQ(fread(got, 1, sizeof got, tmp), 6u);
    EXPECT_STREQ(got, "abcdef");
    fclose(tmp);
}

} // namespace
