// A toolkit module that only leaves a mark: loaded into a process, it writes
// the file named by VANTREL_MARKER_FILE. Tests use it to see whether a
// variable such as GTK_MODULES reached the toolkit.
#include <stdio.h>
#include <stdlib.h>

__attribute__((constructor)) static void leave_mark(void) {
    const char* path = getenv("VANTREL_MARKER_FILE");
    if (!path || !*path) return;
    FILE* f = fopen(path, "a");
    if (!f) return;
    fputs("loaded\n", f);
    fclose(f);
}

void gtk_module_init(int* argc, char*** argv) {
    (void)argc;
    (void)argv;
}
