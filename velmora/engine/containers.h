// Small containers used all over the solver: a growable stack of integers,
// a growable ring queue of integers, and the silent trace facility.
#pragma once

#include <cstdint>
#include <cstdio>

struct Stack {
    int32_t *arr; // bottom at index 0
    int32_t top;  // -1 when empty
    int32_t size; // capacity
};

// Empty when (tail + 1) mod size == head; holds at most size - 1 elements.
struct Queue {
    int32_t *arr;
    int32_t head; // slot of the oldest element
    int32_t tail; // slot of the newest element
    int32_t size;
};

// An empty stack with room for n; FreeStack frees it (NULL does nothing).
Stack *CreateStack(int32_t n);
void FreeStack(Stack *st);
// Puts value on top, doubling the room when full; returns value.
int32_t Push(Stack *st, int32_t value);
// Takes the top value off, 0 when empty. Popped values stay in arr until
// overwritten; restarts re-expose them.
inline int32_t Pop(Stack *st) {
    return st->top < 0 ? 0 : st->arr[st->top--];
}
// The top value without removing it, 0 when empty.
inline int32_t GetHead(const Stack *st) {
    return st->top < 0 ? 0 : st->arr[st->top];
}
// True when empty; ElemNum counts the values; EmptyStack drops them all.
inline bool IsEmpty(const Stack *st) {
    return st->top < 0;
}
inline int32_t ElemNum(const Stack *st) {
    return st->top + 1;
}
inline void EmptyStack(Stack *st) {
    st->top = -1;
}

// An empty ring of max(n, 2) slots; FreeQueue frees it (NULL does nothing).
Queue *CreateQueue(int32_t n);
void FreeQueue(Queue *q);
// Grows the ring when it is full, so no entry is ever lost.
void Enqueue(Queue *q, int32_t value);
// Next ring slot; cheaper than Modulo on the implication path.
inline int32_t QNext(const Queue *q, int32_t slot) {
    return slot + 1 == q->size ? 0 : slot + 1;
}
// True when empty; EmptyQueue drops every value.
inline bool IsQEmpty(const Queue *q) {
    return QNext(q, q->tail) == q->head;
}
// Takes the oldest value out; 0 when empty.
inline int32_t Dequeue(Queue *q) {
    if (IsQEmpty(q)) return 0;
    int32_t value = q->arr[q->head];
    q->head = QNext(q, q->head);
    return value;
}
inline void EmptyQueue(Queue *q) {
    q->head = 1;
    q->tail = 0;
}

// Trace output. The stream is NULL unless -outFile names one; every switch
// the solver asks for is off, so nothing is written by default.
extern FILE *outFile;
constexpr int kTraceBuffSize = 10000;
extern char buff[kTraceBuffSize];
extern int buffInd;

struct Cnf;
// Whether the trace switch of that name is on (none is).
bool TC(const Cnf *cnf, const char *switchName);
// Writes the first buffInd characters of text to outFile and empties buff.
void OutputTrace(const Cnf *cnf, const char *heading, int line, const char *file, const char *text);
