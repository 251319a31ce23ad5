// A test library without a module definition: its entries are found by symbol name.
extern "C" __attribute__((visibility("default"))) int DlibTestMul(int a, int b) {
    return a * b;
}
