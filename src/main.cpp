#include "diag/diag.hpp"

int main() {
    vh::diag::err("vorn_halvex_os: start-up is not built yet");
    return 0;
}
