// A toolkit module for real-window journeys: it tells the journey about each
// native dialog the application shows and answers it as the journey says, so a
// journey can accept or decline a confirmation, choose a file to open or a
// place to save, just as a user would with the dialog's own buttons.
//
// The journey's harness listens on the unix socket named by
// VANTREL_TEST_DIALOG_SOCKET. For every message or file dialog shown the
// module sends one JSON line:
//   {"id":1,"kind":"message","title":"","text":"Delete?","secondary":"","buttons":["Cancel","OK"]}
//   {"id":2,"kind":"file","action":"save","title":"Save File","multiple":false,
//    "name":"export.csv","folder":"/home/ann","filters":[{"name":"CSV","rules":["*.[cC][sS][vV]"]}]}
// and the harness answers with lines:
//   accept ID | dismiss ID | files ID COUNT, then COUNT lines each holding one path
// A file dialog is answered only once it reports the chosen files back, so the
// application reads what the journey chose.
#include <gio/gio.h>
#include <gio/gunixsocketaddress.h>
#include <gtk/gtk.h>
#include <string.h>

// Opened by connect_to_harness on the first dialog and then kept. NULL means no harness was
// reached yet, in which case send_line drops its line.
static GSocketConnection* connection;
static GDataInputStream* input;
// Holds no reference to a dialog. The weak reference taken in on_map makes forget drop the entry
// when the dialog goes, so a lookup yields NULL for a closed dialog.
static GHashTable* shown;  // id → dialog (weak)
static guint next_id = 1;

static void append_json_string(GString* out, const char* text) {
    g_string_append_c(out, '"');
    for (const unsigned char* p = (const unsigned char*)(text ? text : ""); *p; ++p) {
        switch (*p) {
            case '"': g_string_append(out, "\\\""); break;
            case '\\': g_string_append(out, "\\\\"); break;
            case '\n': g_string_append(out, "\\n"); break;
            case '\r': g_string_append(out, "\\r"); break;
            case '\t': g_string_append(out, "\\t"); break;
            default:
                if (*p < 0x20) g_string_append_printf(out, "\\u%04x", *p);
                else g_string_append_c(out, (char)*p);
        }
    }
    g_string_append_c(out, '"');
}

// Adds the newline to the caller's string, which the caller still frees. The write blocks until
// the whole line is handed over, and its errors are ignored.
static void send_line(GString* line) {
    if (!connection) return;
    g_string_append_c(line, '\n');
    GOutputStream* out = g_io_stream_get_output_stream(G_IO_STREAM(connection));
    g_output_stream_write_all(out, line->str, line->len, NULL, NULL, NULL);
    g_output_stream_flush(out, NULL, NULL);
}

// Mnemonic underscores are not part of what the button says.
static char* plain_label(const char* label) {
    // "_Save" gives "Save" and "a__b" gives "a_b", since a doubled underscore stands for a literal
    // one. The caller frees the result.
    GString* out = g_string_new(NULL);
    for (const char* p = label ? label : ""; *p; ++p) {
        if (*p == '_' && p[1] == '_') g_string_append_c(out, *++p);
        else if (*p != '_') g_string_append_c(out, *p);
    }
    return g_string_free(out, FALSE);
}

// Both lists are in order of preference: respond takes the first entry the dialog has a button
// for. The loops here and in respond count to 4, so a change of length must be made there too.
static const gint accepting[] = {GTK_RESPONSE_ACCEPT, GTK_RESPONSE_OK, GTK_RESPONSE_YES, GTK_RESPONSE_APPLY};
static const gint declining[] = {GTK_RESPONSE_REJECT, GTK_RESPONSE_CANCEL, GTK_RESPONSE_NO, GTK_RESPONSE_CLOSE};

// Finds buttons by response, so they are listed declining first, not in their order on screen, and
// a button with a response outside the two lists is left out.
static void append_buttons(GString* line, GtkDialog* dialog) {
    g_string_append(line, ",\"buttons\":[");
    gboolean first = TRUE;
    const gint* lists[] = {declining, accepting};
    for (int l = 0; l < 2; ++l) {
        for (int i = 0; i < 4; ++i) {
            GtkWidget* button = gtk_dialog_get_widget_for_response(dialog, lists[l][i]);
            if (!button || !GTK_IS_BUTTON(button)) continue;
            char* label = plain_label(gtk_button_get_label(GTK_BUTTON(button)));
            if (!first) g_string_append_c(line, ',');
            append_json_string(line, label);
            g_free(label);
            first = FALSE;
        }
    }
    g_string_append_c(line, ']');
}

static void append_filters(GString* line, GtkFileChooser* chooser) {
    g_string_append(line, ",\"filters\":[");
    // The list is the caller's but the filters belong to the chooser, so only the list is freed.
    GSList* filters = gtk_file_chooser_list_filters(chooser);
    for (GSList* it = filters; it; it = it->next) {
        GtkFileFilter* filter = it->data;
        if (it != filters) g_string_append_c(line, ',');
        g_string_append(line, "{\"name\":");
        append_json_string(line, gtk_file_filter_get_name(filter));
        g_string_append(line, ",\"rules\":[");
        GVariant* form = gtk_file_filter_to_gvariant(filter);
        // The variant form of a filter is its name followed by an array of (kind, text) rules,
        // hence child 1.
        GVariant* rules = g_variant_get_child_value(form, 1);
        for (gsize i = 0; i < g_variant_n_children(rules); ++i) {
            guint32 kind = 0;
            const char* rule = NULL;
            // The & borrows the text from the variant, so rule is not freed and rules must outlive
            // its use.
            g_variant_get_child(rules, i, "(u&s)", &kind, &rule);
            if (i) g_string_append_c(line, ',');
            append_json_string(line, rule);
        }
        g_variant_unref(rules);
        g_variant_unref(form);
        g_string_append(line, "]}");
    }
    g_slist_free(filters);
    g_string_append_c(line, ']');
}

// Runs once from the idle queue and owns the reference on_map took, so both ways out release it. A
// dialog already hidden again by then gets no id and no line.
static gboolean report(gpointer data) {
    GtkWidget* dialog = data;
    if (!gtk_widget_get_mapped(dialog)) {
        g_object_unref(dialog);
        return G_SOURCE_REMOVE;
    }
    const guint id = next_id++;
    g_hash_table_insert(shown, GUINT_TO_POINTER(id), dialog);
    GString* line = g_string_new(NULL);
    g_string_append_printf(line, "{\"id\":%u,\"title\":", id);
    append_json_string(line, gtk_window_get_title(GTK_WINDOW(dialog)));
    if (GTK_IS_MESSAGE_DIALOG(dialog)) {
        char* text = NULL;
        char* secondary = NULL;
        // Both strings come back as copies, hence the g_free calls below.
        g_object_get(dialog, "text", &text, "secondary-text", &secondary, NULL);
        g_string_append(line, ",\"kind\":\"message\",\"text\":");
        append_json_string(line, text);
        g_string_append(line, ",\"secondary\":");
        append_json_string(line, secondary);
        g_free(text);
        g_free(secondary);
    } else {
        // The cast holds because on_map lets through only message dialogs and file chooser
        // dialogs.
        GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
        const GtkFileChooserAction action = gtk_file_chooser_get_action(chooser);
        g_string_append(line, ",\"kind\":\"file\",\"action\":");
        append_json_string(line, action == GTK_FILE_CHOOSER_ACTION_SAVE ? "save"
                                 : action == GTK_FILE_CHOOSER_ACTION_OPEN ? "open" : "folder");
        g_string_append_printf(line, ",\"multiple\":%s", gtk_file_chooser_get_select_multiple(chooser) ? "true" : "false");
        // A proposed name exists only when saving; for the other actions it stays NULL and is sent
        // as "".
        char* name = action == GTK_FILE_CHOOSER_ACTION_SAVE ? gtk_file_chooser_get_current_name(chooser) : NULL;
        char* folder = gtk_file_chooser_get_current_folder(chooser);
        g_string_append(line, ",\"name\":");
        append_json_string(line, name);
        g_string_append(line, ",\"folder\":");
        append_json_string(line, folder);
        g_free(name);
        g_free(folder);
        append_filters(line, chooser);
    }
    append_buttons(line, GTK_DIALOG(dialog));
    g_string_append_c(line, '}');
    send_line(line);
    g_string_free(line, TRUE);
    g_object_unref(dialog);
    return G_SOURCE_REMOVE;
}

// Sends the response a click on the button would. With only an OK button, accepting finds nothing
// for ACCEPT and sends OK; with no match at all, otherwise is sent.
static void respond(GtkDialog* dialog, const gint* responses, gint otherwise) {
    for (int i = 0; i < 4; ++i) {
        if (gtk_dialog_get_widget_for_response(dialog, responses[i])) {
            gtk_dialog_response(dialog, responses[i]);
            return;
        }
    }
    gtk_dialog_response(dialog, otherwise);
}

// A file dialog takes a chosen path once its folder has been read; it is
// answered as soon as it reports the paths back.
typedef struct {
    // A weak pointer: GObject sets it to NULL when the dialog goes away.
    GtkDialog* dialog;
    // NULL-terminated and owned by the Choice.
    char** paths;
    guint tries;
} Choice;

// True once each wanted path is among the reported ones, compared as exact strings. Order and
// extra selected files do not matter.
static gboolean chosen_all(GtkFileChooser* chooser, char** paths) {
    GSList* files = gtk_file_chooser_get_filenames(chooser);
    gboolean all = TRUE;
    for (char** p = paths; *p; ++p) {
        gboolean found = FALSE;
        for (GSList* it = files; it; it = it->next) found = found || strcmp(it->data, *p) == 0;
        all = all && found;
    }
    g_slist_free_full(files, g_free);
    return all;
}

// Polled every 20 ms. The 501st failed check accepts regardless, after about ten seconds, so a
// path the chooser never reports cannot keep the dialog open for good.
static gboolean answer_choice(gpointer data) {
    Choice* c = data;
    if (!c->dialog) goto done;  // closed meanwhile
    if (chosen_all(GTK_FILE_CHOOSER(c->dialog), c->paths) || ++c->tries > 500) {
        gtk_dialog_response(c->dialog, GTK_RESPONSE_ACCEPT);
        goto done;
    }
    return G_SOURCE_CONTINUE;
done:
    // The response may already have destroyed the dialog and cleared the pointer, hence the second
    // test. If the dialog lives on, the weak pointer has to go before c is freed, or GObject would
    // later write into freed memory.
    if (c->dialog) g_object_remove_weak_pointer(G_OBJECT(c->dialog), (gpointer*)&c->dialog);
    g_strfreev(c->paths);
    g_free(c);
    return G_SOURCE_REMOVE;
}

// Takes ownership of paths. A file to save may not exist yet and so cannot be selected:
// "/home/ann/export.csv" is set as folder "/home/ann" and name "export.csv".
static void choose(GtkDialog* dialog, char** paths) {
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    if (gtk_file_chooser_get_action(chooser) == GTK_FILE_CHOOSER_ACTION_SAVE && paths[0]) {
        char* folder = g_path_get_dirname(paths[0]);
        char* name = g_path_get_basename(paths[0]);
        gtk_file_chooser_set_current_folder(chooser, folder);
        gtk_file_chooser_set_current_name(chooser, name);
        g_free(folder);
        g_free(name);
    } else {
        gtk_file_chooser_unselect_all(chooser);
        for (char** p = paths; *p; ++p) gtk_file_chooser_select_filename(chooser, *p);
    }
    Choice* c = g_new0(Choice, 1);
    c->dialog = dialog;
    c->paths = paths;
    // GObject keeps the address of this field, so the Choice must stay at one place on the heap
    // until answer_choice removes it.
    g_object_add_weak_pointer(G_OBJECT(dialog), (gpointer*)&c->dialog);
    // Checked on every pass of the loop that leaves it idle, and answered then.
    g_timeout_add(20, answer_choice, c);
}

static void read_next(void);

// State of a "files" answer between calls of on_line. While files_left is above 0, incoming lines
// are paths, and files_paths is non-NULL only then.
static guint files_id;
static guint files_left;
static GPtrArray* files_paths;

// Handles one line and asks for the next. After "files 2 2" the next two lines are stored raw,
// taking files_left from 2 to 0, so a path that looks like a command is not run as one.
static void on_line(GObject* source, GAsyncResult* result, gpointer data) {
    (void)data;
    gsize length = 0;
    char* line = g_data_input_stream_read_line_finish(G_DATA_INPUT_STREAM(source), result, &length, NULL);
    if (!line) return;  // the harness went away
    if (files_left > 0) {
        g_ptr_array_add(files_paths, line);
        if (--files_left == 0) {
            g_ptr_array_add(files_paths, NULL);
            // Looked up only now, since the dialog may have closed while the paths were arriving.
            GtkDialog* dialog = g_hash_table_lookup(shown, GUINT_TO_POINTER(files_id));
            // Frees the array object but keeps its NULL-terminated contents, which pass to choose
            // or are freed here.
            char** paths = (char**)g_ptr_array_free(files_paths, FALSE);
            files_paths = NULL;
            if (dialog && GTK_IS_FILE_CHOOSER(dialog)) choose(dialog, paths);
            else g_strfreev(paths);
        }
        read_next();
        return;
    }
    char verb[16] = {0};
    guint id = 0, count = 0;
    // The width 15 leaves room in verb for the terminating zero. "accept 3" fills two fields and
    // "files 3 2" three.
    const int fields = sscanf(line, "%15s %u %u", verb, &id, &count);
    GtkDialog* dialog = fields >= 2 ? g_hash_table_lookup(shown, GUINT_TO_POINTER(id)) : NULL;
    // Does not ask for a live dialog: the path lines follow anyway and must be consumed, or they
    // would be parsed as commands.
    if (strcmp(verb, "files") == 0 && fields == 3 && count > 0) {
        files_id = id;
        files_left = count;
        files_paths = g_ptr_array_new();
    } else if (dialog && strcmp(verb, "accept") == 0) {
        respond(dialog, accepting, GTK_RESPONSE_ACCEPT);
    } else if (dialog && strcmp(verb, "dismiss") == 0) {
        respond(dialog, declining, GTK_RESPONSE_DELETE_EVENT);
    }
    g_free(line);
    read_next();
}

// A stream allows one pending read at a time, so on_line calls this only after finishing the
// previous one.
static void read_next(void) {
    g_data_input_stream_read_line_async(input, G_PRIORITY_DEFAULT, NULL, on_line, NULL);
}

// A failed attempt leaves connection NULL, so the next dialog to be mapped tries again.
static gboolean connect_to_harness(void) {
    if (connection) return TRUE;
    const char* path = g_getenv("VANTREL_TEST_DIALOG_SOCKET");
    if (!path || !*path) return FALSE;
    GSocketClient* client = g_socket_client_new();
    GSocketAddress* address = g_unix_socket_address_new(path);
    connection = g_socket_client_connect(client, G_SOCKET_CONNECTABLE(address), NULL, NULL);
    g_object_unref(address);
    g_object_unref(client);
    if (!connection) return FALSE;
    input = g_data_input_stream_new(g_io_stream_get_input_stream(G_IO_STREAM(connection)));
    read_next();
    return TRUE;
}

// The object is on its way out here, so its address is only compared. Removal goes through the
// iterator because changing the table any other way would invalidate the loop.
static void forget(gpointer data, GObject* gone) {
    (void)data;
    GHashTableIter it;
    gpointer key, value;
    g_hash_table_iter_init(&it, shown);
    while (g_hash_table_iter_next(&it, &key, &value))
        if (value == (gpointer)gone) g_hash_table_iter_remove(&it);
}

// Called for each widget mapped in the process, so it filters by type first. Returning TRUE keeps
// the hook installed.
static gboolean on_map(GSignalInvocationHint* hint, guint n, const GValue* params, gpointer data) {
    (void)hint, (void)n, (void)data;
    GtkWidget* widget = g_value_get_object(&params[0]);
    if (!GTK_IS_MESSAGE_DIALOG(widget) && !GTK_IS_FILE_CHOOSER_DIALOG(widget)) return TRUE;
    // A dialog hidden and shown again is mapped again; the mark keeps it from being reported under
    // a second id. It is set only after the connection succeeds.
    if (g_object_get_data(G_OBJECT(widget), "vantrel-reported")) return TRUE;
    if (!connect_to_harness()) return TRUE;
    g_object_set_data(G_OBJECT(widget), "vantrel-reported", widget);
    g_object_weak_ref(G_OBJECT(widget), forget, NULL);
    // Reported once the dialog has settled (a file dialog sets its name and folder after mapping).
    g_idle_add_full(G_PRIORITY_LOW, report, g_object_ref(widget), NULL);
    return TRUE;
}

void gtk_module_init(int* argc, char*** argv) {
    (void)argc, (void)argv;
    // Must exist before the hook can fire, as report and forget use it. Keys are ids stored as
    // pointers, hence the direct hash.
    shown = g_hash_table_new(g_direct_hash, g_direct_equal);
    // A signal can be looked up only once its class is initialised; the window class brings in its
    // parent, the widget class, which owns "map".
    g_type_class_ref(GTK_TYPE_WINDOW);
    g_signal_add_emission_hook(g_signal_lookup("map", GTK_TYPE_WIDGET), 0, on_map, NULL, NULL);
}
