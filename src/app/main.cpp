// Process entry: everything is built and run by the composition root.
#include "app/NestoraApplication.h"

int main(int argc, char** argv) {
    return nestora::runNestora(argc, argv);
}
