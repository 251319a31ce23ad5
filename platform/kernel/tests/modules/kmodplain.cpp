// A shared object without an export table: its entry points are reached by name only.
extern "C" __attribute__((visibility("default"))) int PlainAnswer() {
    return 7;
}
