#include <iostream>

#include "app/Desktop.h"

// Weak: the desktop backend's definition (compiled only when VOLTISLE_HAS_DESKTOP) replaces it.
__attribute__((weak)) int RunDesktop(const engine::CommandLine& /*commandLine*/) {
    std::cerr << "this build has no desktop backend; run with --headless\n";
    return 1;
}
