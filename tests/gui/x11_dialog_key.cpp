// Answers the application's dialogs from a real-window test, as a user at the
// keyboard would:
//   x11-dialog-key press <min dialogs> <key> [seconds]
//       waits until at least <min dialogs> dialogs are shown, focuses the top
//       one (the newest, which holds the keyboard), presses <key> (an X keysym
//       name such as Return or Escape) and waits until that dialog has gone
//   x11-dialog-key type <min dialogs> <text> [seconds]
//       as press, but types <text> (lower-case letters, digits, "/", ".", "-",
//       "_") into the file chooser's location entry (Ctrl+L) and then Return,
//       as a user typing a path. The application runs with the chooser probe
//       module (GTK_MODULES), whose window properties say when the entry holds
//       the keyboard and what it shows; each step waits for those.
//   x11-dialog-key text <min dialogs> [seconds]
//       waits until a file chooser's location entry is shown and holds the
//       keyboard (the chooser probe module says so), and prints its text: the
//       name a save dialog proposes
//   x11-dialog-key keys <window id> <key> [key...]
//       presses the keys, one after the other, in the given window (the main
//       window, for the page's own dialogs), as a user at its keyboard would
//   x11-dialog-key count   → how many dialogs are shown
// A dialog is a viewable top-level window that is transient for another.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<Window> dialogs(Display* dpy) {
    Window root = DefaultRootWindow(dpy), parent, *children = nullptr;
    unsigned int n = 0;
    std::vector<Window> out;
    if (!XQueryTree(dpy, root, &root, &parent, &children, &n)) return out;
    for (unsigned int i = 0; i < n; ++i) {  // bottom to top
        XWindowAttributes attrs;
        Window owner = 0;
        if (XGetWindowAttributes(dpy, children[i], &attrs) && attrs.map_state == IsViewable &&
            XGetTransientForHint(dpy, children[i], &owner) && owner)
            out.push_back(children[i]);
    }
    if (children) XFree(children);
    return out;
}

bool shown(Display* dpy, Window w) {
    for (Window d : dialogs(dpy))
        if (d == w) return true;
    return false;
}

int ignore_errors(Display*, XErrorEvent*) { return 0; }

void tap(Display* dpy, KeySym sym, bool shift = false) {
    const KeyCode shift_code = XKeysymToKeycode(dpy, XK_Shift_L);
    if (shift) XTestFakeKeyEvent(dpy, shift_code, True, CurrentTime);
    const KeyCode code = XKeysymToKeycode(dpy, sym);
    XTestFakeKeyEvent(dpy, code, True, CurrentTime);
    XTestFakeKeyEvent(dpy, code, False, CurrentTime);
    if (shift) XTestFakeKeyEvent(dpy, shift_code, False, CurrentTime);
    XFlush(dpy);
}

// A text property the chooser probe module sets on the dialog's window.
std::string text_property(Display* dpy, Window w, const char* name) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string out;
    if (XGetWindowProperty(dpy, w, XInternAtom(dpy, name, False), 0, 4096, False, AnyPropertyType, &type, &format,
                           &count, &after, &data) == Success && data) {
        if (format == 8) out.assign(reinterpret_cast<const char*>(data), count);
        XFree(data);
    }
    return out;
}

template <typename Deadline, typename Done>
bool poll_until(Deadline deadline, Done done) {
    while (std::chrono::steady_clock::now() < deadline) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// The keys go wherever the keyboard is: gives it to `target` and waits until it holds it.
template <typename Deadline>
bool take_keyboard(Display* dpy, Window target, Deadline deadline) {
    return poll_until(deadline, [&] {
        XSetInputFocus(dpy, target, RevertToParent, CurrentTime);
        XSync(dpy, False);
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(dpy, &focus, &revert);
        return focus == target;
    });
}

KeySym keysym_of(char c) {
    switch (c) {
        case '/': return XStringToKeysym("slash");
        case '.': return XStringToKeysym("period");
        case '-': return XStringToKeysym("minus");
        case '_': return XStringToKeysym("underscore");
        default: return XStringToKeysym(std::string(1, c).c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy || argc < 2) {
        std::fprintf(stderr, "usage: x11-dialog-key press|type|text|keys|count ...\n");
        return 2;
    }
    XSetErrorHandler(ignore_errors);
    if (std::strcmp(argv[1], "count") == 0) {
        std::printf("%zu\n", dialogs(dpy).size());
        return 0;
    }
    if (std::strcmp(argv[1], "keys") == 0 && argc >= 4) {
        const Window target = std::strtoul(argv[2], nullptr, 0);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        if (!take_keyboard(dpy, target, deadline)) {
            std::fprintf(stderr, "the window did not take the keyboard\n");
            return 1;
        }
        for (int i = 3; i < argc; ++i) {
            const KeySym sym = XStringToKeysym(argv[i]);
            if (sym == NoSymbol) {
                std::fprintf(stderr, "unknown key %s\n", argv[i]);
                return 2;
            }
            tap(dpy, sym);
        }
        XSync(dpy, False);
        return 0;
    }
    if (std::strcmp(argv[1], "text") == 0 && argc >= 3) {
        const std::size_t want = std::strtoul(argv[2], nullptr, 10);
        const double seconds = argc > 3 ? std::atof(argv[3]) : 30.0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        Window target = 0;
        if (!poll_until(deadline, [&] {
                const auto found = dialogs(dpy);
                if (found.size() < want || want == 0) return false;
                target = found.back();
                return text_property(dpy, target, "_VANTREL_LOCATION_ENTRY") == "1";
            })) {
            std::fprintf(stderr, "no location entry shown (is the chooser probe module loaded?)\n");
            return 1;
        }
        std::printf("%s\n", text_property(dpy, target, "_VANTREL_LOCATION_TEXT").c_str());
        return 0;
    }
    const bool typing = std::strcmp(argv[1], "type") == 0;
    if ((!typing && std::strcmp(argv[1], "press") != 0) || argc < 4) return 2;
    const std::size_t want = std::strtoul(argv[2], nullptr, 10);
    const KeySym sym = typing ? XStringToKeysym("Return") : XStringToKeysym(argv[3]);
    const double seconds = argc > 4 ? std::atof(argv[4]) : 30.0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    Window target = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        const auto found = dialogs(dpy);
        if (found.size() >= want && want > 0) {
            target = found.back();
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!target || sym == NoSymbol) {
        std::fprintf(stderr, "no dialog shown\n");
        return 1;
    }
    // The keys go wherever the keyboard is: first make sure it is on the dialog.
    if (!take_keyboard(dpy, target, deadline)) {
        std::fprintf(stderr, "the dialog did not take the keyboard\n");
        return 1;
    }
    if (typing) {
        // Ctrl+L opens the chooser's location entry, which then holds the keyboard.
        const KeyCode ctrl = XKeysymToKeycode(dpy, XK_Control_L);
        XTestFakeKeyEvent(dpy, ctrl, True, CurrentTime);
        tap(dpy, XStringToKeysym("l"));
        XTestFakeKeyEvent(dpy, ctrl, False, CurrentTime);
        XFlush(dpy);
        if (!poll_until(deadline, [&] { return text_property(dpy, target, "_VANTREL_LOCATION_ENTRY") == "1"; })) {
            std::fprintf(stderr, "the location entry did not appear (is the chooser probe module loaded?)\n");
            return 1;
        }
        const std::string text = argv[3];
        for (char c : text) tap(dpy, keysym_of(c), c == '_');
        // Return only once the entry shows the whole path (a completion may add to it).
        if (!poll_until(deadline, [&] { return text_property(dpy, target, "_VANTREL_LOCATION_TEXT").starts_with(text); })) {
            std::fprintf(stderr, "the location entry did not take the path\n");
            return 1;
        }
    }
    const KeyCode code = XKeysymToKeycode(dpy, sym);
    auto press = [&] {
        XTestFakeKeyEvent(dpy, code, True, CurrentTime);
        XTestFakeKeyEvent(dpy, code, False, CurrentTime);
        XFlush(dpy);
    };
    press();
    int polls = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        if (!shown(dpy, target)) {
            std::printf("0x%lx\n", target);
            return 0;
        }
        // The chooser may still be reading the typed folder and drop the
        // Return; while the dialog and its path are still there, a user
        // presses it again.
        if (typing && ++polls % 20 == 0 && text_property(dpy, target, "_VANTREL_LOCATION_TEXT").starts_with(argv[3]))
            press();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::fprintf(stderr, "the dialog stayed open\n");
    return 1;
}
