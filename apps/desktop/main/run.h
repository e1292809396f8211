#pragma once
// Start-up of the program, from the data directory to the window's event loop.

namespace tarvek::app {

struct RunOptions {
    // Only in builds with TARVEK_WEBDRIVER: let WebKitWebDriver drive the window.
    bool automation = false;
};

// Starts the program and runs it until the window closes; returns the exit status. Fatal start-up
// failures write their message to standard error and end the process with code 101.
int run(RunOptions options = {});

}  // namespace tarvek::app
