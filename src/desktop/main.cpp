/*
 * Program entry: runGame does everything, and its status becomes the exit status.
 */
#include "desktop/DesktopShell.h"

int main(int argc, char** argv) {
    return runGame(argc, argv);
}
