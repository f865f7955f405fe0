// Lists what the library offers; a test library links the same library, and nothing of it here.
int by_macro();
int main() { return by_macro() - 1; }
