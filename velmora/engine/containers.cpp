/*
 * Holds the out-of-line half of the stack and ring queue, namely creation, freeing and growth,
 * together with the trace output. Growing replaces the array, so a pointer into arr does not
 * outlive a Push or Enqueue.
 */
#include "containers.h"
#include "alloc.h"

#include <cstdlib>
#include <cstring>

FILE *outFile = nullptr;
char buff[kTraceBuffSize];
int buffInd = 0;

Stack *CreateStack(int32_t n) {
    Stack *st = static_cast<Stack *>(XMalloc(sizeof(Stack)));
    // At least one slot, so doubling a full stack always makes room.
    st->size = n > 0 ? n : 1;
    st->arr = static_cast<int32_t *>(XMalloc(sizeof(int32_t) * size_t(st->size)));
    st->top = -1;
    return st;
}

void FreeStack(Stack *st) {
    if (!st) return;
    free(st->arr);
    free(st);
}

int32_t Push(Stack *st, int32_t value) {
    if (st->top == st->size - 1) {
        st->size *= 2;
        st->arr = static_cast<int32_t *>(XRealloc(st->arr, sizeof(int32_t) * size_t(st->size)));
    }
    st->arr[++st->top] = value;
    return value;
}

Queue *CreateQueue(int32_t n) {
    Queue *q = static_cast<Queue *>(XMalloc(sizeof(Queue)));
    // One slot always stays free to tell full from empty, so two slots are the least that can hold
    // a value.
    q->size = n > 2 ? n : 2;
    q->arr = static_cast<int32_t *>(XMalloc(sizeof(int32_t) * size_t(q->size)));
    q->head = 1;
    q->tail = 0;
    return q;
}

void FreeQueue(Queue *q) {
    if (!q) return;
    free(q->arr);
    free(q);
}

// Doubles the ring and lays the pending entries out from slot 1, so the
// queue keeps its order and the usual head/tail arithmetic.
static void GrowQueue(Queue *q) {
    int32_t newSize = q->size * 2;
    int32_t *arr = static_cast<int32_t *>(XMalloc(sizeof(int32_t) * size_t(newSize)));
    int32_t count = 0;
    // Dequeue still reads the old array and size, so both are replaced only after the ring is
    // drained.
    while (!IsQEmpty(q))
        arr[++count] = Dequeue(q);
    free(q->arr);
    q->arr = arr;
    q->size = newSize;
    q->head = 1;
    q->tail = count;
}

void Enqueue(Queue *q, int32_t value) {
    // A ring of size 2 holding one value has head 1 and tail 1; two steps from the tail reach the
    // head, so it grows to 4 before storing.
    if (QNext(q, QNext(q, q->tail)) == q->head) GrowQueue(q);
    q->tail = QNext(q, q->tail);
    q->arr[q->tail] = value;
}

bool TC(const Cnf *, const char *switchName) {
    static const char *const offSwitches[] = {
        "PRINT_IVS",    "EXT2_PRINT",        "PRINT_AIS",        "EXT3_PRINT",
        "PQ_PRINT",     "THROW_WL_PRINT",    "DEL_PRINT",        "IMPLY_PRINT",
        "PRINT_LAYERS", "RESTART_CLS_PRINT", "PRINT_MIDDLE_IVS", "DEL_CONFS_PRINT"};
    // A name missing from the table counts as on.
    for (const char *name : offSwitches)
        if (strcmp(name, switchName) == 0) return false;
    return true;
}

void OutputTrace(const Cnf *, const char *, int, const char *, const char *text) {
    if (outFile) {
        for (int done = 0; done < buffInd;) {
            int piece = buffInd - done < kTraceBuffSize ? buffInd - done : kTraceBuffSize;
            fprintf(outFile, "%.*s", piece, text + done);
            fflush(outFile);
            done += piece;
        }
    }
    // The text is dropped even when no stream is open.
    buffInd = 0;
}
