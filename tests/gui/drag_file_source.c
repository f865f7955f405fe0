/*
 * A desktop file dragged onto another window, the way a person does it with
 * a file manager: a small GTK window offers the file as text/uri-list, and
 * the pointer (driven through XTest) presses on it, moves past the drag
 * threshold, travels to a point of the target window (its middle unless
 * given), waits until the target accepts the drag, and lets go.
 *
 *   drag-file-source <uri> <target window id> [<x> <y>]
 *
 * Every step waits for what the toolkit reports (drag-begin, the target's
 * answer, drag-end); prints "dropped" when the target took the drop, or
 * "failed: <why>" and exits 1.
 */
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <stdio.h>
#include <stdlib.h>

static const char* uri;
static Window target;
static Display* dpy;
static GtkWidget* source;
static int target_x, target_y;
static int drop_x = -1, drop_y = -1; /* in the target window; -1: its middle */
static int polls;

static void move_to(int x, int y) {
    XTestFakeMotionEvent(dpy, -1, x, y, CurrentTime);
    XFlush(dpy);
}

static void fail(const char* why) {
    printf("failed: %s\n", why);
    fflush(stdout);
    exit(1);
}

static void on_drag_data_get(GtkWidget* w, GdkDragContext* c, GtkSelectionData* data, guint info, guint time, gpointer u) {
    (void)w, (void)c, (void)info, (void)time, (void)u;
    gchar* uris[] = {(gchar*)uri, NULL};
    gtk_selection_data_set_uris(data, uris);
}

/* Waits for the target's answer to the drag's position, nudging the pointer so that it is asked again. */
static gboolean await_acceptance(gpointer context) {
    if (gdk_drag_context_get_selected_action(GDK_DRAG_CONTEXT(context)) != 0) {
        XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
        XFlush(dpy);
        return G_SOURCE_REMOVE;
    }
    if (++polls > 600) fail("the target never accepted the drag");
    move_to(target_x + (polls % 2), target_y);
    return G_SOURCE_CONTINUE;
}

static void on_drag_begin(GtkWidget* w, GdkDragContext* context, gpointer u) {
    (void)w, (void)u;
    XWindowAttributes attrs;
    Window child;
    if (!XGetWindowAttributes(dpy, target, &attrs)) fail("no target window");
    const int x = drop_x >= 0 ? drop_x : attrs.width / 2;
    const int y = drop_y >= 0 ? drop_y : attrs.height / 2;
    if (x >= attrs.width || y >= attrs.height) fail("the drop point is outside the target window");
    XTranslateCoordinates(dpy, target, DefaultRootWindow(dpy), x, y, &target_x, &target_y, &child);
    move_to(target_x - 10, target_y);
    move_to(target_x, target_y);
    g_timeout_add(50, await_acceptance, context);
}

static gboolean on_drag_failed(GtkWidget* w, GdkDragContext* c, GtkDragResult result, gpointer u) {
    (void)w, (void)c, (void)u;
    printf("failed: drag result %d\n", (int)result);
    fflush(stdout);
    exit(1);
}

static void on_drag_end(GtkWidget* w, GdkDragContext* c, gpointer u) {
    (void)w, (void)c, (void)u;
    printf("dropped\n");
    fflush(stdout);
    gtk_main_quit();
}

/* Once the source is on screen: press on it and move past the drag threshold. */
static gboolean on_mapped(GtkWidget* w, GdkEvent* e, gpointer u) {
    (void)e, (void)u;
    int x, y;
    gdk_window_get_origin(gtk_widget_get_window(w), &x, &y);
    move_to(x + 40, y + 40);
    XTestFakeButtonEvent(dpy, 1, True, CurrentTime);
    XFlush(dpy);
    return FALSE;
}

static gboolean on_pressed(GtkWidget* w, GdkEventButton* e, gpointer u) {
    (void)w, (void)u;
    for (int step = 1; step <= 4; step++) move_to((int)e->x_root + 10 * step, (int)e->y_root + 10 * step);
    return FALSE;
}

int main(int argc, char** argv) {
    if (argc != 3 && argc != 5) {
        fprintf(stderr, "usage: drag-file-source <uri> <target window id> [<x> <y>]\n");
        return 2;
    }
    if (argc == 5) {
        drop_x = atoi(argv[3]);
        drop_y = atoi(argv[4]);
        if (drop_x < 0 || drop_y < 0) {
            fprintf(stderr, "the drop point must not be negative\n");
            return 2;
        }
    }
    gtk_init(&argc, &argv);
    uri = argv[1];
    target = (Window)strtoul(argv[2], NULL, 0);
    dpy = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());

    GtkWidget* window = gtk_window_new(GTK_WINDOW_POPUP);
    gtk_window_move(GTK_WINDOW(window), 0, 0);
    gtk_window_set_default_size(GTK_WINDOW(window), 80, 80);
    source = gtk_event_box_new();
    gtk_widget_add_events(source, GDK_BUTTON_PRESS_MASK | GDK_STRUCTURE_MASK);
    gtk_container_add(GTK_CONTAINER(window), source);
    GtkTargetEntry entry = {(gchar*)"text/uri-list", 0, 0};
    gtk_drag_source_set(source, GDK_BUTTON1_MASK, &entry, 1, GDK_ACTION_COPY);
    g_signal_connect(source, "drag-data-get", G_CALLBACK(on_drag_data_get), NULL);
    g_signal_connect(source, "drag-begin", G_CALLBACK(on_drag_begin), NULL);
    g_signal_connect(source, "drag-failed", G_CALLBACK(on_drag_failed), NULL);
    g_signal_connect(source, "drag-end", G_CALLBACK(on_drag_end), NULL);
    g_signal_connect(source, "button-press-event", G_CALLBACK(on_pressed), NULL);
    g_signal_connect(source, "map-event", G_CALLBACK(on_mapped), NULL);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
