// quillo-cli: the messenger's core without a window, driven by commands on standard input.
#include <cstdio>

int main() {
    std::puts("usage: quillo-cli [--config DIR]  (commands on standard input)");
    return 0;
}
