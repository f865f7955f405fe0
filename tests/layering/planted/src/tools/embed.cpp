// Writes a table the fakes' test library compiles in; it links nothing of the tests itself.
#include <fstream>
int main(int argc, char** argv) {
    if (argc != 2) return 2;
    std::ofstream(argv[1]) << "int fakes_table() { return 4; }\n";
    return 0;
}
