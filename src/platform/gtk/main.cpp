/*
 * Hands the command line to run_app and returns its result as the exit status.
 */
#include "platform/gtk/app.hpp"

int main(int argc, char** argv) { return velmo::platform::run_app(argc, argv); }
