#include "app/shell.h"

#include <cstdlib>

int main(int argc, char** argv) {
    // Quitting and fatal errors leave through exit(), so the globals are destroyed.
    std::exit(runZorblax(argc, argv));
}
