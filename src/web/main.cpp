/*
 * Starts the game by passing the arguments to runWebGame.
 */
#include "web/WebShell.h"

int main(int argc, char** argv) {
    runWebGame(argc, argv);
}
