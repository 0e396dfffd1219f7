/*
 * Sets systemHost first, because processStart calls through it at once.
 */
#include "host.h"
#include "run.h"

int main(int argc, char** argv) {
    systemHost = &linuxHost();
    return processStart(argc, argv, programStages());
}
