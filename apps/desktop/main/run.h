#pragma once
// Start-up of the program, from the data directory to the window's event loop.

namespace tarvek::app {

struct RunOptions {
    // Only in builds with TARVEK_WEBDRIVER: let WebKitWebDriver drive the window.
    bool automation = false;
};

// Starts the program and runs it until the window closes; returns the exit status. A second start in the
// same session activates the first window and returns 0; a start that finds the data folder held by a copy
// in another session shows a box saying so and returns 1. Fatal start-up failures write their message to
// standard error and end the process with code 101.
int run(RunOptions options = {});

}  // namespace tarvek::app
