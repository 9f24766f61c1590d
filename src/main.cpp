// The `brakmoor` command line (being filled in).
int main() { return 0; }
