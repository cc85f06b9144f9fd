#include <cstdio>

int main() {
    std::puts("Jestfall");
    return 0;
}
