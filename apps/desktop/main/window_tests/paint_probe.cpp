// window_paint_probe: watches a rectangle of the X screen for the window benchmark, so a paint is timed
// by the first pixel that changes on screen, not by the page's idea of a frame. Commands on standard
// input, one a line, each answered with one line on standard output:
//   watch X Y W H        takes the rectangle as it is now, answers "ready", then polls it and answers
//                        "changed MS" (wall-clock milliseconds, as the page's Date.now()) at the first
//                        pixel that differs, or "unchanged" after ten seconds
//   rest X Y W H MS      keeps the rectangle as the window at rest once it has held still for MS
//                        milliseconds, and answers "rested" (or "restless" after ten seconds)
//   back X Y W H         answers "back" once the rectangle shows what `rest` kept again (or "elsewhere"
//                        after ten seconds): a paint may lag far behind the page, so stillness alone
//                        does not tell that a closed dialog has left the screen
//   key X Y W H KEY      gives the keyboard to the window under the rectangle, presses and releases KEY
//                        (an X key name: a, space) and answers "painted MS", the milliseconds from the
//                        press to the first changed pixel, or "unchanged" after ten seconds
//   type X Y W H MS TEXT presses the keys of TEXT (letters and "_" for a blank) MS milliseconds apart and
//                        answers "settled MS": from the last press to the last change before the
//                        rectangle held still for half a second ("unchanged" when nothing changed)
// A pixel counts as changed when one of its channels moves by more than a small step: text drawn again
// into another layer may come out one level lighter or darker, which nobody sees. The display is the
// one in DISPLAY.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto give_up_after = std::chrono::seconds(10);
constexpr auto poll_pause = std::chrono::microseconds(250);

struct Rectangle {
    int x = 0, y = 0;
    unsigned width = 0, height = 0;
};

// The rectangle's pixels as the server holds them now; empty when the rectangle is off screen.
std::vector<char> grab(Display* display, const Rectangle& area) {
    XImage* image = XGetImage(display, DefaultRootWindow(display), area.x, area.y, area.width, area.height, AllPlanes, ZPixmap);
    if (image == nullptr) return {};
    std::vector<char> pixels(image->data, image->data + static_cast<std::size_t>(image->bytes_per_line) * area.height);
    XDestroyImage(image);
    return pixels;
}

constexpr int unseen_step = 16;

bool looks_alike(const std::vector<char>& a, const std::vector<char>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const int step = static_cast<unsigned char>(a[i]) - static_cast<unsigned char>(b[i]);
        if (step > unseen_step || step < -unseen_step) return false;
    }
    return true;
}

double wall_clock_ms() {
    using namespace std::chrono;
    return duration<double, std::milli>(system_clock::now().time_since_epoch()).count();
}

void watch(Display* display, const Rectangle& area) {
    const auto before = grab(display, area);
    std::cout << (before.empty() ? "off-screen" : "ready") << std::endl;
    if (before.empty()) return;
    const auto deadline = Clock::now() + give_up_after;
    while (Clock::now() < deadline) {
        // The time is read before the grab: the change was on screen no later than this.
        const double at = wall_clock_ms();
        if (!looks_alike(grab(display, area), before)) {
            std::printf("changed %.3f\n", at);
            std::fflush(stdout);
            return;
        }
        std::this_thread::sleep_for(poll_pause);
    }
    std::cout << "unchanged" << std::endl;
}

// The rectangle after it has held still for `quiet_ms`; empty when it never did.
std::vector<char> settle(Display* display, const Rectangle& area, int quiet_ms) {
    const auto deadline = Clock::now() + give_up_after;
    auto last = grab(display, area);
    auto still_since = Clock::now();
    while (Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        auto now = grab(display, area);
        if (now != last) {
            last = std::move(now);
            still_since = Clock::now();
        } else if (Clock::now() - still_since >= std::chrono::milliseconds(quiet_ms)) {
            return last;
        }
    }
    return {};
}

bool wait_for(Display* display, const Rectangle& area, const std::vector<char>& pixels) {
    const auto deadline = Clock::now() + give_up_after;
    while (Clock::now() < deadline) {
        if (looks_alike(grab(display, area), pixels)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

// The top-level window holding the rectangle's middle takes the keyboard: with no window manager, focus
// is wherever the last program put it.
void focus_window_at(Display* display, const Rectangle& area) {
    const Window root = DefaultRootWindow(display);
    int x = 0, y = 0;
    Window child = None;
    XTranslateCoordinates(display, root, root, area.x + static_cast<int>(area.width / 2),
                          area.y + static_cast<int>(area.height / 2), &x, &y, &child);
    if (child != None) XSetInputFocus(display, child, RevertToPointerRoot, CurrentTime);
    XSync(display, False);
}

// Presses and releases one key through XTest; false for a name X does not know.
bool press(Display* display, const std::string& name) {
    const KeySym symbol = XStringToKeysym(name.c_str());
    const KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(display, symbol);
    if (code == 0) return false;
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XFlush(display);
    return true;
}

void time_key(Display* display, const Rectangle& area, const std::string& key) {
    focus_window_at(display, area);
    const auto before = grab(display, area);
    if (before.empty()) {
        std::cout << "off-screen" << std::endl;
        return;
    }
    const auto pressed = Clock::now();
    if (!press(display, key)) {
        std::cout << "bad key" << std::endl;
        return;
    }
    while (Clock::now() - pressed < give_up_after) {
        const auto at = Clock::now();
        if (!looks_alike(grab(display, area), before)) {
            std::printf("painted %.3f\n", std::chrono::duration<double, std::milli>(at - pressed).count());
            std::fflush(stdout);
            return;
        }
        std::this_thread::sleep_for(poll_pause);
    }
    std::cout << "unchanged" << std::endl;
}

void time_typing(Display* display, const Rectangle& area, int gap_ms, const std::string& text) {
    focus_window_at(display, area);
    auto last = grab(display, area);
    if (last.empty()) {
        std::cout << "off-screen" << std::endl;
        return;
    }
    auto last_press = Clock::now();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(gap_ms));
        last_press = Clock::now();
        if (!press(display, text[i] == '_' ? std::string("space") : std::string(1, text[i]))) {
            std::cout << "bad key" << std::endl;
            return;
        }
    }
    auto last_change = Clock::time_point{};
    auto still_since = Clock::now();
    constexpr auto quiet = std::chrono::milliseconds(500);
    while (Clock::now() - still_since < quiet && Clock::now() - last_press < give_up_after) {
        const auto at = Clock::now();
        auto now = grab(display, area);
        if (!looks_alike(now, last)) {
            last = std::move(now);
            last_change = at;
            still_since = at;
        }
        std::this_thread::sleep_for(poll_pause);
    }
    if (last_change == Clock::time_point{}) {
        std::cout << "unchanged" << std::endl;
        return;
    }
    std::printf("settled %.3f\n", std::chrono::duration<double, std::milli>(last_change - last_press).count());
    std::fflush(stdout);
}

}  // namespace

int main() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::cerr << "window_paint_probe: no X display (DISPLAY)\n";
        return 1;
    }
    std::vector<char> at_rest;
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string command;
        Rectangle area;
        words >> command >> area.x >> area.y >> area.width >> area.height;
        if (!words || area.width == 0 || area.height == 0) {
            std::cout << "bad command" << std::endl;
        } else if (command == "watch") {
            watch(display, area);
        } else if (int quiet_ms = 0; command == "rest" && (words >> quiet_ms)) {
            at_rest = settle(display, area, quiet_ms);
            std::cout << (at_rest.empty() ? "restless" : "rested") << std::endl;
        } else if (command == "back") {
            std::cout << (!at_rest.empty() && wait_for(display, area, at_rest) ? "back" : "elsewhere") << std::endl;
        } else if (std::string key; command == "key" && (words >> key)) {
            time_key(display, area, key);
        } else if (int gap_ms = 0; command == "type" && (words >> gap_ms)) {
            std::string text;
            words >> text;
            time_typing(display, area, gap_ms, text);
        } else {
            std::cout << "bad command" << std::endl;
        }
    }
    XCloseDisplay(display);
    return 0;
}
