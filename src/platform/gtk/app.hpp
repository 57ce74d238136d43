#pragma once

namespace velmo::platform {

// The program: builds the application, its windows and pages, and runs the
// event loop. A second start hands its command line to the running instance
// and returns 0.
int run_app(int argc, char** argv);

}  // namespace velmo::platform
