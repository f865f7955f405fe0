// A toolkit module for real-window tests that type into a file chooser. It
// tells the typing side, through properties on the chooser's own window, what
// a user would see: _VANTREL_LOCATION_ENTRY once the location entry is shown
// and holds the keyboard, and _VANTREL_LOCATION_TEXT with the entry's text
// after every change. The typing side waits on these instead of on the clock.
#include <gtk/gtk.h>
#include <string.h>

static gboolean is_location_entry(GtkWidget* widget) {
    return GTK_IS_ENTRY(widget) && strcmp(G_OBJECT_TYPE_NAME(widget), "GtkFileChooserEntry") == 0;
}

static void set_property(GtkWidget* widget, const char* name, const char* value) {
    GdkWindow* window = gtk_widget_get_window(gtk_widget_get_toplevel(widget));
    if (!window) return;
    gdk_property_change(window, gdk_atom_intern(name, FALSE), gdk_atom_intern("UTF8_STRING", FALSE), 8,
                        GDK_PROP_MODE_REPLACE, (const guchar*)value, (gint)strlen(value));
    gdk_display_flush(gdk_window_get_display(window));
}

// Published once the toolkit has nothing left to do after the change (the
// entry's completion included), so a key sent on seeing it meets a settled entry.
static gboolean publish_text(gpointer data) {
    GtkWidget* entry = data;
    g_object_set_data(G_OBJECT(entry), "vantrel-publish", NULL);
    set_property(entry, "_VANTREL_LOCATION_TEXT", gtk_entry_get_text(GTK_ENTRY(entry)));
    g_object_unref(entry);
    return G_SOURCE_REMOVE;
}

static void text_changed(GtkEditable* editable, gpointer data) {
    (void)data;
    if (g_object_get_data(G_OBJECT(editable), "vantrel-publish")) return;
    g_object_set_data(G_OBJECT(editable), "vantrel-publish", editable);
    g_idle_add_full(G_PRIORITY_LOW, publish_text, g_object_ref(editable), NULL);
}

static void mark_ready(GtkWidget* entry) {
    if (!g_object_get_data(G_OBJECT(entry), "vantrel-probe")) {
        g_object_set_data(G_OBJECT(entry), "vantrel-probe", entry);
        g_signal_connect(entry, "changed", G_CALLBACK(text_changed), NULL);
        // The completion's pop-up appears once the folder has been read, at a
        // moment nothing announces, and takes the keyboard: a typed full path
        // needs neither it nor the inline completion.
        GtkEntryCompletion* completion = gtk_entry_get_completion(GTK_ENTRY(entry));
        if (completion) {
            gtk_entry_completion_set_popup_completion(completion, FALSE);
            gtk_entry_completion_set_inline_completion(completion, FALSE);
        }
    }
    set_property(entry, "_VANTREL_LOCATION_TEXT", gtk_entry_get_text(GTK_ENTRY(entry)));
    set_property(entry, "_VANTREL_LOCATION_ENTRY", "1");
}

// The entry is ready once it is both mapped and its window's focus widget,
// in whichever order the chooser does the two.
static gboolean on_map(GSignalInvocationHint* hint, guint n, const GValue* params, gpointer data) {
    (void)hint, (void)n, (void)data;
    GtkWidget* widget = g_value_get_object(&params[0]);
    if (is_location_entry(widget) && gtk_widget_is_focus(widget)) mark_ready(widget);
    return TRUE;
}

static gboolean on_set_focus(GSignalInvocationHint* hint, guint n, const GValue* params, gpointer data) {
    (void)hint, (void)data;
    if (n < 2) return TRUE;
    GtkWidget* widget = g_value_get_object(&params[1]);
    if (widget && is_location_entry(widget) && gtk_widget_get_mapped(widget)) mark_ready(widget);
    return TRUE;
}

void gtk_module_init(int* argc, char*** argv) {
    (void)argc, (void)argv;
    // Signals exist once their classes do; the window class brings the widget class.
    g_type_class_ref(GTK_TYPE_WINDOW);
    g_signal_add_emission_hook(g_signal_lookup("map", GTK_TYPE_WIDGET), 0, on_map, NULL, NULL);
    g_signal_add_emission_hook(g_signal_lookup("set-focus", GTK_TYPE_WINDOW), 0, on_set_focus, NULL, NULL);
}
