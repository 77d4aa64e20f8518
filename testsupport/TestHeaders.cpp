// The program that owns the precompiled test headers; it does nothing itself.
int main() { return 0; }
