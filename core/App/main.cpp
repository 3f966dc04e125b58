/*
 * Hands the command line to Program::run, whose result becomes the exit status.
 */
#include "core/App/Program.h"

int main(int argc, char** argv)
{
    return dioravel::Program::run(argc, argv);
}
