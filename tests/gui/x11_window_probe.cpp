// Looks at top-level windows the way a window manager would, for the
// real-window tests:
//   x11-window-probe find <title> [seconds] [pid]
//                                             → prints the window id (of that process, with a pid)
//   x11-window-probe info <id>                → title, size, minimum size
//   x11-window-probe resize <id> <w> <h>
//   x11-window-probe close <id>               → WM_DELETE_WINDOW, as a close button does

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

std::string window_title(Display* dpy, Window w) {
    Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
    Atom net_name = XInternAtom(dpy, "_NET_WM_NAME", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(dpy, w, net_name, 0, 1024, False, utf8, &type, &format, &count, &after, &data) ==
            Success && data) {
        title.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
        return title;
    }
    char* name = nullptr;
    if (XFetchName(dpy, w, &name) && name) {
        title = name;
        XFree(name);
    }
    return title;
}

// The process that owns a window, as the toolkit records it (_NET_WM_PID); 0 when unsaid.
long window_pid(Display* dpy, Window w) {
    Atom net_pid = XInternAtom(dpy, "_NET_WM_PID", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    long pid = 0;
    if (XGetWindowProperty(dpy, w, net_pid, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
            Success && data) {
        if (count == 1 && format == 32) pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
        XFree(data);
    }
    return pid;
}

// A window that closes while the tree is walked (another program's, or one of an earlier test
// still going away) is no fault here: the call on it fails and the walk goes on.
int ignore_gone_windows(Display*, XErrorEvent* e) {
    if (e->error_code == BadWindow || e->error_code == BadDrawable || e->error_code == BadMatch) return 0;
    std::fprintf(stderr, "X error %d\n", e->error_code);
    std::exit(1);
}

Window find_window(Display* dpy, Window root, const std::string& title, long pid) {
    Window parent, *children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(dpy, root, &root, &parent, &children, &n)) return 0;
    Window found = 0;
    for (unsigned int i = 0; i < n && !found; ++i) {
        XWindowAttributes attrs;
        if (XGetWindowAttributes(dpy, children[i], &attrs) && attrs.map_state == IsViewable &&
            window_title(dpy, children[i]) == title && (pid == 0 || window_pid(dpy, children[i]) == pid))
            found = children[i];
        else
            found = find_window(dpy, children[i], title, pid);
    }
    if (children) XFree(children);
    return found;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: x11-window-probe find|info|resize|close ...\n");
        return 2;
    }
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "no display\n");
        return 2;
    }
    const std::string cmd = argv[1];
    if (cmd == "find") {
        XSetErrorHandler(ignore_gone_windows);
        const double seconds = argc > 3 ? std::atof(argv[3]) : 30.0;
        const long pid = argc > 4 ? std::atol(argv[4]) : 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            if (Window w = find_window(dpy, DefaultRootWindow(dpy), argv[2], pid)) {
                std::printf("0x%lx\n", w);
                return 0;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        std::fprintf(stderr, "no window titled %s\n", argv[2]);
        return 1;
    }
    const Window w = std::strtoul(argv[2], nullptr, 0);
    if (cmd == "info") {
        XWindowAttributes attrs;
        if (!XGetWindowAttributes(dpy, w, &attrs)) return 1;
        XSizeHints hints{};
        long supplied = 0;
        XGetWMNormalHints(dpy, w, &hints, &supplied);
        Window child;
        int x = 0, y = 0;
        XTranslateCoordinates(dpy, w, DefaultRootWindow(dpy), 0, 0, &x, &y, &child);
        std::printf("title %s\nsize %d %d\nposition %d %d\nscreen %d %d\nmin %d %d\n", window_title(dpy, w).c_str(),
                    attrs.width, attrs.height, x, y, DisplayWidth(dpy, DefaultScreen(dpy)),
                    DisplayHeight(dpy, DefaultScreen(dpy)), (hints.flags & PMinSize) ? hints.min_width : 0,
                    (hints.flags & PMinSize) ? hints.min_height : 0);
        return 0;
    }
    if (cmd == "resize" && argc >= 5) {
        XResizeWindow(dpy, w, std::atoi(argv[3]), std::atoi(argv[4]));
        XSync(dpy, False);
        return 0;
    }
    if (cmd == "close") {
        XEvent ev{};
        ev.xclient.type = ClientMessage;
        ev.xclient.window = w;
        ev.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
        ev.xclient.format = 32;
        ev.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
        ev.xclient.data.l[1] = CurrentTime;
        XSendEvent(dpy, w, False, NoEventMask, &ev);
        XSync(dpy, False);
        return 0;
    }
    std::fprintf(stderr, "unknown command %s\n", cmd.c_str());
    return 2;
}
