// A static program that does nothing: what starting any program costs on
// this machine, measured beside quillary-cli -h, which is static as well.
int main() {
    return 0;
}
