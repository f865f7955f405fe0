// A headless host that serves the fakes of the library it links.
int fakes();
int main() { return fakes(); }
