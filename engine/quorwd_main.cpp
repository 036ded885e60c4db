/*
 * Program entry point: hands the arguments to QuorwdMain and returns its exit status unchanged.
 */
#include "engine/quorwd.h"

int main(int argc, char** argv) { return quor::QuorwdMain(argc, argv); }
